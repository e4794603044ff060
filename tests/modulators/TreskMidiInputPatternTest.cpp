/*
 * Checks the input patterns that received MIDI is compared with, where ff marks a byte that may
 * have any value. The tests go from createInputPattern on a single part, through messages that
 * join the patterns of their parts, to SysEx tokens that decide byte by byte what stays fixed. The
 * last test compares a message restored from a saved state with one given the same properties one
 * at a time. Messages whose parts are added by hand need rebuildInputPattern() before their
 * pattern is read.
 */
#include "TreskMidiTestSupport.h"

#include "foundation/TreskIds.h"
#include "modulators/TreskMidiInputComparator.h"

TEST (TreskMidiInputPattern, MarksTheBytesThatCarryAValue)
{
    struct Case { const char* bytes; const char* pattern; };
    // The value is the third byte for controllers, notes and key pressure, and the second for
    // program change and channel pressure. Pitch wheel and clock give an empty pattern. SysEx
    // without tokens keeps its bytes as they are.
    const Case cases[] =
    {
        { "b0 07 40", "b0 07 ff" }, { "a3 07 40", "a3 07 ff" }, { "90 3c 00", "90 3c ff" },
        { "85 3c 40", "85 3c ff" }, { "c0 05", "c0 ff" },       { "d0 05", "d0 ff" },
        { "e0 00 40", "" },         { "f8", "" },               { "f0 41 10 f7", "f0 41 10 f7" },
    };

    juce::Array<int, juce::CriticalSection> globals;

    for (auto& c : cases)
    {
        const TreskMidiMessagePart part (midiFromHex (c.bytes));
        EXPECT_EQ (hexOf (createInputPattern (part, {}, globals)), c.pattern) << c.bytes;

        // A message's pattern is its parts' patterns.
        TreskMidiMessage message;
        message.addPart (midiFromHex (c.bytes));
        message.addPart (midiFromHex (c.bytes));
        // The part was added twice, so its pattern appears twice. The trim takes care of the empty
        // patterns, where the joined text would be a lone space.
        EXPECT_EQ (hexOf (message.getInputPattern()), (juce::String (c.pattern) + " " + c.pattern).trim()) << c.bytes;
    }

    // A number part adds its bytes unchanged.
    TreskMidiMessage multi;
    multi.getParts().add (TreskMidiMessagePart (MSB7bitValue, ByteValue, -2, 99, midiFromHex ("b0 63 02")));
    multi.getParts().add (TreskMidiMessagePart (midiFromHex ("e0 00 40")));
    multi.getParts().add (TreskMidiMessagePart (midiFromHex ("b0 06 07")));
    multi.rebuildInputPattern();
    // The first part keeps its 02, the pitch wheel part adds nothing, and the last part has its 07
    // replaced by ff.
    EXPECT_EQ (hexOf (multi.getInputPattern()), "b0 63 02 b0 06 ff");
}

TEST (TreskMidiInputPattern, SysExTokensDecideWhichBytesMatchAnything)
{
    juce::Array<int, juce::CriticalSection> globals;
    // The list holds indices 0 to 2, so a token asking for variable 9 points past its end.
    globals.add (-1, 200, 7);

    // The position counts bytes from the f0 at 0. For a GlobalVariable token the argument is the
    // index of the variable.
    auto token = [] (int position, int type, int argument = 0)
    {
        TreskSysexToken t (position, 'x', type);
        t.argument = argument;
        return t;
    };

    const TreskMidiMessagePart part (midiFromHex ("f0 43 10 05 06 07 08 09 0a f7"));
    // There is one token for each of the ten bytes. Static bytes stay, while the channel, ignored,
    // value and checksum bytes at positions 2, 6, 7 and 8 become ff. The three variable tokens at
    // 3 to 5 cover an unset variable, a set one and an index outside the list.
    const juce::Array<TreskSysexToken> tokens
    {
        token (0, StaticByte), token (1, StaticByte), token (2, ChannelNibble), token (3, GlobalVariable, 0),
        token (4, GlobalVariable, 1), token (5, GlobalVariable, 9), token (6, IgnoreOnInput), token (7, LSB7bitValue),
        token (8, TwosComplementChecksum, 4), token (9, StaticByte),
    };

    // Variable 0 is unset (-1) and keeps its byte, variable 1 gives C8, an index past the list reads 0.
    EXPECT_EQ (hexOf (createInputPattern (part, tokens, globals)), "f0 43 ff 05 c8 00 ff ff ff f7");

    // Tokens past the bytes are ignored.
    const juce::Array<TreskSysexToken> stray { token (12, LSB7bitValue) };
    // The part ends at position 9, so a token at 12 has no byte to change.
    EXPECT_EQ (hexOf (createInputPattern (part, stray, globals)), "f0 43 10 05 06 07 08 09 0a f7");

    // A message reads the variables of its owner.
    TestMidiOwner owner;
    // The variable has to be in place before rebuildInputPattern(), which puts its value 21 into
    // the pattern where the part's own byte is 00.
    owner.globals.add (0x21);
    TreskOwnedMidiMessage owned (owner);
    owned.getParts().add (TreskMidiMessagePart (ByteValue, ByteValue, -1, -1, midiFromHex ("f0 00 f7"),
                                                { token (0, StaticByte), token (1, GlobalVariable, 0), token (2, StaticByte) }));
    owned.rebuildInputPattern();
    EXPECT_EQ (hexOf (owned.getInputPattern()), "f0 21 f7");
}

