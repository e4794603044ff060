#include "TreskMidiTestSupport.h"

#include "foundation/TreskIds.h"

namespace
{
    TreskMidiMessage fromHex (const char* hex) { return TreskMidiMessage (juce::String (hex)); }
}

TEST (TreskMidiMessageLayout, TypeChangesBuildTheTypesBytes)
{
    struct Case { const char* from; int type; const char* bytes; };
    const Case cases[] =
    {
        { "b2 07 64", NoteOn, "92 07 64" },
        { "b2 07 64", NoteOff, "82 07 64" },
        { "b2 07 64", Aftertouch, "a2 07 64" },
        { "b2 07 64", ChannelPressure, "d2 64" },
        { "b2 07 64", ProgramChange, "c2 64" },
        { "b2 07 64", PitchWheel, "e2 64 00" },
        { "b2 07 64", MidiClock, "f8" },
        { "b2 07 64", MidiClockContinue, "fb" },
        { "b2 07 64", MidiClockStop, "fc" },
        { "b2 07 64", MidiClockStart, "fa" },
        { "b2 07 64", ActiveSense, "f0 f7" },
        { "b2 07 64", None, "" },
        { "b2 07 64", SysEx, "" },                 // no formula, no part
        { "b2 07 64", Multi, "b2 07 64" },          // an empty multi list keeps the parts
        { "b2 07 64", 20, "b2 07 64" },
        { "b2 07 64", -1, "b2 07 64" },
        { "e0 00 40", CC, "b0 7f 7f" },            // number -1 masked to 7F, value capped at 127
        { "e0 00 40", NoteOn, "90 7f 7f" },
        { "c3 05", NoteOn, "93 05 05" },
    };

    for (auto& c : cases)
    {
        auto m = fromHex (c.from);
        m.setMidiMessageType (c.type);
        EXPECT_EQ (m.getMidiMessageType(), c.type) << c.from << " -> " << c.type;
        EXPECT_EQ (partsOf (m).joinIntoString ("|"), c.bytes) << c.from << " -> " << c.type;
    }

    // Pitch wheel takes 14 bits of the value, capped at 3FFF.
    struct Value { int value; const char* bytes; };
    for (auto v : { Value { 8192, "e0 00 40" }, Value { 20000, "e0 7f 7f" }, Value { 0, "e0 00 00" } })
    {
        TreskMidiMessage m;
        m.setProperty (TreskIds::midiMessageType, CC);
        m.setMidiMessageType (PitchWheel);
        m.setValue (v.value);
        EXPECT_EQ (m.toString(), v.bytes) << v.value;
        m.setMidiMessageType (PitchWheel);
        EXPECT_EQ (m.toString(), v.bytes) << v.value;
    }
}

TEST (TreskMidiMessageLayout, NumbersValuesAndChannelsByType)
{
    // Value 200 caps at 7F in a controller and in a velocity.
    auto cc = fromHex ("b0 07 00");
    cc.setValue (200);
    EXPECT_EQ (cc.toString(), "b0 07 7f");
    auto note = fromHex ("90 3c 40");
    note.setValue (200);
    EXPECT_EQ (note.toString(), "90 3c 7f");
    note.setNumber (200);
    EXPECT_EQ (note.toString(), "90 48 7f");   // 200 AND 7F

    // Channel pressure and pitch wheel store the number but carry none.
    for (auto hex : { "d0 10", "e0 00 40" })
    {
        auto m = fromHex (hex);
        m.setNumber (55);
        EXPECT_EQ (m.toString(), hex);
        EXPECT_EQ (m.getNumber(), -1) << hex;
    }

    // Program change: the value is the program, the number is ignored.
    auto program = fromHex ("c0 05");
    program.setValue (42);
    EXPECT_EQ (program.toString(), "c0 2a");
    program.setNumber (9);
    EXPECT_EQ (program.toString(), "c0 2a");
    EXPECT_EQ (program.getValue(), 42);

    // No part: number 1, value 0. Clock: value -1.
    TreskMidiMessage none;
    EXPECT_EQ (none.getNumber(), 1);
    EXPECT_EQ (none.getValue(), 0);
    EXPECT_EQ (fromHex ("f8").getValue(), -1);
    auto clock = fromHex ("f8");
    clock.setValue (5);
    clock.setNumber (5);
    EXPECT_EQ (clock.toString(), "f8");

    // Channels: system parts keep their bytes; below 1 counts as 1; the channel is masked.
    struct Channel { const char* hex; int channel; const char* bytes; int read; };
    const Channel channels[] =
    {
        { "b0 07 40", 3, "b2 07 40", 3 },   { "b5 07 40", 0, "b0 07 40", 1 },
        { "b5 07 40", -7, "b0 07 40", 1 },  { "80 3c 40", 17, "80 3c 40", 1 },
        { "80 3c 40", 16, "8f 3c 40", 16 }, { "f8", 5, "f8", 1 },
        { "f0 41 10 f7", 5, "f0 41 10 f7", 1 },
    };

    for (auto& c : channels)
    {
        auto m = fromHex (c.hex);
        m.setChannel (c.channel);
        EXPECT_EQ (m.toString(), c.bytes) << c.hex << " ch " << c.channel;
        EXPECT_EQ (m.getChannel(), c.read) << c.hex << " ch " << c.channel;
        EXPECT_EQ (m.getMidiMessageType(), TreskMidiMessage::typeFromMidiData (midiFromHex (c.bytes)));
    }

    // A SysEx message reads its channel from the tree.
    auto sysex = fromHex ("f0 41 10 f7");
    sysex.setProperty (TreskIds::midiMessageChannel, 9);
    EXPECT_EQ (sysex.getChannel(), 9);
    sysex.setProperty (TreskIds::midiMessageChannel, -3);
    EXPECT_EQ (sysex.getChannel(), 1);

    // A free SysEx message without value tokens reads -1 and ignores values.
    sysex.setValue (100);
    EXPECT_EQ (sysex.toString(), "f0 41 10 f7");
    EXPECT_EQ (sysex.getValue(), -1);
    EXPECT_EQ (sysex.getNumber(), 1);
}

