/*
 * Checks messages made of several parts, where a list describes one part per line: type, number
 * kind, value kind, fixed number and fixed value, with colons between the lines. A helper writes
 * channel, list and type to the tree; the tests then set numbers and values, compare the bytes of
 * the parts and read the value back from them. Further tests cover the bit arithmetic behind the
 * kinds and the merging of received bytes into a message with the same number of parts.
 */
#include "TreskMidiTestSupport.h"

#include "foundation/TreskIds.h"

namespace
{
    /** A Multi message on a channel built from a list through its tree. */
    void makeMulti (TreskMidiMessage& m, const juce::String& list, int channel = 1)
    {
        // Channel and list go in first, so that the change to Multi finds both when it builds the
        // parts.
        m.setProperty (TreskIds::midiMessageChannel, channel);
        m.setProperty (TreskIds::midiMessageMultiList, list);
        m.setProperty (TreskIds::midiMessageType, Multi);
    }
}

TEST (TreskMidiMultiMessage, TemplatesCarryNumberAndValue)
{
    struct Case { const char* name; int number; int value; const char* parts; int valueBack; };
    // 300 is 2 * 128 + 44, bytes 02 and 2c, and 1000 is 7 * 128 + 104, bytes 07 and 68. Two 7-bit
    // bytes hold 14 bits, so 20000 loses its top bit: 20000 - 16384 = 3616, bytes 1c and 20.
    const Case cases[] =
    {
        { "NRPN", 300, 1000, "b0 63 02|b0 62 2c|b0 06 07|b0 26 68", 1000 },
        { "RPN", 300, 1000, "b0 65 02|b0 64 2c|b0 06 07|b0 26 68", 1000 },
        { "NRPN Korg", 300, 1000, "b0 63 02|b0 62 2c|b0 06 68", 104 },   // only bits 0-6 travel
        { "NRPN", 300, 20000, "b0 63 02|b0 62 2c|b0 06 1c|b0 26 20", 3616 },
        { "NRPN", 0x3fff, 0x3fff, "b0 63 7f|b0 62 7f|b0 06 7f|b0 26 7f", 0x3fff },
    };

    for (const auto& c : cases)
    {
        const auto list = getMultiMessageTemplate (c.name);
        ASSERT_TRUE (list.isNotEmpty()) << c.name;

        TreskMidiMessage m;
        makeMulti (m, list);
        m.setNumber (c.number);
        m.setValue (c.value);
        EXPECT_EQ (partsOf (m).joinIntoString ("|"), c.parts) << c.name << " " << c.value;
        EXPECT_EQ (m.getNumber(), c.number) << c.name;
        EXPECT_EQ (m.getValue(), c.valueBack) << c.name << " " << c.value;
        EXPECT_EQ (m.getMidiMessageType(), Multi);
    }

    EXPECT_EQ (getMultiMessageTemplate ("nrpn"), "");
    // A last field of -2 marks a part whose value byte carries bits of the message's number, -1
    // one that carries bits of its value. The controller numbers 101, 100, 6 and 38 are fixed and
    // do not follow setNumber().
    EXPECT_EQ (getMultiMessageTemplate ("RPN"), "CC,ByteValue,MSB7bitValue,101,-2:CC,ByteValue,LSB7bitValue,100,-2:"
                                                "CC,ByteValue,MSB7bitValue,6,-1:CC,ByteValue,LSB7bitValue,38,-1");
}

TEST (TreskMidiMultiMessage, TheTreeDrivesNumberValueAndPattern)
{
    TreskMidiMessage m;
    m.setProperty (TreskIds::midiMessageTreskNumber, 300);
    makeMulti (m, getMultiMessageTemplate ("NRPN"), 2);

    // The number arrives with the list; the MSB value byte waits for a value.
    EXPECT_EQ (m.toString(), "b1 63 02 b1 62 2c b1 06 00 b1 26 00");
    m.setProperty (TreskIds::midiMessageTreskValue, 1000);
    EXPECT_EQ (m.toString(), "b1 63 02 b1 62 2c b1 06 07 b1 26 68");

    // Number parts stay fixed in the input pattern, value bytes match anything.
    EXPECT_EQ (hexOf (m.getInputPattern()), "b1 63 02 b1 62 2c b1 06 ff b1 26 ff");

    m.setProperty (TreskIds::midiMessageChannel, 10);
    // The channel goes into the status byte of all four parts and leaves their data bytes as they
    // were.
    EXPECT_EQ (m.toString(), "b9 63 02 b9 62 2c b9 06 07 b9 26 68");
}

