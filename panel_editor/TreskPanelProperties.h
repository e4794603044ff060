#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class TreskPanelEditor;
class TreskPanelComponentProperties;
class TreskPanelFindProperty;
class TreskPanelResourceEditor;
class TreskPanelUtilities;

/** The property sidebar of a panel editor: the filter box on top and a
    tabbed area below with the pages "General", "Resources" and "Utility".
    Its tab bar lies at the edge away from the canvas. */
class TreskPanelProperties : public juce::Component,
                             public juce::ChangeListener,
                             public juce::ChangeBroadcaster
{
public:
    explicit TreskPanelProperties (TreskPanelEditor& editor);
    ~TreskPanelProperties() override;

    /** Makes the General page rebuild its lists and re-read every row. */
    void refreshAll();

    /** Tabs at the left edge, or at the right one. */
    void setTabsAtLeft (bool atLeft);

    juce::TabbedComponent& getTabs() { return *tabs; }
    TreskPanelFindProperty& getFindProperty() { return *findProperty; }
    int getNumRefreshes() const noexcept { return numRefreshes; }

    /** The pages; null when a page of that kind is not there. */
    TreskPanelComponentProperties* getGeneralPage() const;
    TreskPanelResourceEditor* getResourcePage() const;
    TreskPanelUtilities* getUtilityPage() const;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override {}
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

private:
    template <typename Page> Page* findPage() const;
    void setTabBarColours();
    void setTabColours();
    int getTabBarDepth() const;

    TreskPanelEditor& editor;
    std::unique_ptr<juce::TabbedComponent> tabs;
    std::unique_ptr<TreskPanelFindProperty> findProperty;
    int numRefreshes = 0;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelProperties)
};
