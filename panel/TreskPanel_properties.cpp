#include "panel/TreskPanel.h"

#include "foundation/TreskIds.h"
#include "panel/TreskPanelResourceManager.h"

void TreskPanel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree.hasType (TreskIds::modulator))
        return;

    if (property == TreskIds::panelUID)
        resourceManager->updateResourceDirectory();
}
