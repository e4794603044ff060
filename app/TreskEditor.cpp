#include "app/TreskEditor.h"

#include "app/TreskDocumentPanel.h"
#include "app/TreskProcessor.h"
#include "manager/TreskManager.h"

TreskEditor::TreskEditor (TreskProcessor& processor, TreskManager& o)
    : juce::AudioProcessorEditor (processor), owner (o)
{
    owner.setEditor (this);
    documentPanel = &owner.getDocumentPanel();
    addAndMakeVisible (documentPanel);
    resized();
}

TreskEditor::~TreskEditor()
{
    // The manager owns the document panel.
    if (documentPanel != nullptr)
        removeChildComponent (documentPanel);
}

void TreskEditor::resized()
{
    if (documentPanel != nullptr)
        documentPanel->setBounds (getLocalBounds());
}
