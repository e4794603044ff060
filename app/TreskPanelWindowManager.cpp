#include "app/TreskPanelWindowManager.h"

#include "foundation/TreskIds.h"
#include "foundation/TreskUtilities.h"

TreskPanelWindowManager::TreskPanelWindowManager (TreskPanel& o)
    : owner (o), managerTree (TreskIds::uiWindowManager)
{
    juce::ignoreUnused (owner);
}

void TreskPanelWindowManager::restoreState (const juce::ValueTree& savedState)
{
    if (! savedState.isValid())
        return;

    restoreProperties (savedState, managerTree);

    for (const auto& child : savedState)
        managerTree.appendChild (child.createCopy(), nullptr);
}

juce::Component* TreskPanelWindowManager::getWindow (int windowType)
{
    windowRequests.add (windowType);
    return nullptr;
}
