#include "properties/TreskPropertyValueSource.h"

#include "panel/TreskPanelUndoManager.h"

TreskPropertyValueSource::TreskPropertyValueSource (const juce::ValueTree& t, const juce::Identifier& p,
                                                    TreskPanelUndoManager* um)
    : tree (t), property (p), undoManager (um)
{
    tree.addListener (this);
}

TreskPropertyValueSource::~TreskPropertyValueSource()
{
    tree.removeListener (this);
}

juce::var TreskPropertyValueSource::getValue() const
{
    return tree[property];
}

void TreskPropertyValueSource::setValue (const juce::var& newValue)
{
    // The tree ignores a write of the same value: no empty step either.
    if (tree[property] == newValue)
        return;

    if (undoManager != nullptr && (ownSteps > 0 || ! undoManager->isGestureOpen()))
        undoManager->beginNewTransaction (property.toString());

    tree.setProperty (property, newValue, undoManager);
}

void TreskPropertyValueSource::valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& changedProperty)
{
    if (changed == tree && changedProperty == property)
        sendChangeMessage (false);
}
