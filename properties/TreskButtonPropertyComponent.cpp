/*
 * Turns a press of one button, which fills the whole row, into a write of true to the bound value.
 */
#include "properties/TreskButtonPropertyComponent.h"

TreskButtonPropertyComponent::TreskButtonPropertyComponent (const juce::Value& v, const juce::String& label)
    : value (v), labelText (label)
{
    button.setButtonText (labelText);
    addAndMakeVisible (button);
    button.addListener (this);
}

TreskButtonPropertyComponent::~TreskButtonPropertyComponent()
{
    button.removeListener (this);
}

void TreskButtonPropertyComponent::resized()
{
    button.setBounds (getLocalBounds());
}

void TreskButtonPropertyComponent::buttonClicked (juce::Button*)
{
    // Nothing here sets the value back to false afterwards.
    value = true;
}
