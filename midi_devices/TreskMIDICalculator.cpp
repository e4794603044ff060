#include "midi_devices/TreskMIDICalculator.h"

TreskMIDICalculator::TreskMIDICalculator (TreskManager& o) : owner (o)
{
    juce::ignoreUnused (owner);
}
