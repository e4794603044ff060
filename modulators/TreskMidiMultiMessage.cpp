// Multi-part messages: parts built from the lines of a multi list, and the
#include "modulators/TreskMidiBytes.h"
// value read back from the bits the parts carry.

#include "modulators/TreskMidiMessage.h"

#include <cstring>
#include <vector>

#include "BuiltInResources.h"
#include "foundation/TreskLog.h"
#include "foundation/TreskText.h"

namespace
{
    using TreskMidiBytes::midiOf;

    // Passed to addTokens as quote characters: a comma or colon inside quoted text doesn't split
    // it. The quotes themselves stay in the token.
    const char* const quotes = "\"'";
}

//==============================================================================
int tokenTypeFromName (const juce::String& name)
{
    static const std::pair<const char*, int> kinds[] =
    {
        { "ByteValue", ByteValue }, { "LSB7bitValue", LSB7bitValue }, { "MSB7bitValue", MSB7bitValue },
        { "LSB4bitValue", LSB4bitValue }, { "MSB4bitValue", MSB4bitValue }, { "GlobalVariable", GlobalVariable },
        { "Formula", Formula }, { "LUA", LUA },
    };

    for (const auto& k : kinds)
        if (name == k.first)
            return k.second;

    // Names missing from the table, the empty one included, count as a plain byte, so a misspelt
    // kind in a multi list raises no error.
    return ByteValue;
}

// Forwards to the part's own rule so that the two can't drift apart. Mind the swapped argument
// order.
int valueToTokenBits (int value, int kind)
{
    return TreskMidiMessagePart::kindBits (kind, value);
}

// Puts the bits a data byte carries back at their place in the whole value. With MSB7bitValue a
// byte of 5 gives 5 << 7 = 640, with LSB7bitValue a byte of 35 stays 35, and the two together make
// 675. With MSB4bitValue a byte of 0x0a gives 0xa0.
int getTokenValue (int byte, int kind)
{
    switch (kind)
    {
        case LSB7bitValue: return byte & 0x7f;
        case MSB7bitValue: return (byte & 0x7f) << 7;
        case LSB4bitValue: return byte & 0x0f;
        case MSB4bitValue: return (byte & 0x0f) << 4;
        default:           return byte;
    }
}

// A BigInteger, so that getMultiValue() can join the parts with a bitwise or.
juce::BigInteger getTokenBits (int byte, int kind)
{
    return juce::BigInteger (getTokenValue (byte, kind));
}

// Picks the data byte that holds the value by the status byte's high half: the third byte for
// notes, controllers and key aftertouch, the second for channel pressure and program change, which
// have no third.
juce::BigInteger TreskMidiMessagePart::getValueBits() const
{
    int carried = 0;

    switch (byteAt (0) & 0xf0)
    {
        case 0xb0: case 0xa0: case 0x80: case 0x90: carried = byteAt (2); break;
        case 0xd0: case 0xc0:                       carried = byteAt (1); break;
        // Pitch wheel sends its low seven bits first: bytes e0 00 40 give 64 * 128 + 0 = 8192, the
        // centre.
        case 0xe0:                                  carried = byteAt (2) * 128 + byteAt (1); break;
        // SysEx and other statuses carry no value here; the empty number adds nothing to the or in
        // getMultiValue().
        default:                                    return {};
    }

    return getTokenBits (carried, valueKind);
}

//==============================================================================
TreskMidiMessagePart midiMessageFromMultiLine (const juce::String& line, int channel, int number, int value)
{
    juce::StringArray fields;
    fields.addTokens (TreskText::valid (line), ",", quotes);

    // A line with too few fields gives a default part instead of failing, so the list still yields
    // one part per line. A SysEx line reads a sixth field below; when that is absent, StringArray
    // hands back an empty string.
    if (fields.size() < 5)
        return {};

    const auto& typeName = fields[0];

    if (typeName == "SysEx")
        return TreskSysexProcessor::sysexFormulaToParts (fields[5]);

    // Channels count from 1, the status nibble from 0: channel 3 gives 2 and a CC status of 0xb2.
    // Numbers outside 1 to 16 go to the nearest end, so the nibble can't spill into the message
    // type.
    const int n = juce::jlimit (0, 15, channel - 1);
    // Velocity is capped where the other values are masked: 200 becomes 127 for a note, but 200 &
    // 0x7f = 72 for a CC.
    const int velocity = juce::jmin (value & 0xff, 0x7f);
    std::vector<juce::uint8> bytes;

    auto put = [&bytes] (std::initializer_list<int> values)
    {
        for (auto v : values)
            bytes.push_back ((juce::uint8) v);
    };

    // Type names not listed here end as an empty SysEx message, f0 f7.
    if      (typeName == "CC")              put ({ 0xb0 | n, number & 0x7f, value & 0x7f });
    else if (typeName == "Aftertouch")      put ({ 0xa0 | n, number & 0x7f, value & 0x7f });
    else if (typeName == "NoteOn")          put ({ 0x90 | n, number & 0x7f, velocity });
    else if (typeName == "NoteOff")         put ({ 0x80 | n, number & 0x7f, velocity });
    else if (typeName == "ChannelPressure") put ({ 0xd0 | n, value & 0x7f });
    else if (typeName == "ProgramChange")   put ({ 0xc0 | n, value & 0x7f });
    else                                    put ({ 0xf0, 0xf7 });

    // The fields go in as 2, 1, 4, 3, not in the order of the line.
    TreskMidiMessagePart part (tokenTypeFromName (fields[2]), tokenTypeFromName (fields[1]),
                               TreskText::toInt (fields[4]), TreskText::toInt (fields[3]), midiOf (bytes));
    // The bytes above were filled with plain low bits, whatever the kinds say. The setters run
    // once the part has been given its kinds and fixed numbers.
    part.setNumber (number);
    part.setValue (value);
    return part;
}

