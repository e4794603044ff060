#include "properties/TreskColourPropertyComponent.h"

TreskColourPropertyComponent::TreskColourPropertyComponent (const juce::Value& v)
    : value (v)
{
    addAndMakeVisible (editor);
    editor.addChangeListener (this);
}

TreskColourPropertyComponent::~TreskColourPropertyComponent()
{
    editor.removeChangeListener (this);
}

juce::String TreskColourPropertyComponent::textFromColour (juce::Colour colour)
{
    return colour.toString();
}

void TreskColourPropertyComponent::resized()
{
    editor.setBounds (getLocalBounds());
}

void TreskColourPropertyComponent::refresh()
{
    editor.setColour (TreskColourEditorComponent::colourFromText (value.toString()), false);
}

void TreskColourPropertyComponent::commitPendingEdit()
{
    editor.dispatchPendingMessages();
}

void TreskColourPropertyComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    value = textFromColour (editor.getColour());
}
