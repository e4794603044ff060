#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** Byte access shared by the MIDI message classes. */
namespace TreskMidiBytes
{
    /** The byte at the index, or 0 outside the message. */
    inline int byteOf (const juce::MidiMessage& m, int index) noexcept
    {
        return index >= 0 && index < m.getRawDataSize() ? (int) m.getRawData()[index] : 0;
    }

    /** A message holding the bytes; no bytes give an empty message. */
    inline juce::MidiMessage midiOf (const std::vector<juce::uint8>& bytes, double timeStamp = 0.0)
    {
        static const juce::uint8 none = 0;
        return bytes.empty() ? juce::MidiMessage (&none, 0, timeStamp)
                             : juce::MidiMessage (bytes.data(), (int) bytes.size(), timeStamp);
    }
}