TEST (TreskMidiMultiMessage, LinesBuildTheirParts)
{
    struct Case { const char* list; int channel; int value; const char* parts; int valueBack; };
    // A line with too few fields, an unknown type name or no text becomes the placeholder f0 f7
    // and is not skipped, so the parts after it keep their index. PitchWheel is not a type a line
    // can build and ends the same way.
    const Case cases[] =
    {
        { "CC,ByteValue,ByteValue,7,-1", 3, 100, "b2 07 64", 100 },
        { "Aftertouch,ByteValue,ByteValue,60,-1", 3, 100, "a2 3c 64", 100 },
        { "NoteOn,ByteValue,ByteValue,60,-1", 1, 200, "90 3c 7f", 127 },
        { "NoteOff,ByteValue,ByteValue,60,-1", 16, 5, "8f 3c 05", 5 },
        { "ChannelPressure,ByteValue,ByteValue,0,-1", 1, 100, "d0 64", 100 },
        { "ProgramChange,ByteValue,ByteValue,0,-1", 5, 9, "c4 09", 9 },
        { "CC,ByteValue,ByteValue,7,64", 1, 100, "b0 07 40", 64 },          // a fixed value
        { "CC,ByteValue,MSB4bitValue,20,-1:CC,ByteValue,LSB4bitValue,21,-1", 1, 0xab, "b0 14 0a|b0 15 0b", 0xab },
        { "CC,ByteValue,ByteValue,7,-1:CC,ByteValue,ByteValue", 1, 1, "b0 07 01|f0 f7", 1 },   // four fields
        { "PitchWheel,ByteValue,ByteValue,0,-1", 1, 1, "f0 f7", 0 },
        { "cc,ByteValue,ByteValue,7,-1", 1, 1, "f0 f7", 0 },                // names are exact
        { "CC,ByteValue,ByteValue,7,-1:", 1, 1, "b0 07 01|f0 f7", 1 },      // an empty last line
        { "CC,ByteValue,ByteValue,7,-1::CC,ByteValue,ByteValue,8,-1", 1, 1, "b0 07 01|f0 f7|b0 08 01", 1 },
        { "\n\t CC,ByteValue,ByteValue,7,-1 \r\n", 1, 1, "b0 07 01", 1 },  // the list is trimmed
        { "CC,ByteValue,ByteValue,abc,-1", 1, 1, "b0 00 01", 1 },           // no digits: number 0
        { "CC,ByteValue,ByteValue,'7:8',-1", 1, 1, "b0 00 01", 1 },         // quotes keep ":" inside
        { "CC,ByteValue,ByteValue,\"7:8\",-1", 1, 1, "b0 00 01", 1 },
        { "CC,Nonsense,LUA,7,-1", 1, 1, "b0 07 01", 1 },
    };

    for (const auto& c : cases)
    {
        TreskMidiMessage m;
        makeMulti (m, c.list, c.channel);
        m.setValue (c.value);
        EXPECT_EQ (partsOf (m).joinIntoString ("|"), c.parts) << c.list;
        // The value is read from the bytes, not remembered: a fixed 64 comes back although 100 was
        // set, the halves 0a and 0b join to ab, and placeholders add nothing.
        EXPECT_EQ (m.getValue(), c.valueBack) << c.list;
    }

    // A negative fixed number takes the message's number.
    TreskMidiMessage m;
    // -5 leaves the number open, so the first part follows setNumber() to 2a. The text abc reads
    // as 0, which is a fixed number like any other, and the second part stays at 0.
    makeMulti (m, "CC,ByteValue,ByteValue,-5,-1:CC,ByteValue,ByteValue,abc,-1");
    m.setNumber (42);
    EXPECT_EQ (partsOf (m).joinIntoString ("|"), "b0 2a 00|b0 00 00");
    EXPECT_EQ (m.getPart (0).fixedNumber, -5);
    EXPECT_EQ (m.getPart (1).fixedNumber, 0);

    // A line made alone applies number and value at once.
    const auto part = midiMessageFromMultiLine ("CC,LSB7bitValue,MSB7bitValue,-1,-1", 1, 0x1ff, 300);
    // Channel, number and value follow the line in the call. The number 1ff keeps its low seven
    // bits, 7f, and the value 300 >> 7 is 2.
    EXPECT_EQ (hexOf (part.midiMessage), "b0 7f 02");
    EXPECT_EQ (part.numberKind, LSB7bitValue);
    EXPECT_EQ (part.valueKind, MSB7bitValue);

    // One field short, so the whole line is given up: even the 7 it does contain is not kept as
    // the fixed number.
    const auto placeholder = midiMessageFromMultiLine ("CC,ByteValue,ByteValue,7", 1, 1, 1);
    EXPECT_EQ (hexOf (placeholder.midiMessage), "f0 f7");
    EXPECT_EQ (placeholder.fixedValue, -1);
    EXPECT_EQ (placeholder.fixedNumber, -1);
}

