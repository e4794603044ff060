#pragma once

#include <juce_core/juce_core.h>

#include "modulators/TreskPanelMidiProcessor.h"

class TreskPanel;
class TreskModulator;

/** One of a panel's two MIDI input threads (device input or controller
    input). It sleeps on its wake-up event between passes; the ports, the
    buffers and the matching come with the MIDI input support. */
class TreskPanelMIDIInputThread : public juce::Thread,
                                  public TreskPanelMidiProcessor
{
public:
    TreskPanelMIDIInputThread (TreskPanel& owner, int source);
    ~TreskPanelMIDIInputThread() override;

    int getSource() const noexcept { return source; }

    /** Asks the thread to exit, wakes it and waits until it has: it is never
        killed. */
    void stopAndJoin();

    /** Held for a whole pass, and by whoever changes the matching tables. */
    juce::CriticalSection& getLock() noexcept { return lock; }

    /** Takes the modulator out of the matching tables; the caller holds no
        lock, the tables' own is taken here. */
    void removeModulator (TreskModulator* modulator);

    /** Called under the lock: edit mode clears the tables, leaving it
        rebuilds them. */
    void editModeChanged (bool editMode);

    void run() override;
    void midiOptionChanged (int) override {}
    void midiChannelChanged (int) override {}

private:
    TreskPanel& owner;
    const int source;
    juce::WaitableEvent wakeUp;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelMIDIInputThread)
};
