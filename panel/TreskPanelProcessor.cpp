#include "panel/TreskPanelProcessor.h"

TreskPanelProcessor::TreskPanelProcessor (TreskPanel& o) : owner (o)
{
    juce::ignoreUnused (owner);
}

TreskPanelProcessor::~TreskPanelProcessor()
{
    masterReference.clear();
}
