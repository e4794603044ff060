/*
 * Turns a text formula into one token and one byte per item, then writes values, channels and
 * checksums into messages laid out that way. Token i describes byte i, so the functions that write
 * into a message leave it alone when its size differs from the token count. setSysExValue() fills
 * the single bytes first, then the program and bank bytes, and computes checksums last because
 * they depend on the bytes before them. Edits are made on a copy of the bytes, which replaces the
 * message under its old time stamp.
 */
#include "modulators/TreskSysexProcessor.h"
#include "modulators/TreskMidiBytes.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "foundation/TreskText.h"
#include "modulators/TreskMidiMessage.h"
#include "modulators/TreskMidiMessageOwner.h"

namespace
{
    const char* const itemSeparators = " :;";

    std::vector<juce::uint8> bytesOf (const juce::MidiMessage& m)
    {
        const auto* data = m.getRawData();
        return std::vector<juce::uint8> (data, data + m.getRawDataSize());
    }

    using TreskMidiBytes::midiOf;

    // The C library's reading of a decimal number: leading blanks, a sign,
    // then digits up to the first other character; none give 0.
    int decimalAfterFirst (const juce::String& item)
    {
        // Skips the item's letter, so "z5" gives 5 and "k" alone gives 0. An empty item must
        // return here, since the pointer has already moved past its terminator.
        auto p = item.getCharPointer();
        if (p.getAndAdvance() == 0)
            return 0;

        const long n = std::strtol (p.getAddress(), nullptr, 10);
        // The limit lets the result fit an int and leaves room for the offset that
        // sysexFormulaToTokens() adds.
        return (int) juce::jlimit<long> (-(1L << 24), 1L << 24, n);
    }

    int channelNibble (int channel) noexcept
    {
        // Channels 1 to 16 become 0 to 15; anything outside is pulled to the nearer end.
        return juce::jlimit (0, 15, channel - 1);
    }

    // Bits of the value for r1..r4; a negative result gives 7F.
    int valueNibble (int kind, int value)
    {
        const double v = (double) value;
        const double q = (double) (value / 16);   // truncated toward zero
        double r = 0.0;

        // For 1234 hex, r1 to r4 give 1, 2, 3 and 4. The divisions for r1 and r2 leave fractions,
        // which the cast to int drops.
        switch (kind)
        {
            case ValueNibble4: r = std::fmod (v, 16.0); break;
            case ValueNibble3: r = std::fmod (q, 16.0); break;
            case ValueNibble2: r = std::fmod (q / 16.0, 16.0); break;
            case ValueNibble1: r = std::fmod (q / 256.0, 16.0); break;
            default: break;
        }

        const int nibble = (int) r;
        return nibble < 0 ? 0x7f : nibble;
    }

    bool isChecksum (int kind) noexcept
    {
        return kind == TwosComplementChecksum || kind == OnesComplementChecksum || kind == SummingChecksum
            || kind == XorChecksum || kind == XorByteChecksum;
    }
}

//==============================================================================
int TreskSysexProcessor::tokenTypeFromText (const juce::String& text)
{
    const auto item = TreskText::valid (text);
    auto p = item.getCharPointer();
    const auto first = p.getAndAdvance();
    // The test for 0 comes first because p already lies beyond the end when the item is empty.
    const auto secondIsDigit = first != 0 && juce::CharacterFunctions::isDigit (*p);

    // The order of these tests decides: "ky" is a ChannelNibble although k also marks a global
    // variable, while "yy" is let through to the table. Case matters too, as "LS" and "ls" are
    // different kinds, and O or X needs a digit after it.
    if (item == "xx")                                     return ByteValue;
    if (item.endsWithChar ('y') && first != 'y')          return ChannelNibble;
    if (first == 'z')                                     return TwosComplementChecksum;
    if (first == 'O' && secondIsDigit)                    return OnesComplementChecksum;
    if (first == 'w')                                     return SummingChecksum;
    if (first == 'X' && secondIsDigit)                    return XorChecksum;
    if (first == 'u')                                     return LUA;
    if (first == 'v')                                     return Formula;

    static const std::pair<const char*, int> exact[] =
    {
        { "yy", ChannelByte }, { "LS", LSB7bitValue }, { "MS", MSB7bitValue }, { "ii", IgnoreOnInput },
        { "ls", LSB4bitValue }, { "ms", MSB4bitValue }, { "r1", ValueNibble1 }, { "r2", ValueNibble2 },
        { "r3", ValueNibble3 }, { "r4", ValueNibble4 }, { "tp", ProgramNumber }, { "tb", BankNumber },
        { "tc", XorByteChecksum },
    };

    for (const auto& e : exact)
        if (item == e.first)
            return e.second;

    if (first == 'k' || first == 'p' || first == 'n' || first == 'o')
        return GlobalVariable;

    // Whatever matched nothing above ends up here, plain hex pairs such as "F0" included.
    return StaticByte;
}

