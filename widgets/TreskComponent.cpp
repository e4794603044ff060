#include "widgets/TreskComponent.h"

#include "foundation/TreskIds.h"
#include "foundation/TreskUtilities.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelUndoManager.h"

TreskComponent::TreskComponent (TreskModulator& o, const juce::Identifier& uiType)
    : owner (o), componentTree (TreskIds::component)
{
    componentTree.setProperty (TreskIds::uiType, uiType.toString(), nullptr);
    owner.getObjectTree().appendChild (componentTree, nullptr);
}

TreskComponent::~TreskComponent()
{
    masterReference.clear();
}

void TreskComponent::setComponentValue (double newValue, bool)
{
    value = newValue;
}

void TreskComponent::restoreState (const juce::ValueTree& savedState)
{
    restoreProperties (savedState, componentTree);
}

void TreskComponent::setProperty (const juce::Identifier& name, const juce::var& v, bool isUndoable)
{
    componentTree.setProperty (name, v, isUndoable ? owner.getOwnerPanel().getUndoManager() : nullptr);
}

const juce::var& TreskComponent::getProperty (const juce::Identifier& name) const
{
    return componentTree.getProperty (name);
}
