#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <memory>

/** The system's MIDI ports as the devices use them: the port lists, opening
    inputs and outputs, timed block sending and the millisecond clock.

    The program uses the framework's ports; tests use the in-memory loopback. */
class TreskMidiPortBackend
{
public:
    /** One port as the system lists it. */
    struct PortInfo
    {
        juce::String name;
        juce::String identifier;
    };

    /** An open input port; deleting it closes the port. After stop() or the
        destructor returns, the callback is not running and is not called again. */
    class InputPort
    {
    public:
        virtual ~InputPort() = default;
        virtual void start() = 0;
        virtual void stop() = 0;
    };

    /** An open output port with its sending thread; deleting it closes the port. */
    class OutputPort
    {
    public:
        virtual ~OutputPort() = default;
        virtual void startBackgroundThread() = 0;

        /** Stops the sending thread (waiting at most 5000 ms) and drops what was pending. */
        virtual void stopBackgroundThread() = 0;

        /** Queues the buffer's events at startMs + samplePosition * 1000 / sampleRate. */
        virtual void sendBlockOfMessages (const juce::MidiBuffer& buffer, double startMs, double sampleRate) = 0;
    };

    virtual ~TreskMidiPortBackend() = default;

    /** The input and output ports, in the system's order. */
    virtual juce::Array<PortInfo> getInputPorts() = 0;
    virtual juce::Array<PortInfo> getOutputPorts() = 0;

    /** Opens the input with that identifier, handing its messages to the
        callback with the source pointer of the backend's choice; null when it
        cannot be opened. */
    virtual std::unique_ptr<InputPort> openInput (const juce::String& identifier, juce::MidiInputCallback* callback) = 0;

    /** Opens the output with that identifier; null when it cannot be opened. */
    virtual std::unique_ptr<OutputPort> openOutput (const juce::String& identifier) = 0;

    /** The clock of timed sending, in milliseconds. */
    virtual double now() = 0;

    /** The framework's ports (ALSA on Linux). */
    static std::unique_ptr<TreskMidiPortBackend> createJuce();

    /** The backend the program uses: the framework's ports; in builds with the
        test hooks, TRESK_MIDI_BACKEND=loopback selects named loopback ports
        (TRESK_MIDI_LOOPBACK_PORTS, ";"-separated) whose sent events are
        appended to the file named by TRESK_MIDI_LOOPBACK_LOG. */
    static std::unique_ptr<TreskMidiPortBackend> createDefault();
};