TEST (TreskMidiInputPattern, ARestoredMessageHasThePatternOfOneWrittenPropertyByProperty)
{
    // The properties are kept as a list of pairs because the order of writing is part of what is
    // tested.
    struct Case
    {
        const char* name;
        std::vector<std::pair<juce::Identifier, juce::var>> saved;
    };

    // Some rows put the number or the formula before the type, and one gives numbers as texts. A
    // restored message must come out the same for each of them.
    const Case cases[] =
    {
        { "cc", { { TreskIds::midiMessageType, CC }, { TreskIds::midiMessageTreskNumber, 74 },
                  { TreskIds::midiMessageChannel, 3 } } },
        { "note as texts", { { TreskIds::midiMessageType, "3" }, { TreskIds::midiMessageTreskNumber, "60" } } },
        { "number before type", { { TreskIds::midiMessageTreskNumber, 9 }, { TreskIds::midiMessageType, Aftertouch } } },
        { "sysex", { { TreskIds::midiMessageType, SysEx },
                     { TreskIds::midiMessageSysExFormula, "F0 41 10 42 12 40 00 7F xx z5 F7" } } },
        { "formula first", { { TreskIds::midiMessageSysExFormula, "F0 43 10 k0 xx F7" },
                             { TreskIds::midiMessageType, SysEx } } },
        { "nrpn", { { TreskIds::midiMessageType, Multi },
                    { TreskIds::midiMessageMultiList, "CC,ByteValue,MSB7bitValue,99,-2:CC,ByteValue,LSB7bitValue,98,-2:"
                                                      "CC,ByteValue,MSB7bitValue,6,-1:CC,ByteValue,LSB7bitValue,38,-1" },
                    { TreskIds::midiMessageTreskNumber, 300 }, { TreskIds::midiMessageChannel, 2 } } },
        { "value only", { { TreskIds::midiMessageTreskValue, 5 } } },
        { "program change", { { TreskIds::midiMessageType, ProgramChange }, { TreskIds::midiMessageChannelOverride, true },
                              { TreskIds::midiMessageChannel, 16 } } },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree saved (TreskIds::midi);
        for (const auto& [id, value] : c.saved)
            saved.setProperty (id, value, nullptr);

        TestMidiOwner owner;
        owner.globals.add (0x21);
        // The owner points to this processor. Both are declared before the messages and so outlive
        // them, as locals are destroyed in reverse order.
        TreskSysexProcessorOwned sysex { owner };
        owner.processor = &sysex;

        TreskOwnedMidiMessage written (owner), restored (owner);

        // A message that had a pattern before.
        for (auto* m : { &written, &restored })
            m->setProperty (TreskIds::midiMessageType, CC);

        // One message gets the properties singly in the listed order, the other takes the whole
        // tree in one call.
        for (const auto& [id, value] : c.saved)
            written.setProperty (id, value);

        restored.restoreState (saved);

        // The two messages are compared with each other and not with fixed bytes, so a change that
        // affects both paths alike does not show up here.
        EXPECT_EQ (hexOf (restored.getInputPattern()), hexOf (written.getInputPattern())) << c.name;
        EXPECT_EQ (restored.toString(), written.toString()) << c.name;
        EXPECT_EQ (restored.getMidiMessageType(), written.getMidiMessageType()) << c.name;
    }
}
