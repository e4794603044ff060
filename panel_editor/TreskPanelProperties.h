#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskPanelEditor;

/** The property sidebar of a panel editor: a tabbed area whose tab bar lies
    at the edge away from the canvas. Its filter box and its pages come with
    the property sidebar support. */
class TreskPanelProperties : public juce::Component,
                             public juce::ChangeListener
{
public:
    explicit TreskPanelProperties (TreskPanelEditor& editor);

    /** Re-reads every property row of every page. */
    void refreshAll();

    /** Tabs at the left edge, or at the right one. */
    void setTabsAtLeft (bool atLeft);

    juce::TabbedComponent& getTabs() { return tabs; }
    int getNumRefreshes() const noexcept { return numRefreshes; }

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

private:
    TreskPanelEditor& editor;
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtRight };
    int numRefreshes = 0;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelProperties)
};
