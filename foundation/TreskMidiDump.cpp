/*
 * Turns raw MIDI messages into readable text. Both public functions work on the raw bytes and read
 * them through one bounds-checked helper, so the missing bytes of a truncated message count as 0.
 * The line is built by appending the requested fields in a fixed order: time, size, type name,
 * channel, number, value, raw bytes. Channel, number and value show dashes where a message has
 * none, which keeps the columns aligned.
 */
#include "foundation/TreskMidiDump.h"

#include <cstdio>

namespace
{
    /** The byte at the index, or 0 outside the message. */
    int byteOf (const juce::MidiMessage& m, int index) noexcept
    {
        return index >= 0 && index < m.getRawDataSize() ? (int) m.getRawData()[index] : 0;
    }

    // The pattern must consume exactly one int; the result is cut at 63 characters.
    juce::String format (const char* pattern, int value)
    {
        char text[64];
        std::snprintf (text, sizeof (text), pattern, value);
        return text;
    }
}

// The first match wins, so special cases stand before general ones: B0 7B 00 is caught as all
// notes off before the controller test could take it, while B0 07 64 falls through to that test.
// An empty message has status 0 and ends as unknown.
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
    // A note on with velocity 0 counts as a note off: 90 3C 00 matches here, 90 3C 40 on the next
    // test.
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
    // With status 0 an empty message would pass the test below 0xf0 and print channel 1.
    const int s = size > 0 ? byteOf (message, 0) : 0xf0;   // no bytes: no channel, number or value
    const int high = s & 0xf0;
    juce::String line;

    if (showTime)
    {
        char text[64];

        // The given time loses its fraction and is padded to six digits: 1234.9 becomes 001234.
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
        // -1 marks "no value", so a real 0 is still printed. The pitch wheel carries its low 7
        // bits first: E0 00 40 gives 0 + 128 * 64 = 8192.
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
