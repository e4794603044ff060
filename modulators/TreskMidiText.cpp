#include "modulators/TreskMidiText.h"
#include "modulators/TreskMidiBytes.h"

#include "modulators/TreskMidiMessage.h"

#include <cstring>

namespace
{
    using TreskMidiBytes::byteOf;

    juce::String format (const char* pattern, int value)
    {
        char text[64];
        std::snprintf (text, sizeof (text), pattern, value);
        return text;
    }
}

int classifyMidiMessage (const juce::MidiMessage& message)
{
    const int s = byteOf (message, 0);
    const int high = s & 0xf0;

    if (high == 0xb0)                                    return CC;
    if (s == 0xf0)                                       return SysEx;
    if (high == 0x90 && byteOf (message, 2) > 0)         return NoteOn;
    if (high == 0x80 || high == 0x90)                    return NoteOff;
    if (high == 0xa0)                                    return Aftertouch;
    if (high == 0xd0)                                    return ChannelPressure;
    if (high == 0xc0)                                    return ProgramChange;
    if (high == 0xe0)                                    return PitchWheel;
    if (s == 0xf8)                                       return MidiClock;
    if (s == 0xfb)                                       return MidiClockContinue;
    if (s == 0xfa)                                       return MidiClockStart;
    if (s == 0xfc)                                       return MidiClockStop;
    if (s == 0xfe)                                       return ActiveSense;
    return SysEx;
}

juce::String midiMessageTypeToString (int type)
{
    static const char* const names[] =
    {
        "CC", "Aftertouch", "ChannelPressure", "NoteOn", "NoteOff", "SysEx", "Multi", "ProgramChange",
        "PitchWheel", "None", "MidiClock", "MidiContinue", "MidiStop", "MidiStart", "ActiveSense"
    };

    return juce::isPositiveAndBelow (type, (int) juce::numElementsInArray (names)) ? names[type] : "None";
}

juce::String getMidiMessageTypeName (const juce::MidiMessage& message)
{
    const int size = message.getRawDataSize();
    const int s = byteOf (message, 0);
    const int high = s & 0xf0;

    if (s == 0xfe)                                return " [Active Sense]";
    if (high == 0xa0)                             return " [Aftertouch]";
    if (high == 0xb0 && byteOf (message, 1) == 123) return " [All notes off]";
    if (high == 0xb0 && byteOf (message, 1) == 120) return " [All sound off]";
    if (high == 0xd0)                             return " [Channel pressure]";
    if (high == 0xb0)                             return " [Controller]";
    if (s == 0xf0 && byteOf (message, 1) == 0x7f && size >= 10 && byteOf (message, 3) == 1 && byteOf (message, 4) == 1)
        return " [Full frame]";
    if (s == 0xff)                                return " [Meta event]";
    if (s == 0xf8)                                return " [MIDI Clock]";
    if (s == 0xfb)                                return " [MIDI Continue]";
    if (s == 0xfa)                                return " [MIDI Start]";
    if (s == 0xfc)                                return " [MIDI Stop]";
    if (high == 0x80 || (high == 0x90 && byteOf (message, 2) == 0)) return " [Note off]";
    if (high == 0x90)                             return " [Note on]";
    if (high == 0xe0)                             return " [Pitch wheel]";
    if (high == 0xc0)                             return " [Program change]";
    if (s == 0xf1)                                return " [Quarter frame]";
    if (s == 0xf0)                                return " [System exclusive]";
    return " [Yet unknown]";
}

juce::String dumpMidiMessage (const juce::MidiMessage& message, double time,
                              bool showTypeName, bool showChannel, bool showNumber, bool showValue,
                              bool showTime, bool showRaw, bool rawInDecimal, bool showSize)
{
    const int size = message.getRawDataSize();
    const int s = size > 0 ? byteOf (message, 0) : 0xf0;   // no bytes: no channel, number or value
    const int high = s & 0xf0;
    juce::String line;

    if (showTime)
    {
        char text[64];

        if (time >= 0.0)
            std::snprintf (text, sizeof (text), " Time(%.6d)", (int) time);
        else
            std::snprintf (text, sizeof (text), " Time(%.6f)", message.getTimeStamp());

        line << text;
    }

    if (showSize)
        line << format (" Size:[%6d]", size);

    if (showTypeName)
        line << getMidiMessageTypeName (message);

    if (showChannel)
        line << (s < 0xf0 ? format (" Ch:[%2d]", (s & 0x0f) + 1) : juce::String (" Ch:[--]"));

    if (showNumber)
    {
        const bool hasNumber = high == 0xa0 || high == 0xb0 || high == 0x80 || high == 0x90 || high == 0xc0;
        line << (hasNumber ? format (" No:[%4d]", byteOf (message, 1)) : juce::String (" No:[----]"));
    }

    if (showValue)
    {
        int value = -1;

        if (high == 0xa0 || high == 0xb0 || high == 0x80 || high == 0x90) value = byteOf (message, 2);
        else if (high == 0xe0)                                            value = byteOf (message, 1) + 128 * byteOf (message, 2);
        else if (high == 0xd0)                                            value = byteOf (message, 1);

        line << (value >= 0 ? format (" Val:[%4d]", value) : juce::String (" Val:[----]"));
    }

    if (showRaw)
    {
        juce::StringArray bytes;

        for (int i = 0; i < size; ++i)
            bytes.add (rawInDecimal ? format ("%.3d", byteOf (message, i))
                                    : juce::String::toHexString (byteOf (message, i)).paddedLeft ('0', 2));

        line << " RAW:[" << bytes.joinIntoString (" ") << "]";
    }

    return line;
}

void appendMidiEvent (juce::MidiBuffer& buffer, const juce::uint8* bytes, int size, int position)
{
    if (size <= 0)
        return;

    const int status = bytes[0];

    if (status < 0x80 || status == 0xf0 || status == 0xf7 || status == 0xff)
    {
        buffer.addEvent (bytes, size, position);
        return;
    }

    // The framework's layout of one event: position, size, bytes.
    const int numBytes = juce::jmin (size, juce::MidiMessage::getMessageLengthFromFirstByte ((juce::uint8) status));
    const int offset = buffer.data.size();
    buffer.data.resize (offset + (int) (sizeof (juce::int32) + sizeof (juce::uint16)) + numBytes);

    auto* d = buffer.data.begin() + offset;
    juce::writeUnaligned<juce::int32> (d, position);
    d += sizeof (juce::int32);
    juce::writeUnaligned<juce::uint16> (d, (juce::uint16) numBytes);
    d += sizeof (juce::uint16);
    std::memcpy (d, bytes, (size_t) numBytes);
}

void rechannelMidiBuffer (juce::MidiBuffer& input, juce::MidiBuffer& output, int channel, bool rechannel)
{
    if (! rechannel)
    {
        input.swapWith (output);
        return;
    }

    for (const auto metadata : input)
    {
        auto copy = metadata.getMessage();

        if (copy.getRawDataSize() > 0 && copy.getRawData()[0] < 0xf0)
        {
            juce::MemoryBlock bytes (copy.getRawData(), (size_t) copy.getRawDataSize());
            bytes[0] = (char) ((copy.getRawData()[0] & 0xf0) | ((channel - 1) & 0x0f));
            assignMidi (copy, juce::MidiMessage (bytes.getData(), (int) bytes.getSize(), copy.getTimeStamp()));
        }

        output.addEvent (copy, 1);
    }
}
