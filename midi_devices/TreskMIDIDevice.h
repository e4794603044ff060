#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>
#include <atomic>

#include "lua_api/TreskScriptTarget.h"
#include "midi_devices/TreskMidiPortBackend.h"

class TreskMIDIDeviceManager;
struct lua_State;

/** One MIDI port of the system, input or output. An output sends single
    messages and buffers on its own send clock; an input logs what it receives
    and hands it to its listeners. Its state is recorded in a `midiDev` tree,
    a child of the manager's tree. */
class TreskMIDIDevice : public juce::ValueTree::Listener,
                        public juce::MidiInputCallback,
                        public TreskScriptTarget
{
public:
    /** Receives a device's input. Calls come on the system's MIDI input thread
        with the device's listener lock held, so a listener's own lock comes
        after that one: never call addListener or removeListener while holding
        a lock that a listener takes. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** 1 to 16, or 0 for all channels. */
        virtual int getListenerInputMidiChannel() = 0;
        virtual void handleMIDIFromDevice (const juce::MidiMessage& message) = 0;
        virtual void handleMIDIBufferFromDevice (const juce::MidiBuffer& buffer) = 0;
        virtual void handlePartialSysexFromDevice (const juce::uint8* data, int numBytesSoFar, double timeStamp) = 0;
    };

    TreskMIDIDevice (TreskMIDIDeviceManager& owner, int index, const juce::String& name,
                     const juce::String& identifier, bool isInput);
    ~TreskMIDIDevice() override;

    /** True for an input port. */
    virtual bool getType();

    /** True while the port is open. */
    virtual bool getState();

    virtual juce::String getName();

    /** Opens the port; true when it is open afterwards. */
    virtual bool openDevice();

    /** Closes the port and forgets every listener. */
    virtual void closeDevice();

    void addListener (Listener* listener);

    /** Once this returns, the listener is not being called and will not be. */
    void removeListener (Listener* listener);

    bool hasListener (Listener* listener);

    /** Panels count themselves as users of a device they hold, so that one of
        them letting go closes the port only when no other still uses it.
        removeUser answers true when that was the last user. */
    void addUser() noexcept;
    bool removeUser() noexcept;
    int getNumUsers() const noexcept { return users.load(); }

    /** Schedules one message on the output port, delay in ms (0 to 5000). */
    void sendMidiMessage (const juce::MidiMessage& message, double delayMs);

    /** Schedules a whole buffer, its events keeping their positions at 44.1 kHz. */
    void sendMidiBuffer (const juce::MidiBuffer& buffer, double delayMs);

    // juce::MidiInputCallback, on the system's MIDI input thread
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void handlePartialSysexMessage (juce::MidiInput* source, const juce::uint8* data,
                                    int numBytesSoFar, double timeStamp) override;

    juce::ValueTree getTree() const { return tree; }

    /** Closes the device for good and takes its tree out of the manager's:
        it never opens again. The manager calls it when it refreshes. */
    void retire();

    /** Registers "TreskMIDIDevice". */
    static void wrapForLua (lua_State* L);

    static constexpr double maximumDelayMs = 5000.0;
    static constexpr double sampleRate = 44100.0;

private:
    double scheduleLocked (double delayMs);
    void removeTreeFromOwner();

    TreskMIDIDeviceManager& owner;
    TreskMidiPortBackend& backend;
    const juce::String portName;      // the name for threads other than the message thread
    const juce::String portIdentifier;
    const bool isInput;

    juce::CriticalSection deviceLock;  // ports, send clock, send buffer, retired flag
    juce::ValueTree tree;
    std::unique_ptr<TreskMidiPortBackend::OutputPort> outputPort;
    std::unique_ptr<TreskMidiPortBackend::InputPort> inputPort;
    double sendClock = 0;
    juce::MidiBuffer sendBuffer;
    bool retired = false;
    std::atomic<int> users { 0 };

    juce::CriticalSection listenerLock;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TreskMIDIDevice)
};
