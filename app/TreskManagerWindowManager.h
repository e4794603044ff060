#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The global tool windows (MIDI monitor, log viewer, ...) and their saved
    state (tree `uiWindowManager`); the windows themselves come with the
    tool-window support. */
class TreskManagerWindowManager
{
public:
    enum WindowType
    {
        MidiMonWindow = 1
    };

    TreskManagerWindowManager();
    virtual ~TreskManagerWindowManager() = default;

    /** The open window of that type, or null while no such window can be made. */
    virtual juce::Component* getWindow (int windowType);

    juce::ValueTree& getManagerTree() { return managerTree; }

    /** Copies a saved state (properties and children) into the tree. */
    void restoreState (const juce::ValueTree& savedState);

private:
    juce::ValueTree managerTree;
};
