#include "panel/TreskPanelResourceManager.h"

#include "foundation/TreskIds.h"

TreskPanelResourceManager::TreskPanelResourceManager (TreskPanel& o)
    : owner (o), resourcesTree (TreskIds::panelResources)
{
    juce::ignoreUnused (owner);
}
