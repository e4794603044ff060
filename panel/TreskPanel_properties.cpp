#include "panel/TreskPanel.h"

#include "foundation/TreskIds.h"
#include "panel/TreskPanelResourceManager.h"

void TreskPanel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree.hasType (TreskIds::modulator))
        return;

    if (property == TreskIds::panelUID)
        resourceManager->updateResourceDirectory();
    else if (property == TreskIds::panelGlobalVariables && tree == panelTree && ! writingGlobalsText)
        installGlobalVariables (tree.getProperty (property).toString());
}
