/*
 * Copies a buffer's events into a list, then hands them out in order through a cursor.
 */
#include "lua_api/LMidiBufferIterator.h"

LMidiBufferIterator::LMidiBufferIterator (const juce::MidiBuffer& buffer)
{
    for (const auto event : buffer)
        events.emplace_back (event.getMessage(), event.samplePosition);
}

void LMidiBufferIterator::setNextSamplePosition (int samplePosition)
{
    // The search restarts at the front, so a script can seek backwards too.
    next = 0;

    while (next < events.size() && events[next].second < samplePosition)
        ++next;
}

bool LMidiBufferIterator::getNextEvent (juce::MidiMessage& result, int& samplePosition)
{
    if (next >= events.size())
        return false;

    result = events[next].first;
    samplePosition = events[next].second;
    ++next;
    return true;
}
