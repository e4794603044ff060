/*
 * Pins down, with tables of hex text and expected results, how raw MIDI messages are classified,
 * named, dumped as text, re-channelled and appended to a buffer. A row's hex becomes a message or
 * plain bytes for the function under test, and is printed when the row fails. The buffer tests
 * compare contents together with positions. The last test sends messages through a real log, which
 * delivers them later, so it waits before it reads the capture.
 */
#include "TreskMidiTestSupport.h"

#include "modulators/TreskMidiText.h"

TEST (TreskMidiText, ClassifiesRawMessagesAndNamesTheTypes)
{
    // The numbers are positions in the names table below: "90 3c 00" gives 4, NoteOff, because a
    // note-on with velocity 0 counts as a note-off.
    struct Case { const char* hex; int classified; int fromData; };
    const Case cases[] =
    {
        { "90 3c 00", 4, 4 },   { "90 3c 40", 3, 3 },   { "80 3c 40", 4, 4 },   { "b0 7b 00", 0, 0 },
        { "c5 07", 7, 7 },      { "e0 00 40", 8, 8 },   { "a1 3c 10", 1, 1 },   { "d2 10", 2, 2 },
        { "f0 41 10 f7", 5, 5 }, { "f8", 10, 10 },      { "fb", 11, 11 },       { "fa", 13, 13 },
        { "fc", 12, 12 },       { "fe", 14, 14 },
        // Unknown status bytes: SysEx for the raw classification, None for messages made from bytes.
        { "f2", 5, 9 },         { "ff", 5, 9 },         { "40", 5, 9 },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (classifyMidiMessage (midiFromHex (c.hex)), c.classified) << c.hex;
        EXPECT_EQ (TreskMidiMessage::typeFromMidiData (midiFromHex (c.hex)), c.fromData) << c.hex;
    }

    // Indexed by type number, so the order is fixed. Both 9 and 15 read "None".
    const char* names[] = { "CC", "Aftertouch", "ChannelPressure", "NoteOn", "NoteOff", "SysEx", "Multi",
                            "ProgramChange", "PitchWheel", "None", "MidiClock", "MidiContinue", "MidiStop",
                            "MidiStart", "ActiveSense", "None" };
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (midiMessageTypeToString (i), names[i]) << i;

    // Numbers outside the table, here -1 and later 1000, must fall back to "None" and not index
    // past its end.
    EXPECT_EQ (midiMessageTypeToString (-1), "None");

    // Controllers, aftertouch and notes give their first data byte, so 3c is 60. A program change
    // gives -1 although it has a data byte.
    struct Number { const char* hex; int number; };
    for (auto n : { Number { "b0 07 40", 7 }, Number { "a0 3c 10", 60 }, Number { "90 3c 00", 60 },
                    Number { "85 3d 40", 61 }, Number { "c0 05", -1 }, Number { "e0 00 40", -1 }, Number { "f8", -1 } })
        EXPECT_EQ (getMidiMessageNumber (midiFromHex (n.hex)), n.number) << n.hex;
    EXPECT_EQ (midiMessageTypeToString (1000), "None");
}

TEST (TreskMidiText, BracketedTypeNames)
{
    struct Case { const char* hex; const char* name; };
    // Specific names win over general ones: controllers 7b and 78 have their own, and the ten-byte
    // time code is a full frame while its first six bytes are plain SysEx. The leading blank lets
    // names be joined to other dump fields.
    const Case cases[] =
    {
        { "fe", " [Active Sense]" },                 { "a0 10 20", " [Aftertouch]" },
        { "b0 7b 00", " [All notes off]" },          { "b0 78 00", " [All sound off]" },
        { "d0 10", " [Channel pressure]" },          { "b0 07 40", " [Controller]" },
        { "f0 7f 7f 01 01 00 00 00 00 f7", " [Full frame]" },
        { "f0 7f 7f 01 01 00", " [System exclusive]" },
        { "ff", " [Meta event]" },                   { "f8", " [MIDI Clock]" },
        { "fb", " [MIDI Continue]" },                { "fa", " [MIDI Start]" },
        { "fc", " [MIDI Stop]" },                    { "90 3c 00", " [Note off]" },
        { "80 3c 40", " [Note off]" },               { "90 3c 40", " [Note on]" },
        { "e0 00 40", " [Pitch wheel]" },            { "c0 05", " [Program change]" },
        { "f1", " [Quarter frame]" },                { "f2", " [Yet unknown]" },
    };

    for (auto& c : cases)
        EXPECT_EQ (getMidiMessageTypeName (midiFromHex (c.hex)), c.name) << c.hex;
}

