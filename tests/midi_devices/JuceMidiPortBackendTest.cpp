/*
 * Runs the MIDI device manager on the JUCE backend against the ports of the machine itself. The
 * first test adapts to machines with and without a sequencer. The second sends a note through a
 * virtual port and back, and is skipped unless the environment asks for it.
 */
#include "TreskTestHarness.h"

#include "midi_devices/TreskMIDIDeviceManager.h"

#include <atomic>
#include <cstdlib>

namespace
{
    // This is the ALSA sequencer's device node on Linux; where it is absent the tests expect no
    // ports or skip.
    bool hasSequencer() { return juce::File ("/dev/snd/seq").exists(); }
}

TEST (JuceMidiPortBackend, ListsThePortsOfThisMachine)
{
    auto backend = TreskMidiPortBackend::createJuce();
    TreskMIDIDeviceManager manager (*backend);

    if (! hasSequencer())
    {
        EXPECT_EQ (manager.getNumDevices (inputDevice), 0);
        EXPECT_EQ (manager.getNumDevices (outputDevice), 0);
        EXPECT_EQ (manager.getTree().getNumChildren(), 0);
    }

    manager.refreshDevices();
    // The tree holds one child per device, inputs and outputs together.
    EXPECT_EQ (manager.getTree().getNumChildren(),
               manager.getNumDevices (inputDevice) + manager.getNumDevices (outputDevice));
    EXPECT_GT (backend->now(), 0.0);
}

TEST (JuceMidiPortBackend, RoundTripThroughARealPort)
{
    const char* wanted = std::getenv ("TRESK_TEST_REAL_MIDI");
    if (! hasSequencer() || wanted == nullptr || juce::String (wanted) != "1")
        GTEST_SKIP() << "needs /dev/snd/seq and TRESK_TEST_REAL_MIDI=1";

    struct Receiver : public juce::MidiInputCallback
    {
        // Atomic because JUCE delivers MIDI input on another thread while the test thread polls
        // the count.
        std::atomic<int> notes { 0 };
        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& m) override
        {
            // The note number keeps unrelated messages out of the count.
            if (m.isNoteOn() && m.getNoteNumber() == 61)
                ++notes;
        }
    } receiver;

    // A virtual input of our own shows up among the system's outputs.
    const juce::String portName ("Tresk round trip");
    auto virtualInput = juce::MidiInput::createNewDevice (portName, &receiver);
    ASSERT_NE (virtualInput, nullptr);
    virtualInput->start();

    // Created after the virtual input, because the search below runs without a refresh and has to
    // find that port.
    auto backend = TreskMidiPortBackend::createJuce();
    TreskMIDIDeviceManager manager (*backend);

    TreskMIDIDevice* device = nullptr;
    // A partial match suffices, as the system may add to the port's name.
    for (int i = 0; i < manager.getNumDevices (outputDevice) && device == nullptr; ++i)
        if (manager.getDeviceName (i, outputDevice).contains (portName))
            device = manager.getDeviceByIndex (i, outputDevice);

    ASSERT_NE (device, nullptr);
    ASSERT_TRUE (device->openDevice());
    device->sendMidiMessage (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100), 0);

    EXPECT_TRUE (pumpUntil ([&] { return receiver.notes.load() == 1; }, 5000));
    device->closeDevice();
    virtualInput->stop();
}
