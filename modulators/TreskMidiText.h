#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "foundation/TreskMidiDump.h"

/** The message type (0 to 14) of a raw message; unknown status bytes give
    SysEx. */
int classifyMidiMessage (const juce::MidiMessage& message);

/** The text name of a message type; "None" for numbers without one. */
juce::String midiMessageTypeToString (int type);

/** Adds an event to the end of the buffer as MidiBuffer::addEvent does,
    without its search for the place: the caller knows that no event in the
    buffer lies after the position. SysEx and meta events take addEvent. */
void appendMidiEvent (juce::MidiBuffer& buffer, const juce::uint8* bytes, int size, int position);

/** With the flag set, appends a copy of every input event, channel messages
    moved to the channel (1 to 16), at sample position 1 to the output; with
    it cleared, swaps the two buffers. */
void rechannelMidiBuffer (juce::MidiBuffer& input, juce::MidiBuffer& output, int channel, bool rechannel);
