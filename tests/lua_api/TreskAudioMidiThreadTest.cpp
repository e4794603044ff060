// The audio and MIDI classes used by a script on a panel's MIDI input thread,
// over the loopback ports (also run under ThreadSanitizer).

#include "TreskScriptBindingsFixture.h"
#include "TreskWavFiles.h"

#include <thread>

// The panel sends and listens on the same loopback pair, so one injected message drives the script
// and the test can read what the script sent.
TEST_F (TreskScriptBindingsTest, AnInputThreadScriptReadsAudioAndSendsFrameworkMidi)
{
    panel->setProperty (TreskIds::panelMidiOutputDevice, "Loop A");
    panel->setProperty (TreskIds::panelMidiInputDevice, "Loop A");

    const auto wav = writeWavFile (home.getChildFile ("mono.wav"), { std::vector<float> (64, 0.5f) });
    auto& a = addController ("A", 1);
    // The expected bytes follow from the script. A sample of 0.5 has to convert to the unsigned
    // byte 192, and 192 - 190 = 2 gives c002. The injected value 5 gives b00905 at sample 1, and
    // note 60 at velocity 100 gives 903c64.
    ASSERT_TRUE (addScript ("fromMidi", "function fromMidi(mod, message) "
                                        "  local r = afm:createReaderFor(File('" + wav.getFullPathName() + "')) "
                                        "  local bytes = converter:convertToUInt8(r, 4, 0, 0, false) "
                                        "  local b = MidiBuffer(MidiMessage(0xC0, bytes:getByte(0) - 190, 0)) "
                                        "  b:addEvent(MidiMessage.controllerEvent(1, 9, message:getValue()), 1) "
                                        "  panel:sendMidi(b, 0) "
                                        "  panel:sendMidi(MidiMessage.noteOn(1, 60, 100), 0) "
                                        "  return message:getValue() "
                                        "end"));
    a.setProperty (TreskIds::luaModulatorGetValueFromMIDI, "fromMidi");
    panel->setEditMode (true);
    panel->setEditMode (false);
    // Blocks sent while the panel was set up would break the exact comparison below.
    backend->clearSentBlocks();

    // The join means the injection has returned before anything is checked; the waits below cover
    // what arrives later.
    std::thread ([this] { backend->injectMessage ("in-a", bytes ({ 0xb0, 0x01, 0x05 })); }).join();

    EXPECT_TRUE (pumpUntil ([&] { return sentOn ("out-a").size() >= 2; }, 5000));
    EXPECT_EQ (sentOn ("out-a"), (std::vector<juce::String> { "0:c002 1:b00905", "1:903c64" }));
    EXPECT_TRUE (pumpUntil ([&] { return a.getProcessor().getCurrent().value == 5.0; }, 5000));
    EXPECT_TRUE (lua->getMethodManager().getMethod ("fromMidi")->isValid());
}
