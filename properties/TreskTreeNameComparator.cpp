#include "properties/TreskTreeNameComparator.h"

#include "foundation/TreskIds.h"

int TreskTreeNameComparator::compareElements (const juce::ValueTree& first, const juce::ValueTree& second)
{
    // String::compare goes by code point; the sort needs only the sign.
    return first.getProperty (TreskIds::name).toString().compare (second.getProperty (TreskIds::name).toString());
}
