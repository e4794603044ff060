#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <utility>
#include <vector>

/** What scripts hold as a "MidiBufferIterator": a copy of the buffer's
    events, read in order, so it never refers to a buffer that is gone. */
class LMidiBufferIterator
{
public:
    explicit LMidiBufferIterator (const juce::MidiBuffer& buffer);

    /** The next event read is the first one at or after the position. */
    void setNextSamplePosition (int samplePosition);

    /** The next event into the message and its position; false at the end.
        No Lua value is a number by reference, so calls from scripts end in
        the binding layer's no-matching-overload error. */
    bool getNextEvent (juce::MidiMessage& result, int& samplePosition);

private:
    std::vector<std::pair<juce::MidiMessage, int>> events;
    size_t next = 0;
};
