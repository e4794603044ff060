#include "modulators/TreskPanelMIDISnapshot.h"

TreskPanelMIDISnapshot::TreskPanelMIDISnapshot (TreskPanel& o) : owner (o)
{
    juce::ignoreUnused (owner);
}
