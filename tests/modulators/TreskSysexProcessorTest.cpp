#include "TreskMidiTestSupport.h"

#include "foundation/TreskIds.h"

#include <climits>

namespace
{
    /** A processor serving an owner with its own variables and channel. */
    struct OwnedProcessor
    {
        OwnedProcessor() { owner.processor = &processor; }

        /** The formula's bytes after the value is written on that channel. */
        juce::String write (const juce::String& formula, int value, int channel)
        {
            part = TreskSysexProcessor::sysexFormulaToParts (formula);
            processor.setSysExValue (part.tokens, part.midiMessage, value, channel);
            return hexOf (part.midiMessage);
        }

        int readBack() { return (int) processor.getSysExValue (part.tokens, part); }

        TestMidiOwner owner;
        TreskSysexProcessorOwned processor { owner };
        TreskMidiMessagePart part;
    };
}

TEST (TreskSysexFormula, ItemsGiveTheirHexadecimalDigitsAsBytes)
{
    struct Case { const char* item; int byte; };
    const Case cases[] =
    {
        { "F0", 0xf0 }, { "7f", 0x7f }, { "k1", 0x01 }, { "z4", 0x04 }, { "tc", 0x0c }, { "tb", 0x0b },
        { "xx", 0x00 }, { "LS", 0x00 }, { "ii", 0x00 }, { "tp", 0x00 }, { "", 0x00 },
        { "100", 0xff },                            // above 255
        { "7FFFFFFF", 0xff },
        { "80000001", 0x01 },                       // negative as 32 bits: its low byte
        { "FFFFFFFE", 0xfe },
        { "123456789", 0xff },                      // the last eight digits count
        { "\"4 1\"", 0x41 },                        // quotes and blanks are skipped
    };

    for (const auto& c : cases)
        EXPECT_EQ ((int) TreskSysexProcessor::itemByte (c.item), c.byte) << c.item;
}

TEST (TreskSysexFormula, SeparatorsAndQuotesSplitBytesAndTokens)
{
    struct Case { const char* formula; const char* bytes; int tokens; };
    const Case cases[] =
    {
        { "F0 41 10 F7", "f0 41 10 f7", 4 },
        { "F0  F7", "f0 00 f7", 3 },                // two blanks make an empty item
        { "F0 F7 ", "f0 f7 00", 3 },                // so does a separator at the end
        { "F0:41;10 F7", "f0 41 10 f7", 4 },
        { "", "", 0 },
        { "F0\t41 F7", "ff f7", 2 },                // a tab is no separator
        { "F0 \"4 1\" F7", "f0 41 f7", 3 },
        { "F0 'a b' xx F7", "f0 0a 0b 00 f7", 4 },  // bytes honour only the double quote
        { "F0 'a:b;c' F7", "f0 0a 0b 0c f7", 3 },
    };

    for (const auto& c : cases)
    {
        const auto part = TreskSysexProcessor::sysexFormulaToParts (c.formula);
        EXPECT_EQ (hexOf (part.midiMessage), c.bytes) << c.formula;
        EXPECT_EQ (part.tokens.size(), c.tokens) << c.formula;
        EXPECT_EQ (part.tokens, TreskSysexProcessor::sysexFormulaToTokens (c.formula)) << c.formula;
        EXPECT_EQ (part.valueKind, ByteValue);
        EXPECT_EQ (part.numberKind, ByteValue);
        EXPECT_EQ (part.fixedValue, -1);
        EXPECT_EQ (part.fixedNumber, -1);
    }

    // With fewer tokens than bytes no value reaches the message.
    OwnedProcessor p;
    EXPECT_EQ (p.write ("F0 'a b' xx F7", 0x55, 1), "f0 0a 0b 00 f7");
    EXPECT_EQ (p.write ("F0 'a b' yy z2 F7", 0x55, 9), "f0 0a 0b 00 02 f7");
}

