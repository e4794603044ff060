#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <atomic>
#include <memory>

#include "midi_devices/TreskMIDIDevice.h"
#include "modulators/TreskPanelMidiProcessor.h"

class TreskPanel;
class TreskModulator;
class TreskMidiInputComparator;

/** One of a panel's two MIDI input threads (device input or controller
    input). It listens to at most one input port. Arrivals only append to a buffer under the buffer lock; each pass
    swaps the buffers out and matches them under the thread's own lock, which
    is also what whoever changes the matching tables holds. */
class TreskPanelMIDIInputThread : public juce::Thread,
                                  public TreskMIDIDevice::Listener,
                                  public TreskPanelMidiProcessor
{
public:
    TreskPanelMIDIInputThread (TreskPanel& owner, int source);
    ~TreskPanelMIDIInputThread() override;

    int getSource() const noexcept { return source; }

    /** Asks the thread to exit, wakes it and waits until it has: it is never
        killed, and a pass in progress ends first. */
    void stopAndJoin();

    /** Held for a whole pass, and by whoever changes the matching tables. */
    juce::CriticalSection& getLock() noexcept { return lock; }

    /** Takes the modulator out of the matching tables, under the lock. */
    void removeModulator (TreskModulator* modulator);

    /** Called under the lock: edit mode clears the tables, leaving it
        rebuilds them. */
    void editModeChanged (bool editMode);

    /** Clears and rebuilds the tables under the lock. Message thread. */
    void rebuildTables();

    TreskMidiInputComparator& getInputComparator() noexcept { return *comparator; }

    /** Host MIDI for matching: events at 0 up to the last one's position are
        appended one position later (a block that finds others waiting goes
        after them). At most maxHostEvents events and maxHostBytes bytes
        wait; beyond them the oldest are dropped and counted. Audio thread:
        no allocation, no yield. */
    void handleMIDIBuffer (const juce::MidiBuffer& buffer);

    static constexpr int maxHostEvents = 4096;
    static constexpr int maxHostBytes = 65536;

    /** The host events dropped so far. */
    int getNumDroppedHostEvents() const noexcept { return droppedHostEvents.load(); }

    /** One pass over what arrived since the last one. */
    void runPass() { pass (false); }

   #if TRESK_TEST_HOOKS
    /** While held back the thread runs no passes of its own (passes are run
        by whoever calls runPass). */
    void setHeldBack (bool shouldHold);
   #endif

    /** Copies of what waits for the next pass. */
    juce::MidiBuffer getPendingDeviceBuffer() const;
    juce::MidiBuffer getPendingHostBuffer() const;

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
    void handleMIDIFromDevice (const juce::MidiMessage& message) override;
    void handleMIDIBufferFromDevice (const juce::MidiBuffer& buffer) override { handleMIDIBuffer (buffer); }
    void handlePartialSysexFromDevice (const juce::uint8*, int, double) override {}

    // TreskPanelMidiProcessor
    void midiOptionChanged (int) override {}
    void midiChannelChanged (int kind) override;

private:
    void pass (bool ownThread);
    void passLocked (bool ownThread);   // the pass, under the lock
    /** Makes the device the one listened to; the listener lists change after
        the lock is released. */
    void useDevice (TreskMIDIDevice* device);

    TreskPanel& owner;
    const int source;
    juce::WaitableEvent wakeUp;
    juce::CriticalSection lock;
    std::unique_ptr<TreskMidiInputComparator> comparator;   // under lock
    juce::MidiBuffer outputBuffer;                          // under lock
    juce::MidiBuffer passDevice, passHost;                  // under lock
    std::atomic<bool> heldBack { false };                   // written under lock

    mutable juce::CriticalSection bufferLock;
    juce::MidiBuffer deviceBuffer, hostBuffer;              // under bufferLock
    int deviceEvents = 0;                                   // under bufferLock
    int hostEvents = 0;                                     // under bufferLock
    std::atomic<int> droppedHostEvents { 0 };
    int reportedHostDrops = 0;                              // under lock
    std::atomic<bool> sleeping { false };                   // the thread waits for a wake-up

    bool hasArrivals() const;
    void wakeForArrival (bool stepAside);
    void dropOldestHostEventLocked();   // under bufferLock

    static constexpr int eventHeaderBytes = (int) (sizeof (juce::int32) + sizeof (juce::uint16));
    TreskMIDIDevice* midiInputDevice = nullptr;   // under the lock

    JUCE_DECLARE_NON_COPYABLE (TreskPanelMIDIInputThread)
};