TEST (TreskMidiMultiMessage, ABlankListKeepsTheParts)
{
    for (auto list : { "", "   ", " \t\r\n " })
    {
        // Starts with a part, so that keeping it can be told from building none. Blank means the
        // whole list here; an empty line inside a list still becomes a placeholder.
        TreskMidiMessage m (juce::String ("b0 07 64"));
        m.setProperty (TreskIds::midiMessageMultiList, list);
        m.setProperty (TreskIds::midiMessageType, Multi);
        EXPECT_EQ (m.getMidiMessageType(), Multi);
        EXPECT_EQ (partsOf (m).joinIntoString ("|"), "b0 07 64") << "[" << list << "]";
    }
}

TEST (TreskMidiMultiMessage, SysExLinesUseTheFormula)
{
    TestMidiOwner owner;
    TreskSysexProcessorOwned processor (owner);
    owner.processor = &processor;
    owner.channel = 2;

    TreskOwnedMidiMessage m (owner);
    // On channel 2 with value 100, the formula's 1y comes out as 11 and its xx as 64. The last
    // line has no sixth field and therefore no formula, so its part exists but holds no bytes.
    makeMulti (m, "CC,ByteValue,ByteValue,7,-1:SysEx,MSB7bitValue,MSB7bitValue,9,9,F0 43 1y xx F7:SysEx,a,b,1,1");
    m.setValue (100);
    EXPECT_EQ (partsOf (m).joinIntoString ("|"), "b1 07 64|f0 43 11 64 f7|");
    EXPECT_EQ (m.getPart (1).tokens.size(), 5);
    EXPECT_EQ (m.getPart (1).fixedValue, -1);       // the SysEx part ignores fields 2 to 5
    EXPECT_EQ (m.getPart (1).valueKind, ByteValue);
    EXPECT_EQ (m.getValue(), 100);                  // system parts carry no value bits

    // Without a processor a SysEx line keeps its formula's own bytes.
    TreskMidiMessage bare;
    makeMulti (bare, "SysEx,x,x,0,-1,F0 43 1y xx F7");
    // The value finds no place to go: 1y and xx stand as 01 and 00 in the result.
    bare.setValue (100);
    EXPECT_EQ (bare.toString(), "f0 43 01 00 f7");
}

TEST (TreskMidiMultiMessage, KindsAndBits)
{
    struct NameCase { const char* name; int kind; };
    // A name that matches none exactly falls back to ByteValue, and a leading blank is enough to
    // miss. This is why a list line with the kind Nonsense still builds a working part.
    const NameCase names[] =
    {
        { "ByteValue", ByteValue }, { "LSB7bitValue", LSB7bitValue }, { "MSB7bitValue", MSB7bitValue },
        { "LSB4bitValue", LSB4bitValue }, { "MSB4bitValue", MSB4bitValue }, { "GlobalVariable", GlobalVariable },
        { "Formula", Formula }, { "LUA", LUA }, { "bytevalue", ByteValue }, { "ChannelByte", ByteValue },
        { "", ByteValue }, { " LSB7bitValue", ByteValue },
    };

    for (const auto& c : names)
        EXPECT_EQ (tokenTypeFromName (c.name), c.kind) << c.name;

    // Covers both directions: bits is what a kind takes out of x for its byte, contribution is
    // what a byte gives back to the value. For MSB7bitValue, 1000 >> 7 is 7, and a byte of ff
    // returns 7f << 7, as its eighth bit does not count.
    struct BitsCase { int kind; int x; int bits; int byte; int contribution; };
    const BitsCase bits[] =
    {
        { ByteValue, 1000, 1000, 0xff, 0xff },
        { LSB7bitValue, 1000, 0x68, 0xff, 0x7f },
        { MSB7bitValue, 1000, 0x07, 0xff, 0x7f << 7 },
        { LSB4bitValue, 0xab, 0x0b, 0xff, 0x0f },
        { MSB4bitValue, 0xab, 0x0a, 0xff, 0xf0 },
        { MSB7bitValue, -1000, (-1000 >> 7) & 0x7f, 0x03, 0x03 << 7 },
        { GlobalVariable, 1000, 1000, 0x85, 0x85 },
        { LUA, -3, -3, 0x85, 0x85 },
    };

    for (const auto& c : bits)
    {
        EXPECT_EQ (valueToTokenBits (c.x, c.kind), c.bits) << c.kind;
        EXPECT_EQ (getTokenValue (c.byte, c.kind), c.contribution) << c.kind;
        EXPECT_EQ (getTokenBits (c.byte, c.kind), juce::BigInteger (c.contribution)) << c.kind;
    }

    // The value bits of a part come from its value position by status.
    struct PartCase { const char* bytes; int kind; int fixedValue; int valueBits; };
    // Controllers, aftertouch and notes hold the value in the third byte, program change and
    // channel pressure in the second, and pitch wheel in both. System messages have none and give
    // 0. The kind then places the bits: the low nibble of 7f under MSB4bitValue becomes f0.
    const PartCase parts[] =
    {
        { "b0 07 68", LSB7bitValue, -1, 0x68 },
        { "a0 07 07", MSB7bitValue, -1, 0x07 << 7 },
        { "90 3c 64", ByteValue, -1, 0x64 },
        { "80 3c 64", ByteValue, -1, 0x64 },
        { "c0 05", LSB4bitValue, -1, 0x05 },
        { "d0 7f", MSB4bitValue, -1, 0xf0 },
        { "e0 00 40", ByteValue, -1, 8192 },
        { "b0 07 68", ByteValue, 3, 0x68 },        // the fixed value is not consulted
        { "f0 43 7f f7", ByteValue, -1, 0 },
        { "f8", ByteValue, -1, 0 },
    };

    for (const auto& c : parts)
    {
        const TreskMidiMessagePart part (c.kind, ByteValue, c.fixedValue, -1, midiFromHex (c.bytes));
        EXPECT_EQ (part.getValueBits(), juce::BigInteger (c.valueBits)) << c.bytes;
    }
}