TEST (TreskMidiText, DumpsOneLinePerMessage)
{
    // Flags: type name, channel, number, value, time, raw, decimal, size.
    struct Case { const char* hex; double time; bool flags[8]; const char* line; };
    // The fields come in a fixed order whatever flags are set: time, size, type, channel, number,
    // value, raw. Channels count from 1, so c5 is 6. Pitch wheel 00 40 is 0 + 64 * 128 = 8192. A
    // given time loses its fraction and is padded to six digits, but a longer one is not cut.
    // Fields that a message lacks show dashes.
    const Case cases[] =
    {
        { "c5 07", -1, { 0, 1, 1, 1, 0, 0, 0, 0 }, " Ch:[ 6] No:[   7] Val:[----]" },
        { "e0 00 40", -1, { 0, 0, 0, 1, 0, 0, 0, 0 }, " Val:[8192]" },
        { "b2 07 64", -1, { 0, 1, 1, 1, 0, 0, 0, 0 }, " Ch:[ 3] No:[   7] Val:[ 100]" },
        { "d0 33", -1, { 0, 0, 1, 1, 0, 0, 0, 0 }, " No:[----] Val:[  51]" },
        { "f0 41 10 f7", 12, { 1, 1, 1, 1, 1, 1, 0, 1 },
          " Time(000012) Size:[     4] [System exclusive] Ch:[--] No:[----] Val:[----] RAW:[f0 41 10 f7]" },
        { "f0 41 10 f7", -1, { 0, 0, 0, 0, 0, 1, 1, 0 }, " RAW:[240 065 016 247]" },
        { "90 3c 40", 1234567.9, { 0, 0, 0, 0, 1, 0, 0, 0 }, " Time(1234567)" },
        { "90 3c 40", -1, { 0, 0, 0, 0, 0, 0, 0, 0 }, "" },
        { "", -1, { 0, 0, 0, 0, 0, 1, 0, 0 }, " RAW:[]" },
        { "", -1, { 0, 1, 1, 1, 0, 1, 1, 1 }, " Size:[     0] Ch:[--] No:[----] Val:[----] RAW:[]" },
    };

    for (auto& c : cases)
    {
        const auto& f = c.flags;
        EXPECT_EQ (dumpMidiMessage (midiFromHex (c.hex), c.time, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]), c.line)
            << c.hex;
    }

    // Without a time the message's own time stamp is written.
    const auto stamped = midiFromHex ("f8").withTimeStamp (2.5);
    // A time of -1 selects the message's stamp, written with six decimals and not as a padded
    // whole number.
    EXPECT_EQ (dumpMidiMessage (stamped, -1, false, false, false, false, true, false, false, false), " Time(2.500000)");
}

