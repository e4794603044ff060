#include "properties/TreskButtonTextPropertyComponent.h"

TreskButtonTextPropertyComponent::TreskButtonTextPropertyComponent (const juce::Value& v, const juce::String& label,
                                                                    const juce::String& caption)
    : value (v), labelText (label), buttonText (caption)
{
    button.setButtonText (buttonText);
    addAndMakeVisible (button);
    button.addListener (this);
}

TreskButtonTextPropertyComponent::~TreskButtonTextPropertyComponent()
{
    button.removeListener (this);
}

void TreskButtonTextPropertyComponent::resized()
{
    button.setBounds (getLocalBounds());
}

void TreskButtonTextPropertyComponent::buttonClicked (juce::Button*)
{
    value = true;
}
