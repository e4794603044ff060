/*
 * Replaces the caption that the base constructor has already taken from the row label; presses are
 * still handled by the base class.
 */
#include "properties/TreskButtonTextPropertyComponent.h"

TreskButtonTextPropertyComponent::TreskButtonTextPropertyComponent (const juce::Value& v, const juce::String& label,
                                                                    const juce::String& caption)
    : TreskButtonPropertyComponent (v, label), buttonText (caption)
{
    getButton().setButtonText (buttonText);
}
