#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The global tool windows, as the manager uses them: their state tree
    (`uiWindowManager`, a child of the manager tree) and their lifetime. */
class TreskManagerWindows
{
public:
    virtual ~TreskManagerWindows() = default;

    /** One entry per window type: its bounds and its content's state. */
    virtual juce::ValueTree& getManagerTree() = 0;

    /** Replaces the entries with the saved ones. */
    virtual void restoreState (const juce::ValueTree& savedState) = 0;

    /** Deletes every window with its content; the state tree stays. */
    virtual void deleteAllWindows() = 0;

    /** Shows the MIDI monitor's window, or brings it to the front. */
    virtual void showMidiMonitor() = 0;
};