TEST (TreskSysexFormula, KindsAndArgumentsOfItems)
{
    struct Case { const char* item; int kind; };
    const Case kinds[] =
    {
        { "xx", ByteValue }, { "yy", ChannelByte }, { "1y", ChannelNibble }, { "zy", ChannelNibble },
        { "ky", ChannelNibble }, { "z4", TwosComplementChecksum }, { "O5", OnesComplementChecksum },
        { "Ox", StaticByte }, { "w3", SummingChecksum }, { "X2", XorChecksum }, { "Xa", StaticByte },
        { "u1", LUA }, { "v1", Formula }, { "LS", LSB7bitValue }, { "MS", MSB7bitValue },
        { "ii", IgnoreOnInput }, { "ls", LSB4bitValue }, { "ms", MSB4bitValue }, { "r1", ValueNibble1 },
        { "r2", ValueNibble2 }, { "r3", ValueNibble3 }, { "r4", ValueNibble4 }, { "tp", ProgramNumber },
        { "tb", BankNumber }, { "tc", XorByteChecksum }, { "k3", GlobalVariable }, { "o1", GlobalVariable },
        { "p1", GlobalVariable }, { "n1", GlobalVariable }, { "F0", StaticByte }, { "XX", StaticByte },
        { "y", StaticByte }, { "", StaticByte }, { "ly", ChannelNibble }, { "LSB", StaticByte },
        { "r5", StaticByte }, { "tcx", StaticByte }, { "ky2", GlobalVariable }, { "wy", ChannelNibble },
    };

    for (const auto& c : kinds)
        EXPECT_EQ (TreskSysexProcessor::tokenTypeFromText (c.item), c.kind) << c.item;

    struct ArgumentCase { const char* item; int argument; };
    const ArgumentCase arguments[] =
    {
        { "k20", 20 }, { "o0", 16 }, { "p0", 32 }, { "n0", 48 }, { "n3", 51 }, { "k", 0 }, { "k5x", 5 },
        { "1y", 1 }, { "Fy", 15 }, { "zy", 0 }, { "z4", 4 }, { "O12", 12 }, { "w-3", -3 }, { "X2", 2 },
        { "tc", 0 }, { "xx", 0 }, { "F0", 0 }, { "r3", 0 },
    };

    for (const auto& c : arguments)
    {
        const auto tokens = TreskSysexProcessor::sysexFormulaToTokens (c.item);
        ASSERT_EQ (tokens.size(), 1) << c.item;
        EXPECT_EQ (tokens[0].argument, c.argument) << c.item;
    }

    // Token i describes byte i and keeps the item's first character.
    const auto tokens = TreskSysexProcessor::sysexFormulaToTokens ("F0  k20 1y");
    ASSERT_EQ (tokens.size(), 4);
    for (int i = 0; i < tokens.size(); ++i)
        EXPECT_EQ (tokens[i].position, i);
    EXPECT_EQ (tokens[0].firstChar, 'F');
    EXPECT_EQ (tokens[1].firstChar, 0);
    EXPECT_EQ (tokens[2].firstChar, 'k');
    EXPECT_EQ (tokens[3].firstChar, '1');
}

TEST (TreskSysexFormula, ValuesAndChannelsGoIntoBytesAndComeBack)
{
    const int noRead = INT_MIN;
    struct Case { const char* formula; int value; int channel; const char* bytes; int readBack; };
    const Case cases[] =
    {
        { "F0 41 10 42 12 40 00 7F 00 z4 F7", 0, 1, "f0 41 10 42 12 40 00 7f 00 41 f7", 0 },
        { "F0 43 10 xx F7", 200, 1, "f0 43 10 c8 f7", 200 },      // no 7-bit mask
        { "F0 43 10 xx F7", 300, 1, "f0 43 10 2c f7", 0x2c },
        { "F0 43 1y 00 LS MS F7", 300, 3, "f0 43 12 00 2c 02 f7", 300 },
        { "0y 8y 7y ky", 0, 5, "04 04 74 04", 0 },               // bit 3 of the nibble is dropped
        { "yy", 0, 16, "0f", noRead },
        { "yy", 0, 0, "00", noRead },
        { "yy", 0, 20, "0f", noRead },
        { "ls ms", 0xab, 1, "0b 0a", 0xab },
        { "r1 r2 r3 r4", 0x1234, 1, "01 02 03 04", 0 },
        { "r1 r2 r3 r4", -1, 1, "00 00 00 7f", 0 },
        { "r1 r2 r3 r4", 0x12345, 1, "02 03 04 05", 0 },
        { "F0 12 34 tc F7", 0, 1, "f0 12 34 26 f7", 0 },
        { "F0 tc F7", 0, 1, "f0 0c f7", 0 },                     // too early: keeps its own byte
        { "F0 12 tc", 0, 1, "f0 12 0c", 0 },                     // the last byte is never a checksum
        { "F0 w0 O0 z0 F7", 0, 1, "f0 00 7f 00 f7", 0 },
        { "F0 10 20 O2 w2 X2", 0, 1, "f0 10 20 4f 6f 20", 0 },
        { "F0 01 02 z2 z1 F7", 0, 1, "f0 01 02 7d 03 f7", 0 },   // z1 covers z2's new byte
        { "F0 12 z5 F7", 0, 1, "f0 12 7e f7", 0 },               // covers bytes 0 and 1 only
        { "F0 12 z-2 F7", 0, 1, "f0 12 00 f7", 0 },              // covers nothing
        { "F0 tp tb F7", 0, 1, "f0 03 04 f7", 0 },
        { "F0 ii u1 v1 Ox 33 F7", 99, 1, "f0 00 01 01 00 33 f7", 0 },
        { "F0 41 10 F7", 99, 1, "f0 41 10 f7", 0 },
        { "xx LS MS", 0x3fff + 0x80, 1, "7f 7f 00", 0x7f + 0x7f },
    };

    for (const auto& c : cases)
    {
        OwnedProcessor p;
        EXPECT_EQ (p.write (c.formula, c.value, c.channel), c.bytes) << c.formula << " " << c.value;

        if (c.readBack != noRead)
            EXPECT_EQ (p.readBack(), c.readBack) << c.formula << " " << c.value;
    }

    // Writing again over computed bytes gives the same bytes.
    OwnedProcessor p;
    p.write ("F0 43 1y xx z2 tc F7", 7, 2);
    const auto once = hexOf (p.part.midiMessage);
    p.processor.setSysExValue (p.part.tokens, p.part.midiMessage, 7, 2);
    EXPECT_EQ (hexOf (p.part.midiMessage), once);
}

