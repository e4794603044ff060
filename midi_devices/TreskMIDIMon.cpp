#include "midi_devices/TreskMIDIMon.h"

TreskMIDIMon::TreskMIDIMon (TreskManager& o) : owner (o)
{
    juce::ignoreUnused (owner);
}
