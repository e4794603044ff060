#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskLuaMethodEditor;

/** The method tabs of the script editor: one tab per open method, holding
    its code editor. Tabs are never squeezed; those that do not fit are
    reached through the extra-tabs button. */
class TreskLuaMethodEditorTabs : public juce::TabbedComponent
{
public:
    explicit TreskLuaMethodEditorTabs (TreskLuaMethodEditor& owner);
    ~TreskLuaMethodEditorTabs() override;

    /** Shows the find strip on the selected tab while it is shown, else
        removes it there. */
    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;

    /** A tab button with the "X" that closes its tab after its text. */
    juce::TabBarButton* createTabButton (const juce::String& tabName, int tabIndex) override;

private:
    TreskLuaMethodEditor& owner;

    JUCE_DECLARE_NON_COPYABLE (TreskLuaMethodEditorTabs)
};
