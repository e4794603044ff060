/*
 * Sorts raw MIDI messages into type numbers, names those types, and writes events into MIDI
 * buffers. The functions keep no state between calls. Classification and naming share one
 * numbering, so the order of the name table has to follow the type constants. The buffer functions
 * work on the caller's buffers directly: one appends in the framework's packed event layout, the
 * other copies events to a new channel or swaps the buffers.
 */
#include "modulators/TreskMidiText.h"
#include "modulators/TreskMidiBytes.h"

#include "modulators/TreskMidiMessage.h"

#include <cstring>

namespace
{
    using TreskMidiBytes::byteOf;
}

int classifyMidiMessage (const juce::MidiMessage& message)
{
    const int s = byteOf (message, 0);
    const int high = s & 0xf0;

    if (high == 0xb0)                                    return CC;
    if (s == 0xf0)                                       return SysEx;
    // A note-on with velocity 0 is a note-off by MIDI convention: 90 3c 00 fails this test and is
    // caught by the next one.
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
    // Statuses without a type of their own, such as song position (f2), end here.
    return SysEx;
}

juce::String midiMessageTypeToString (int type)
{
    static const char* const names[] =
    {
        "CC", "Aftertouch", "ChannelPressure", "NoteOn", "NoteOff", "SysEx", "Multi", "ProgramChange",
        "PitchWheel", "None", "MidiClock", "MidiContinue", "MidiStop", "MidiStart", "ActiveSense"
    };

    // The range check covers negative numbers too, so the table is never read outside its bounds.
    return juce::isPositiveAndBelow (type, (int) juce::numElementsInArray (names)) ? names[type] : "None";
}

void appendMidiEvent (juce::MidiBuffer& buffer, const juce::uint8* bytes, int size, int position)
{
    if (size <= 0)
        return;

    const int status = bytes[0];

    // These have no length fixed by the first byte, or aren't a status byte at all, so addEvent
    // works out the length or turns them away.
    if (status < 0x80 || status == 0xf0 || status == 0xf7 || status == 0xff)
    {
        buffer.addEvent (bytes, size, position);
        return;
    }

    // The framework's layout of one event: position, size, bytes.
    const int numBytes = juce::jmin (size, juce::MidiMessage::getMessageLengthFromFirstByte ((juce::uint8) status));
    // The old size is kept as an offset, because resize may move the storage; the pointer is taken
    // afterwards. A three-byte note adds 4 + 2 + 3 = 9 bytes.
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
    // No event is copied in this case; the caller finds the output's former content in the input.
    if (! rechannel)
    {
        input.swapWith (output);
        return;
    }

    for (const auto metadata : input)
    {
        auto copy = metadata.getMessage();

        // Statuses from 0xf0 up have no channel, and their low half is part of the type, so they
        // are copied unchanged.
        if (copy.getRawDataSize() > 0 && copy.getRawData()[0] < 0xf0)
        {
            juce::MemoryBlock bytes (copy.getRawData(), (size_t) copy.getRawDataSize());
            // Keeps the type and replaces the channel: status 0x95 moved to channel 3 becomes 0x90
            // | 2 = 0x92.
            bytes[0] = (char) ((copy.getRawData()[0] & 0xf0) | ((channel - 1) & 0x0f));
            assignMidi (copy, juce::MidiMessage (bytes.getData(), (int) bytes.getSize(), copy.getTimeStamp()));
        }

        output.addEvent (copy, 1);
    }
}
