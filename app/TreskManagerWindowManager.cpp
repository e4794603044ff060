#include "app/TreskManagerWindowManager.h"

#include "foundation/TreskIds.h"
#include "foundation/TreskUtilities.h"

TreskManagerWindowManager::TreskManagerWindowManager()
    : managerTree (TreskIds::uiWindowManager)
{
}

juce::Component* TreskManagerWindowManager::getWindow (int)
{
    return nullptr;
}

void TreskManagerWindowManager::restoreState (const juce::ValueTree& savedState)
{
    if (! savedState.isValid())
        return;

    restoreProperties (savedState, managerTree);
    managerTree.removeAllChildren (nullptr);

    for (const auto& child : savedState)
        managerTree.appendChild (child.createCopy(), nullptr);
}
