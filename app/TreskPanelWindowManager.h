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

private:
    TreskPanel& owner;
    juce::ValueTree managerTree;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelWindowManager)
};
