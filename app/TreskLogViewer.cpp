#include "app/TreskLogViewer.h"

TreskLogViewer::TreskLogViewer (TreskManager& o) : owner (o)
{
    juce::ignoreUnused (owner);
}