void TreskMidiMessage::buildMultiParts (const juce::String& multiList)
{
    // A list of nothing but white space leaves the existing parts as they are.
    const auto list = TreskText::valid (multiList).trimCharactersAtStart (" \t\r\n").trimCharactersAtEnd (" \t\r\n");

    if (list.isEmpty())
        return;

    // Read before the parts are cleared, so that the new parts start from the channel, value and
    // number the message had until now.
    const int channel = getChannel();
    const int value = getValue();
    const int number = getNumber();

    parts.clearQuick();

    juce::StringArray lines;
    lines.addTokens (list, ":", quotes);

    for (const auto& line : lines)
        parts.add (midiMessageFromMultiLine (line, channel, number, value));
}

// Joins the bits of the parts into one value. Parts with a fixedValue of -2 are left out. For two
// CC parts with data bytes 35 (LSB7bitValue) and 5 (MSB7bitValue) the result is 35 | 640 = 675.
int TreskMidiMessage::getMultiValue() const
{
    juce::BigInteger bits;

    for (const auto& part : parts)
        if (part.fixedValue != -2)
            bits |= part.getValueBits();

    // Fourteen bits, so the result lies between 0 and 16383.
    return (int) bits.getBitRangeAsInt (0, 14);
}

//==============================================================================
void mergeMidiData (const TreskMidiMessage& source, TreskMidiMessage& target)
{
    // Copies the source's bytes over the target's, part by part. Parts are paired by index, hence
    // the equal counts asked for below; otherwise the target stays untouched.
    const auto& from = source.getParts();
    auto& to = target.getParts();

    if (from.size() != to.size())
    {
        TreskLog::log ("mergeMidiData two incompatible midi messages passed in (number of sub messages inside)",
                       TreskLog::Warn);
        return;
    }

    for (int i = 0; i < to.size(); ++i)
    {
        const auto& sourceBytes = from.getReference (i).midiMessage;
        auto& targetBytes = to.getReference (i).midiMessage;

        // The target keeps its length: a longer source is cut, and a shorter one replaces just the
        // first bytes.
        const int size = targetBytes.getRawDataSize();
        const int count = juce::jmin (size, sourceBytes.getRawDataSize());

        // Equal bytes need no new message, so an unchanged part costs one comparison.
        if (count <= 0 || std::memcmp (targetBytes.getRawData(), sourceBytes.getRawData(), (size_t) count) == 0)
            continue;

        // Channel messages are merged on the stack: nothing is allocated for them.
        juce::uint8 small[16];
        std::vector<juce::uint8> large;
        auto* merged = small;

        if (size > (int) sizeof (small))
        {
            large.resize ((size_t) size);
            merged = large.data();
        }

        // The order matters: the target's bytes first, then the source's on top, which leaves the
        // target's tail in place when the source is shorter.
        std::memcpy (merged, targetBytes.getRawData(), (size_t) size);
        std::memcpy (merged, sourceBytes.getRawData(), (size_t) count);
        assignMidi (targetBytes, juce::MidiMessage (merged, size, targetBytes.getTimeStamp()));
    }
}

//==============================================================================
juce::String getMultiMessageTemplate (const juce::String& name)
{
    // The resource is parsed anew on each call, so callers that need a template often should keep
    // the text.
    const auto xml = juce::parseXML (juce::String::fromUTF8 (BuiltInResources::TreskMidiMultiTemplate_xml,
                                                             BuiltInResources::TreskMidiMultiTemplate_xmlSize));
    if (xml == nullptr)
        return {};

    // An entry of the right name but without a message child is passed over and the search goes
    // on.
    for (auto* entry : xml->getChildWithTagNameIterator ("template"))
        if (entry->getStringAttribute ("name") == name)
            if (auto* message = entry->getChildByName ("message"))
                return message->getAllSubText().trim();

    return {};
}
