#pragma once

#include <juce_core/juce_core.h>

#include "modulators/TreskPanelMidiProcessor.h"

class TreskPanel;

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

    void run() override;
    void midiOptionChanged (int) override {}
    void midiChannelChanged (int) override {}

private:
    TreskPanel& owner;
    const int source;
    juce::WaitableEvent wakeUp;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelMIDIInputThread)
};
