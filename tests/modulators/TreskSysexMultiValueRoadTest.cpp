/*
 * Takes modulator values through SysEx formulas and multi lists in both directions, without a
 * device. A value set as from the GUI must show up in the main message's bytes or parts, and a
 * message handed in as MIDI input must come back as the modulator's value. The range of 0 to 16383
 * leaves room for two 7-bit halves.
 */
#include "../panel/TreskModulatorFixture.h"

#include "modulators/TreskMidiMessage.h"
#include "midi_devices/TreskMIDIDeviceManager.h"
#include "modulators/TreskModulatorProcessor.h"

#include "TreskMidiTestSupport.h"

/** Modulators whose main message is a SysEx formula or a multi list. */
class TreskSysexMultiValueRoadTest : public TreskModulatorTest
{
protected:
    TreskModulator& addWith (int type, const juce::Identifier& definition, const juce::String& text, int number = 1)
    {
        auto& m = add (TreskIds::uiSlider);
        m.setProperty (TreskIds::modulatorMin, 0);
        m.setProperty (TreskIds::modulatorMax, 16383);
        auto* message = m.getPrimaryMidiMessage();
        message->setProperty (definition, text);
        message->setProperty (TreskIds::midiMessageTreskNumber, number);
        message->setProperty (TreskIds::midiMessageType, type);
        return m;
    }

    static void set (TreskModulator& m, double value)
    {
        m.getProcessor().setValueGeneric ({ value, changedByGUI });
    }

    static double valueOf (TreskModulator& m) { return m.getProcessor().getValue(); }

    static juce::String bytesOf (TreskModulator& m)
    {
        // The processor's lock guards the message, so it is held while the bytes are turned into
        // text.
        const juce::ScopedReadLock sl (m.getProcessor().getLock());
        return m.getPrimaryMidiMessage()->toString();
    }
};

TEST_F (TreskSysexMultiValueRoadTest, SysExValuesGoOutAndComeBack)
{
    auto& m = addWith (SysEx, TreskIds::midiMessageSysExFormula, "F0 43 10 LS MS z2 F7");

    set (m, 300);
    // 300 is 2 * 128 + 44, so LS gives 2c and MS gives 02. z2 sums these two bytes to 46 and
    // completes them to 128: 82, or 52 in hex.
    EXPECT_EQ (bytesOf (m), "f0 43 10 2c 02 52 f7");

    // Received bytes of the same length give the value back; the checksum is not checked.
    m.getProcessor().setValueFromMIDI (TreskMidiMessage (juce::String ("f0 43 10 68 07 00 f7")), inputDevice);
    // 68 is the low half and 07 the high one: 104 + 7 * 128 = 1000.
    EXPECT_EQ (valueOf (m), 1000.0);
    EXPECT_EQ (m.getProcessor().getCurrent().source, changedByMidiIn);
}

TEST_F (TreskSysexMultiValueRoadTest, NrpnValuesGoOutAndComeBack)
{
    struct Case { const char* name; const char* received; double value; };
    // The first two parts carry number 300 as 2 * 128 + 44. Controller 06 brings the high half of
    // the value and 26 the low one, so 1c and 20 give 28 * 128 + 32 = 3616. The Korg form has a
    // single data part, so its 68 is the whole value, 104.
    const Case cases[] =
    {
        { "NRPN", "b0 63 02|b0 62 2c|b0 06 07|b0 26 68", 1000 },
        { "RPN", "b0 65 02|b0 64 2c|b0 06 1c|b0 26 20", 3616 },
        { "NRPN Korg", "b0 63 02|b0 62 2c|b0 06 68", 104 },
    };

    for (const auto& c : cases)
    {
        auto& m = addWith (Multi, TreskIds::midiMessageMultiList, getMultiMessageTemplate (c.name), 300);

        set (m, 50);
        // The template must yield as many parts as the received text has, four or three, or the
        // two would not correspond.
        EXPECT_EQ (m.getPrimaryMidiMessage()->getParts().size(), juce::StringArray::fromTokens (c.received, "|", "").size());
        EXPECT_EQ (m.getPrimaryMidiMessage()->getValue(), 50) << c.name;

        TreskMidiMessage received;
        for (const auto& hex : juce::StringArray::fromTokens (c.received, "|", ""))
            received.addPart (midiFromHex (hex));

        m.getProcessor().setValueFromMIDI (received, inputDevice);
        EXPECT_EQ (valueOf (m), c.value) << c.name;
        // Input changes the value only; the number stays as it was set.
        EXPECT_EQ (m.getPrimaryMidiMessage()->getNumber(), 300) << c.name;
    }
}