TEST (TreskMidiText, RechannelsOrSwapsBuffers)
{
    juce::MidiBuffer input, output;
    input.addEvent (midiFromHex ("91 40 7f"), 7);
    input.addEvent (midiFromHex ("f8"), 9);
    output.addEvent (midiFromHex ("c0 01"), 3);

    // Channel 10 turns status 91 into 99, while f8 has no channel and stays. Both events land at
    // position 1, ahead of the c0 01 already waiting at 3, which is kept.
    rechannelMidiBuffer (input, output, 10, true);

    std::vector<std::pair<int, juce::String>> events;
    for (const auto m : output)
        events.emplace_back (m.samplePosition, hexOf (m.getMessage()));

    const std::vector<std::pair<int, juce::String>> expected { { 1, "99 40 7f" }, { 1, "f8" }, { 3, "c0 01" } };
    EXPECT_EQ (events, expected);

    // The input is only read on this path, so its event keeps channel 2 and position 7.
    ASSERT_EQ (input.getNumEvents(), 2);
    EXPECT_EQ (hexOf ((*input.begin()).getMessage()), "91 40 7f");
    EXPECT_EQ ((*input.begin()).samplePosition, 7);

    // Without re-channelling the buffers trade their contents.
    juce::MidiBuffer a, b;
    a.addEvent (midiFromHex ("91 40 7f"), 5);
    b.addEvent (midiFromHex ("f8"), 2);
    rechannelMidiBuffer (a, b, 10, false);
    // After the trade the events keep their bytes and positions, and the channel argument 10 has
    // no effect.
    ASSERT_EQ (a.getNumEvents(), 1);
    ASSERT_EQ (b.getNumEvents(), 1);
    EXPECT_EQ (hexOf ((*a.begin()).getMessage()), "f8");
    EXPECT_EQ (hexOf ((*b.begin()).getMessage()), "91 40 7f");
    EXPECT_EQ ((*b.begin()).samplePosition, 5);
}

TEST (TreskMidiText, AppendingLeavesTheBufferAddingWould)
{
    // Positions never decrease; the bytes include ones past a message's end
    // and a data byte alone, which the buffer drops.
    struct Case { const char* hex; int position; };
    const Case cases[] =
    {
        { "b0 07 40", 2 }, { "90 3c 40", 2 }, { "f8", 3 }, { "c0 05 77", 4 }, { "f0 43 10 f7 00", 4 },
        { "e0 00 40", 6 }, { "d1", 6 }, { "40", 7 }, { "ff 2f 00", 8 }, { "fe", 8 }, { "82 3c 00 11", 9 },
    };

    juce::MidiBuffer appended, added;
    // Both buffers start with the same event, so the first append already has to join onto
    // existing data.
    appended.addEvent (midiFromHex ("b1 01 02"), 1);
    added.addEvent (midiFromHex ("b1 01 02"), 1);

    for (auto& c : cases)
    {
        juce::MemoryBlock bytes;
        bytes.loadFromHexString (c.hex);
        appendMidiEvent (appended, static_cast<const juce::uint8*> (bytes.getData()), (int) bytes.getSize(), c.position);
        added.addEvent (bytes.getData(), (int) bytes.getSize(), c.position);
        // Comparing the raw storage also covers the stored positions and lengths. Doing so after
        // each row shows the first one that differs.
        EXPECT_EQ (appended.data, added.data) << c.hex;
    }

    // One starting event and eleven rows make twelve, less the lone data byte 40, which is
    // dropped.
    EXPECT_EQ (appended.getNumEvents(), 11);
}

using TreskMidiTextLogTest = TreskMidiLogTest;

TEST_F (TreskMidiTextLogTest, LogWritesTheDumpWithItsOptionBits)
{
    log->setOptions (TreskLog::logMidiInput | TreskLog::dumpTypeName);
    log->logMidiMessage ("In", midiFromHex ("b0 07 40"), -1, TreskLog::MidiIn);
    // Delivery is asynchronous, and the assertion stops the test before it indexes an empty list.
    ASSERT_TRUE (delivered (1));
    EXPECT_EQ (capture->messages[0].level, 5);
    EXPECT_EQ (capture->messages[0].message, "[Controller]");   // the log trims the leading blank

    // These bits replace the earlier set, so the type name is gone from the second line. With
    // dumpRawDecimal the bytes b0 07 40 read 176 007 064.
    log->setOptions (TreskLog::logMidiInput | TreskLog::dumpChannel | TreskLog::dumpNumber | TreskLog::dumpValue
                     | TreskLog::dumpRawBytes | TreskLog::dumpTime | TreskLog::dumpRawDecimal | TreskLog::dumpSize);
    log->logMidiMessage ("In", midiFromHex ("b0 07 40"), 12, TreskLog::MidiIn);
    ASSERT_TRUE (delivered (2));
    EXPECT_EQ (capture->messages[1].message, "Time(000012) Size:[     3] Ch:[ 1] No:[   7] Val:[  64] RAW:[176 007 064]");
}
