#pragma once

#include "properties/TreskButtonPropertyComponent.h"

/** An action button with a caption of its own: a press sets the property
    to true. */
class TreskButtonTextPropertyComponent : public TreskButtonPropertyComponent
{
public:
    TreskButtonTextPropertyComponent (const juce::Value& value, const juce::String& labelText,
                                      const juce::String& buttonText);

private:
    const juce::String buttonText;

    JUCE_DECLARE_NON_COPYABLE (TreskButtonTextPropertyComponent)
};
