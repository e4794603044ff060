#include "app/TreskEditor.h"

#include "app/TreskDocumentPanel.h"
#include "app/TreskProcessor.h"
#include "manager/TreskManager.h"

TreskEditor::TreskEditor (TreskProcessor& processor, TreskManager& o)
    : juce::AudioProcessorEditor (processor), owner (o)
{
    owner.setEditor (this);
    addAndMakeVisible (owner.getDocumentPanel());
}

TreskEditor::~TreskEditor()
{
    removeChildComponent (&owner.getDocumentPanel());
}

void TreskEditor::resized()
{
    owner.getDocumentPanel().setBounds (getLocalBounds());
}
