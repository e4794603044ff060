#pragma once

#include <functional>

#include "midi_devices/TreskMidiPortBackend.h"

#include <map>
#include <mutex>
#include <vector>

/** MIDI ports in memory: configurable port lists, a manual or system clock,
    a record of every block sent, and injection of input from any thread. */
class LoopbackMidiPortBackend : public TreskMidiPortBackend
{
public:
    struct Port
    {
        juce::String name;
        juce::String identifier;      // made from the list and position when empty
        bool refusesToOpen = false;
    };

    struct Event
    {
        std::vector<juce::uint8> bytes;
        int samplePosition = 0;
    };

    /** One call of sendBlockOfMessages. */
    struct SentBlock
    {
        juce::String identifier;
        juce::String portName;
        std::vector<Event> events;
        double startMs = 0;
        double sampleRate = 0;
        const void* storage = nullptr;   // where the caller's buffer kept its events
    };

    enum class Clock { manual, system };

    explicit LoopbackMidiPortBackend (Clock clock = Clock::manual);
    ~LoopbackMidiPortBackend() override;

    void setInputPorts (const std::vector<Port>& ports);
    void setOutputPorts (const std::vector<Port>& ports);

    /** The manual clock. */
    void setNow (double ms);
    void advance (double ms);

    /** Appends every sent event as a line "time bytes" (scheduled time in ms,
        bytes in hex) to the file; an empty file stops it. */
    void setSendLogFile (const juce::File& file);

    std::vector<SentBlock> getSentBlocks() const;
    void clearSentBlocks();

    /** How often the port with that identifier was asked to open. */
    int getOpenAttempts (const juce::String& identifier) const;

    bool isInputOpen (const juce::String& identifier) const;
    bool isOutputOpen (const juce::String& identifier) const;
    bool isOutputThreadRunning (const juce::String& identifier) const;

    /** Hands input to the callback of the open, started input with that
        identifier, source pointer null; false when there is none. Any thread. */
    bool injectMessage (const juce::String& identifier, const juce::MidiMessage& message);
    bool injectPartialSysex (const juce::String& identifier, const juce::uint8* data, int numBytesSoFar, double timeStamp);

    // TreskMidiPortBackend
    juce::Array<PortInfo> getInputPorts() override;
    juce::Array<PortInfo> getOutputPorts() override;
    std::unique_ptr<InputPort> openInput (const juce::String& identifier, juce::MidiInputCallback* callback) override;
    std::unique_ptr<OutputPort> openOutput (const juce::String& identifier) override;
    double now() override;

private:
    struct InputState;
    struct OutputState;
    class LoopbackInput;
    class LoopbackOutput;

    static juce::Array<PortInfo> listOf (const std::vector<Port>& ports, const char* prefix);
    const Port* findPort (const std::vector<Port>& ports, const char* prefix, const juce::String& identifier) const;
    std::shared_ptr<InputState> findInput (const juce::String& identifier) const;

    /** Calls deliver with the callback of a started input, under its callback lock. */
    bool deliverToInput (const juce::String& identifier, const std::function<void (juce::MidiInputCallback&)>& deliver);
    void recordBlock (const OutputState& output, const juce::MidiBuffer& buffer, double startMs, double sampleRate);

    const Clock clockMode;

    mutable std::mutex lock;   // everything below
    std::vector<Port> inputs, outputs;
    double manualNow = 0;
    juce::File sendLogFile;
    std::vector<SentBlock> sent;
    std::map<juce::String, int> openAttempts;
    std::map<juce::String, std::shared_ptr<InputState>> openInputs;
    std::map<juce::String, std::shared_ptr<OutputState>> openOutputs;

    JUCE_DECLARE_NON_COPYABLE (LoopbackMidiPortBackend)
};