TEST (TreskSysexFormula, GlobalVariablesOfTheOwner)
{
    OwnedProcessor p;
    p.owner.globals.addArray (juce::Array<int> { 0, 200, 0x1234, -1 });

    // An unset (negative) variable keeps the item's byte; outside the list reads 0.
    EXPECT_EQ (p.write ("F0 k0 k1 k2 k3 k4 k-1 F7", 0, 1), "f0 00 c8 34 03 00 00 f7");
    EXPECT_EQ (p.write ("F0 k15 o2 F7", 0, 1), "f0 00 00 f7");

    // A processor without owner reads its own, empty list.
    TreskSysexProcessor bare;
    auto part = TreskSysexProcessor::sysexFormulaToParts ("F0 k1 k2 tp F7");
    bare.setSysExValue (part.tokens, part.midiMessage, 0, 1);
    EXPECT_EQ (hexOf (part.midiMessage), "f0 00 00 03 f7");
}

//==============================================================================
// SysEx messages of a modulator-like owner: formula in the tree, value and
// channel through the owner's processor.
TEST (TreskSysexMessage, FormulaValueAndChannelThroughTheOwner)
{
    TestMidiOwner owner;
    TreskSysexProcessorOwned processor (owner);
    owner.processor = &processor;
    owner.channel = 4;

    TreskOwnedMidiMessage m (owner);
    m.setProperty (TreskIds::midiMessageType, SysEx);
    m.setProperty (TreskIds::midiMessageSysExFormula, "F0 43 1y 00 LS MS z3 F7");
    EXPECT_EQ (m.toString(), "f0 43 13 00 00 00 00 f7");

    m.setProperty (TreskIds::midiMessageTreskValue, 300);
    EXPECT_EQ (m.toString(), "f0 43 13 00 2c 02 52 f7");
    EXPECT_EQ (m.getValue(), 300);

    // Received bytes read back through the processor.
    m.getPart (0).midiMessage = midiFromHex ("f0 43 13 00 7f 7f 52 f7");
    EXPECT_EQ (m.getValue(), 0x3fff);

    // The owner's channel reaches the bytes with the next value.
    owner.channel = 16;
    m.setValue (1);
    EXPECT_EQ (m.toString(), "f0 43 1f 00 01 00 7f f7");

    // A new formula replaces the part and takes the tree's value.
    m.setProperty (TreskIds::midiMessageSysExFormula, "F0 xx F7");
    EXPECT_EQ (m.toString(), "f0 2c f7");
    EXPECT_EQ (m.getParts().size(), 1);

    // The input pattern marks what is computed, not what is fixed.
    m.setProperty (TreskIds::midiMessageSysExFormula, "F0 43 1y xx ii 05 F7");
    EXPECT_EQ (hexOf (m.getInputPattern()), "f0 43 ff ff ff 05 f7");
}
