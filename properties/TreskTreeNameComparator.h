#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Orders trees by their `name` property, by character code (upper case
    before lower case); a missing name counts as empty text. */
class TreskTreeNameComparator
{
public:
    static int compareElements (const juce::ValueTree& first, const juce::ValueTree& second);
};
