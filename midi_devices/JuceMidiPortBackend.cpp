/*
 * Adapts the framework's MIDI devices to the port backend interface and chooses the backend the
 * program gets. Devices are opened by identifier and returned inside small wrappers that own them,
 * so destroying a wrapper also closes its device. createDefault ends in the framework's backend
 * unless a build with test hooks finds the environment asking for ports in memory.
 */
#include "midi_devices/TreskMidiPortBackend.h"
#include "midi_devices/LoopbackMidiPortBackend.h"

#include <cstdio>
#include <cstdlib>

namespace
{
   #if TRESK_TEST_HOOKS
    juce::String environmentText (const char* name)
    {
        // An unset variable reads as an empty text, so callers need no separate test for it.
        const char* value = std::getenv (name);
        return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
    }
   #endif

    juce::Array<TreskMidiPortBackend::PortInfo> toPorts (const juce::Array<juce::MidiDeviceInfo>& devices)
    {
        juce::Array<TreskMidiPortBackend::PortInfo> ports;
        for (auto& d : devices)
            ports.add ({ d.name, d.identifier });
        return ports;
    }

    class JuceInput : public TreskMidiPortBackend::InputPort
    {
    public:
        explicit JuceInput (std::unique_ptr<juce::MidiInput> in) : input (std::move (in)) {}
        void start() override { input->start(); }
        void stop() override  { input->stop(); }

    private:
        std::unique_ptr<juce::MidiInput> input;
    };

    class JuceOutput : public TreskMidiPortBackend::OutputPort
    {
    public:
        explicit JuceOutput (std::unique_ptr<juce::MidiOutput> out) : output (std::move (out)) {}
        void startBackgroundThread() override { output->startBackgroundThread(); }
        void stopBackgroundThread() override  { output->stopBackgroundThread(); }

        void sendBlockOfMessages (const juce::MidiBuffer& buffer, double startMs, double sampleRate) override
        {
            // The framework only queues the events here. Its background thread sends them when
            // they are due, so startBackgroundThread has to come first.
            output->sendBlockOfMessages (buffer, startMs, sampleRate);
        }

    private:
        std::unique_ptr<juce::MidiOutput> output;
    };

    /** The framework's MIDI ports. */
    class JuceMidiPortBackend : public TreskMidiPortBackend
    {
    public:
        juce::Array<PortInfo> getInputPorts() override  { return toPorts (juce::MidiInput::getAvailableDevices()); }
        juce::Array<PortInfo> getOutputPorts() override { return toPorts (juce::MidiOutput::getAvailableDevices()); }

        std::unique_ptr<InputPort> openInput (const juce::String& identifier, juce::MidiInputCallback* callback) override
        {
            // The wrappers use their device without a null check, so one is made only around a
            // device that did open.
            if (auto in = juce::MidiInput::openDevice (identifier, callback))
                return std::make_unique<JuceInput> (std::move (in));

            return nullptr;
        }

        std::unique_ptr<OutputPort> openOutput (const juce::String& identifier) override
        {
            if (auto out = juce::MidiOutput::openDevice (identifier))
                return std::make_unique<JuceOutput> (std::move (out));

            return nullptr;
        }

        // A 32-bit count of milliseconds that wraps to 0 after about 49.7 days. The framework's
        // background sender compares its start times with the same counter.
        double now() override { return (double) juce::Time::getMillisecondCounter(); }
    };
}

std::unique_ptr<TreskMidiPortBackend> TreskMidiPortBackend::createJuce()
{
    return std::make_unique<JuceMidiPortBackend>();
}

std::unique_ptr<TreskMidiPortBackend> TreskMidiPortBackend::createDefault()
{
   #if TRESK_TEST_HOOKS
    if (environmentText ("TRESK_MIDI_BACKEND") == "loopback")
    {
        std::vector<LoopbackMidiPortBackend::Port> ports;
        // The text "A;;B" gives two ports, A and B, since the empty token is skipped. They carry
        // no identifier, so as inputs they become loopback-in-0 and loopback-in-1, and as outputs
        // loopback-out-0 and loopback-out-1.
        for (auto& name : juce::StringArray::fromTokens (environmentText ("TRESK_MIDI_LOOPBACK_PORTS"), ";", ""))
            if (name.isNotEmpty())
                ports.push_back ({ name, {}, false });

        // The system clock lets now() advance by itself; the manual one would stand still until
        // somebody moved it.
        auto loopback = std::make_unique<LoopbackMidiPortBackend> (LoopbackMidiPortBackend::Clock::system);
        loopback->setInputPorts (ports);
        loopback->setOutputPorts (ports);

        const auto logPath = environmentText ("TRESK_MIDI_LOOPBACK_LOG");
        // juce::File expects an absolute path, so a relative or unset one leaves the log off.
        if (juce::File::isAbsolutePath (logPath))
            loopback->setSendLogFile (juce::File (logPath));

        return loopback;
    }
   #else
    // Only a build with the test entry points has the loopback ports.
    if (std::getenv ("TRESK_MIDI_BACKEND") != nullptr)
        std::fputs ("TRESK_MIDI_BACKEND is ignored: this build has no test entry points (-DTRESK_TEST_HOOKS=ON), "
                    "so it uses the system's MIDI ports\n", stderr);
   #endif

    return createJuce();
}
