#pragma once

#include <juce_core/juce_core.h>

#include "midi_devices/TreskMIDIDevice.h"
#include "modulators/TreskPanelMidiProcessor.h"

class TreskPanel;
class TreskModulator;

/** One of a panel's two MIDI input threads (device input or controller
    input). It listens to at most one input port and sleeps on its wake-up
    event between passes; the buffers and the matching come with the MIDI
    input support. */
class TreskPanelMIDIInputThread : public juce::Thread,
                                  public TreskMIDIDevice::Listener,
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

    /** Listens to the input port of that name, opened when closed, and to no
        other. True when the port exists and is open. Message thread. */
    bool openInputDevice (const juce::String& name);

    /** Stops listening to the current port; the port is closed unless
        another panel still uses it. Message thread. */
    void closeInputDevice();

    /** The port listened to, or null. */
    TreskMIDIDevice* getInputDevice();

    /** The text of the matching tables, for the input map dump. */
    juce::String dumpInputMaps();

    void run() override;

    // TreskMIDIDevice::Listener
    int getListenerInputMidiChannel() override;
    void handleMIDIFromDevice (const juce::MidiMessage&) override {}
    void handleMIDIBufferFromDevice (const juce::MidiBuffer&) override {}
    void handlePartialSysexFromDevice (const juce::uint8*, int, double) override {}

    // TreskPanelMidiProcessor
    void midiOptionChanged (int) override {}
    void midiChannelChanged (int) override {}

private:
    /** Makes the device the one listened to; the listener lists change after
        the lock is released. */
    void useDevice (TreskMIDIDevice* device);

    TreskPanel& owner;
    const int source;
    juce::WaitableEvent wakeUp;
    juce::CriticalSection lock;
    TreskMIDIDevice* midiInputDevice = nullptr;   // under the lock

    JUCE_DECLARE_NON_COPYABLE (TreskPanelMIDIInputThread)
};