juce::Array<TreskSysexToken> TreskSysexProcessor::sysexFormulaToTokens (const juce::String& formula)
{
    juce::StringArray items;
    items.addTokens (TreskText::valid (formula), itemSeparators, "\"'");

    juce::Array<TreskSysexToken> tokens;

    // Empty items are not skipped, so the index stored in a token remains the item's position in
    // the formula.
    for (int i = 0; i < items.size(); ++i)
    {
        const auto& item = items[i];
        const auto first = item.getCharPointer()[0];
        TreskSysexToken token (i, (char) first, tokenTypeFromText (item));

        switch (token.type)
        {
            case ChannelNibble:
                // The leading hex digit is the upper half of the byte, so "4y" stores 4. A
                // character that is no hex digit gives -1, raised to 0.
                token.argument = juce::jmax (0, juce::CharacterFunctions::getHexDigitValue (first));
                break;
            case GlobalVariable:
            {
                // Each letter starts 16 places after the one before: k3, o3, p3 and n3 become 3,
                // 19, 35 and 51. The number is not held to its block, so k20 and o4 name the same
                // variable; setTokenByte() checks the index against the list.
                static const std::pair<juce::juce_wchar, int> offsets[] = { { 'k', 0 }, { 'o', 16 }, { 'p', 32 }, { 'n', 48 } };
                int offset = 0;
                for (const auto& o : offsets)
                    if (first == o.first)
                        offset = o.second;
                token.argument = decimalAfterFirst (item) + offset;
                break;
            }
            case TwosComplementChecksum:
            case OnesComplementChecksum:
            case SummingChecksum:
            case XorChecksum:
                // For these kinds the number is how many bytes before the checksum it covers.
                token.argument = decimalAfterFirst (item);
                break;
            default:
                break;
        }

        tokens.add (token);
    }

    return tokens;
}

juce::uint8 TreskSysexProcessor::itemByte (const juce::String& item)
{
    // Characters that are not hex digits are skipped, so "xx" gives 0 and "k1" gives 1. Results
    // above 255 become FF, as with "1F0".
    const int n = item.getHexValue32();
    return n > 255 ? (juce::uint8) 0xff : (juce::uint8) (n & 0xff);
}

TreskMidiMessagePart TreskSysexProcessor::sysexFormulaToParts (const juce::String& text)
{
    const auto formula = TreskText::valid (text);
    juce::StringArray items;
    items.addTokens (formula, itemSeparators, "\"");

    std::vector<juce::uint8> bytes;
    bytes.reserve ((size_t) items.size());

    // Items that are not static get a byte as well, which holds their place until setTokenByte()
    // writes the real one. Kinds it passes over, such as scripts, keep this byte.
    for (const auto& item : items)
        bytes.push_back (itemByte (item));

    return TreskMidiMessagePart (ByteValue, ByteValue, -1, -1, midiOf (bytes, 0.0), sysexFormulaToTokens (formula));
}

//==============================================================================
void TreskSysexProcessor::setSysExValue (const juce::Array<TreskSysexToken>& tokens, juce::MidiMessage& message,
                                         int value, int channel)
{
    if (message.getRawDataSize() != tokens.size())
        return;

    auto bytes = bytesOf (message);

    for (int i = 0; i < tokens.size(); ++i)
        setTokenByte (tokens.getUnchecked (i), bytes[(size_t) i], value, channel);

    // The bytes must be back in the message before the next two calls, since each reads the
    // message afresh.
    assignMidi (message, midiOf (bytes, message.getTimeStamp()));
    applyProgramTokens (tokens, message);
    applyChecksums (tokens, message);
}

void TreskSysexProcessor::setTokenByte (TreskSysexToken token, juce::uint8& byte, int value, int channel)
{
    switch (token.type)
    {
        case ByteValue:     byte = (juce::uint8) (value & 0xff); break;
        case ChannelByte:   byte = (juce::uint8) channelNibble (channel); break;
        // Only three bits of the upper digit are used, which keeps the byte below 80 hex as sysex
        // data requires. "4y" on channel 3 gives 42 hex.
        case ChannelNibble: byte = (juce::uint8) (((token.argument & 7) << 4) | channelNibble (channel)); break;
        // The 7-bit pair splits 1000 into 104 here and 7 in the next case, as 7 * 128 + 104 =
        // 1000.
        case LSB7bitValue:  byte = (juce::uint8) (value & 0x7f); break;
        case MSB7bitValue:  byte = (juce::uint8) ((value >> 7) & 0x7f); break;
        case LSB4bitValue:  byte = (juce::uint8) (value & 0x0f); break;
        case MSB4bitValue:  byte = (juce::uint8) ((value >> 4) & 0x0f); break;
        case ProgramNumber: byte = 0x03; break;
        case BankNumber:    byte = 0x04; break;

        case ValueNibble1:
        case ValueNibble2:
        case ValueNibble3:
        case ValueNibble4:
            byte = (juce::uint8) valueNibble (token.type, value);
            break;

        case GlobalVariable:
        {
            auto& list = getGlobalVariables();
            int variable = 0;

            {
                // The size check and the read share one lock, so the list cannot shrink between
                // them.
                const juce::ScopedLock sl (list.getLock());
                if (juce::isPositiveAndBelow (token.argument, list.size()))
                    variable = list.getUnchecked (token.argument);
            }

            // A negative variable leaves the byte as it was, whereas an index outside the list
            // writes 0. Larger values keep their low eight bits: 300 gives 2C hex.
            if (variable >= 0)
                byte = (juce::uint8) (variable & 0xff);
            break;
        }

        default:   // checksums come later; ignored, script and static items keep their byte
            break;
    }
}

