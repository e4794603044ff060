#pragma once

#include <juce_data_structures/juce_data_structures.h>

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

private:
    TreskPanel& owner;
    juce::ValueTree managerTree;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelWindowManager)
};
