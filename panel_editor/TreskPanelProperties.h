#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskPanelEditor;

/** The property sidebar of a panel editor; its pages and rows come with
    the property editors. */
class TreskPanelProperties : public juce::Component
{
public:
    explicit TreskPanelProperties (TreskPanelEditor& editor);

    /** Re-reads every property row of every page. */
    void refreshAll();

    int getNumRefreshes() const noexcept { return numRefreshes; }

private:
    TreskPanelEditor& editor;
    int numRefreshes = 0;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelProperties)
};