TEST (TreskMidiMessageLayout, PartKindsSelectBitsOfValueAndNumber)
{
    // numberToWrite and valueToWrite for 0x1234 and -5.
    struct Case { int kind; int fixed; int number1234; int value1234; int numberMinus5; int valueMinus5; };
    const Case cases[] =
    {
        { ByteValue, -1, 0x1234, 0x1234, -5, 0 },
        { LSB7bitValue, -1, 0x34, 0x34, 0x7b, 0 },
        { MSB7bitValue, -1, 0x24, 0x24, 0x7f, 0 },
        { LSB4bitValue, -1, 0x4, 0x4, 0xb, 0 },
        { MSB4bitValue, -1, 0x3, 0x3, 0xf, 0 },
        { ByteValue, 5, 5, 5, 5, 5 },
        { MSB7bitValue, 5, 0, 0, 0, 0 },
        { LSB4bitValue, 5, 5, 5, 5, 5 },
        { ByteValue, -2, 0x1234, 0x1234, -5, 0 },
        { LSB7bitValue, -2, 0x34, 0x34, 0x7b, 0 },
        { GlobalVariable, -1, 0x1234, 0x1234, -5, 0 },
    };

    for (auto& c : cases)
    {
        TreskMidiMessagePart part (c.kind, c.kind, c.fixed, c.fixed, midiFromHex ("b0 00 00"));
        EXPECT_EQ (part.numberToWrite (0x1234), c.number1234) << c.kind << "/" << c.fixed;
        EXPECT_EQ (part.valueToWrite (0x1234), c.value1234) << c.kind << "/" << c.fixed;
        EXPECT_EQ (part.numberToWrite (-5), c.numberMinus5) << c.kind << "/" << c.fixed;
        EXPECT_EQ (part.valueToWrite (-5), c.valueMinus5) << c.kind << "/" << c.fixed;
    }

    // A part re-derives its bytes through its kinds.
    TreskMidiMessagePart msb (MSB7bitValue, ByteValue, -1, 99, midiFromHex ("b0 00 00"));
    msb.setValue (1000);
    msb.setNumber (3);
    EXPECT_EQ (hexOf (msb.midiMessage), "b0 63 00");   // fixed number 99; the MSB of 7 is 0
    msb.setValue (1000);
    EXPECT_EQ (hexOf (msb.midiMessage), "b0 63 07");
    EXPECT_EQ (msb.getValue(), 0);
    EXPECT_EQ (msb.getNumber(), 99);

    TreskMidiMessagePart placeholder;
    EXPECT_EQ (hexOf (placeholder.midiMessage), "f0 f7");
    EXPECT_EQ (placeholder.valueKind, 0);
    EXPECT_EQ (placeholder.fixedValue, -1);
    EXPECT_EQ (placeholder.fixedNumber, -1);
    placeholder.setValue (5);
    placeholder.setNumber (5);
    placeholder.setChannel (5);
    EXPECT_EQ (hexOf (placeholder.midiMessage), "f0 f7");
    EXPECT_EQ (placeholder.getValue(), -1);
    EXPECT_EQ (placeholder.getNumber(), -1);

    // Short parts are completed with zero bytes when written, never read past their end.
    TreskMidiMessagePart shortNote (midiFromHex ("90"));
    EXPECT_EQ (shortNote.getNumber(), 0);
    shortNote.setValue (64);
    EXPECT_EQ (hexOf (shortNote.midiMessage), "90 00 40");
}

TEST (TreskMidiMessageLayout, MultiPartNumbersAndValues)
{
    // Parts with number parts (fixed value -2), as a multi list would build them.
    TreskMidiMessage m;
    m.setProperty (TreskIds::midiMessageType, Multi);
    auto& parts = m.getParts();
    parts.add (TreskMidiMessagePart (MSB7bitValue, ByteValue, -2, 99, midiFromHex ("b0 63 00")));
    parts.add (TreskMidiMessagePart (LSB7bitValue, ByteValue, -2, 98, midiFromHex ("b0 62 00")));
    parts.add (TreskMidiMessagePart (MSB7bitValue, ByteValue, -1, 6, midiFromHex ("b0 06 00")));
    parts.add (TreskMidiMessagePart (LSB7bitValue, ByteValue, -1, 38, midiFromHex ("b0 26 00")));

    m.setNumber (300);
    m.setValue (1000);
    EXPECT_EQ (m.toString(), "b0 63 02 b0 62 2c b0 06 07 b0 26 68");
    EXPECT_EQ (m.getNumber(), 300);

    m.setPartValue (7, 1);
    m.setPartNumber (7, 1);
    EXPECT_EQ (m.toString(), "b0 63 02 b0 62 2c b0 06 07 b0 26 68");

    m.setValueOfAllParts (0);
    EXPECT_EQ (m.toString(), "b0 63 02 b0 62 2c b0 06 00 b0 26 00");
    m.setNumberOfAllParts (0);
    EXPECT_EQ (m.toString(), "b0 63 00 b0 62 00 b0 06 00 b0 26 00");

    // Number parts keep their bytes in the input pattern.
    m.setNumber (300);
    m.rebuildInputPattern();
    EXPECT_EQ (hexOf (m.getInputPattern()), "b0 63 02 b0 62 2c b0 06 ff b0 26 ff");
}
