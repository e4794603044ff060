#include "modulators/TreskModulator.h"

#include "foundation/TreskIds.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelUndoManager.h"
#include "widgets/TreskComponent.h"

TreskModulator::TreskModulator (TreskPanel& o)
    : owner (o), modulatorTree (TreskIds::modulator)
{
}

TreskModulator::~TreskModulator()
{
    component.reset();
    masterReference.clear();
}

juce::String TreskModulator::getName() const
{
    const auto name = modulatorTree.getProperty (TreskIds::name).toString();
    return name.isEmpty() ? juce::String ("<unnamed>") : name;
}

void TreskModulator::setComponent (std::unique_ptr<TreskComponent> newComponent)
{
    component = std::move (newComponent);
}

void TreskModulator::setProperty (const juce::Identifier& name, const juce::var& value, bool isUndoable)
{
    modulatorTree.setProperty (name, value, isUndoable ? owner.getUndoManager() : nullptr);
}

const juce::var& TreskModulator::getProperty (const juce::Identifier& name) const
{
    return modulatorTree.getProperty (name);
}