//==============================================================================
TEST_F (TreskMidiLogTest, MergingCopiesBytesPartByPart)
{
    TreskMidiMessage target;
    makeMulti (target, getMultiMessageTemplate ("NRPN"));
    target.setNumber (300);

    // Received bytes of the same shape: the value comes back out of them.
    TreskMidiMessage received;
    for (auto hex : { "b0 63 02", "b0 62 2c", "b0 06 07", "b0 26 68" })
        received.addPart (midiFromHex (hex));
    mergeMidiData (received, target);
    EXPECT_EQ (target.toString(), "b0 63 02 b0 62 2c b0 06 07 b0 26 68");
    // The target's own kinds join the copied bytes again: 7 * 128 + 104 = 1000.
    EXPECT_EQ (target.getValue(), 1000);
    EXPECT_EQ ((int) target.getProperty (TreskIds::midiMessageTreskValue), 0);   // the tree is not touched

    // Different part counts: nothing changes, one warning.
    TreskMidiMessage two, three;
    for (auto hex : { "b0 01 02", "b0 03 04" })
        two.addPart (midiFromHex (hex));
    for (auto hex : { "c0 05", "c0 06", "c0 07" })
        three.addPart (midiFromHex (hex));

    // Tried from the smaller and from the larger side. The counts are compared before a byte is
    // copied, so both messages stay whole, and the two calls account for the two warnings below.
    mergeMidiData (two, three);
    mergeMidiData (three, two);
    EXPECT_EQ (three.toString(), "c0 05 c0 06 c0 07");
    EXPECT_EQ (two.toString(), "b0 01 02 b0 03 04");

    ASSERT_TRUE (delivered (2));
    for (const auto& logged : capture->messages)
    {
        EXPECT_EQ (logged.level, TreskLog::Warn);
        EXPECT_EQ (logged.message, "mergeMidiData two incompatible midi messages passed in (number of sub messages inside)");
    }
}

TEST (TreskMidiMultiMerge, ALongerSourcePartStopsAtTheTargetPartsEnd)
{
    struct Case { const char* source; const char* target; const char* merged; };
    // The shorter of the two parts sets how many bytes are copied. A longer source is cut, five
    // bytes over three leaving f0 41 10, and after a shorter one the target's tail stays, c0 05
    // over b0 07 00 leaving the old 00.
    const Case cases[] =
    {
        { "f0 41 10 42 f7", "b0 07 00", "f0 41 10" },       // five bytes over three
        { "c0 05", "b0 07 00", "c0 05 00" },                 // two over three
        { "f0 01 02 03 04 05 06 07 08 09 0a f7", "f0 f7", "f0 01" },
        { "f0 11 12 13 14 15 16 17 18 f7", "f0 01 02 03 04 05 06 07 08 09 0a f7",   // long parts (leak check)
          "f0 11 12 13 14 15 16 17 18 f7 0a f7" },
    };

    for (const auto& c : cases)
    {
        TreskMidiMessage source, target;
        source.addPart (midiFromHex (c.source));
        target.addPart (midiFromHex (c.target));
        // A second pair of unequal length shows that the merge goes on to the next part after a
        // mismatch, and that one byte of fa fb fits.
        target.addPart (midiFromHex ("f8"));
        source.addPart (midiFromHex ("fa fb"));

        mergeMidiData (source, target);
        EXPECT_EQ (partsOf (target).joinIntoString ("|"), juce::String (c.merged) + "|fa") << c.source;
    }
}
