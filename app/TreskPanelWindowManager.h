#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskPanel;

/** The tool windows of one panel and their saved state (tree
    `uiWindowManager`); the windows come with the tool-window support. */
class TreskPanelWindowManager
{
public:
    explicit TreskPanelWindowManager (TreskPanel& owner);

    juce::ValueTree& getManagerTree() { return managerTree; }

    /** Copies a saved state (properties and children) into the tree. */
    void restoreState (const juce::ValueTree& savedState);

    /** Whether the panel's script editor window is open, and when it is,
        whether it lets itself be closed (it is brought to the front and asks
        about unsaved code). No tool window is open yet, so: true. */
    bool canCloseScriptEditor() { return true; }

    /** The window types of a panel's tool windows. */
    enum WindowType { LuaConsole = 0, LuaMethodEditor = 1 };

    /** The panel's tool window of that type, made when it is not open; null
        when none can be made. Callers make it visible.
        Stand-in until the tool windows exist: no window can be made yet, so
        it answers null and only records the request. */
    juce::Component* getWindow (int windowType);

    /** The types asked for through getWindow, oldest first. */
    const juce::Array<int>& getWindowRequests() const noexcept { return windowRequests; }

private:
    TreskPanel& owner;
    juce::ValueTree managerTree;
    juce::Array<int> windowRequests;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelWindowManager)
};