// Does nothing, as setTokenByte() has already written the program and bank bytes when
// setSysExValue() gets here.
void TreskSysexProcessor::applyProgramTokens (const juce::Array<TreskSysexToken>&, juce::MidiMessage&)
{
}

void TreskSysexProcessor::applyChecksums (const juce::Array<TreskSysexToken>& tokens, juce::MidiMessage& message)
{
    if (message.getRawDataSize() != tokens.size())
        return;

    auto bytes = bytesOf (message);
    const int length = (int) bytes.size();
    bool changed = false;

    // Goes from left to right on the same bytes, so a checksum whose range includes an earlier one
    // covers that one's finished result.
    for (int p = 0; p < length; ++p)
    {
        const auto& token = tokens.getReference (p);

        if (! isChecksum (token.type))
            continue;

        if (token.type == XorByteChecksum)
        {
            // This kind ignores its argument and covers everything from the second byte up to
            // itself. It needs at least one byte to cover and one after it, otherwise the byte
            // stays. In F0 41 10 tc F7 it becomes 41 xor 10 = 51 hex.
            if (p > 1 && p < length - 1)
            {
                int x = 0;
                for (int i = 1; i < p; ++i)
                    x ^= bytes[(size_t) i];
                bytes[(size_t) p] = (juce::uint8) x;
                changed = true;
            }
            continue;
        }

        // The N bytes right before the checksum, never before the message's start.
        const int first = juce::jmax (0, p - token.argument);
        int sum = 0, x = 0;

        // With a count of 0 or less nothing is covered and both totals stay 0, which gives 7F for
        // the ones' complement and 0 for the others.
        for (int i = first; i < p; ++i)
        {
            sum = (sum + bytes[(size_t) i]) & 0xff;
            x ^= bytes[(size_t) i];
        }

        int result = 0;

        // The mask keeps each result a 7-bit data byte. For 41 11 41 hex the sum is 93, so the
        // results in case order are 6D, 6C, 13 and 11.
        switch (token.type)
        {
            case TwosComplementChecksum: result = (256 - sum) & 0x7f; break;
            case OnesComplementChecksum: result = (~sum) & 0x7f; break;
            case SummingChecksum:        result = sum & 0x7f; break;
            case XorChecksum:            result = x & 0x7f; break;
            default: break;
        }

        bytes[(size_t) p] = (juce::uint8) result;
        changed = true;
    }

    if (changed)
        assignMidi (message, midiOf (bytes, message.getTimeStamp()));
}

// Callers get the list itself, so they must hold its lock across a size check and the read that
// relies on it.
juce::Array<int, juce::CriticalSection>& TreskSysexProcessor::getGlobalVariables()
{
    return variables;
}

double TreskSysexProcessor::getSysExValue (const juce::Array<TreskSysexToken>& tokens, const TreskMidiMessagePart& part)
{
    double v = 0.0;

    for (int i = 0; i < tokens.size(); ++i)
    {
        const int kind = tokens.getReference (i).type;

        // Adds up the share of each value token and passes over the rest. The range test relies on
        // the order of the token kinds, so a kind inserted between those two would be counted as
        // well.
        if (kind == ByteValue || (kind >= LSB7bitValue && kind <= MSB4bitValue))
            v += getTokenValue (part.byteAt (i), kind);
    }

    return v;
}

//==============================================================================
void TreskSysexProcessorOwned::applyProgramTokens (const juce::Array<TreskSysexToken>& tokens, juce::MidiMessage& message)
{
    if (message.getRawDataSize() != tokens.size())
        return;

    auto bytes = bytesOf (message);
    bool changed = false;

    for (int i = 0; i < tokens.size(); ++i)
    {
        const int kind = tokens.getReference (i).type;

        if (kind == ProgramNumber || kind == BankNumber)
        {
            // These are the same constants that setTokenByte() writes; a change to one place has
            // to be made in the other.
            bytes[(size_t) i] = kind == ProgramNumber ? 0x03 : 0x04;
            changed = true;
        }
    }

    if (changed)
        assignMidi (message, midiOf (bytes, message.getTimeStamp()));
}

// Hands out the owner's list, so variables changed there are what a lookup through this object
// finds.
juce::Array<int, juce::CriticalSection>& TreskSysexProcessorOwned::getGlobalVariables()
{
    return owner.getGlobalVariables();
}
