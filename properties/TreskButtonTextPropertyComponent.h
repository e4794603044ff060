#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "properties/TreskPropertyChild.h"

/** An action button with a caption of its own: a press sets the property
    to true. */
class TreskButtonTextPropertyComponent : public juce::Component,
                                         public juce::Button::Listener,
                                         public TreskPropertyChild
{
public:
    TreskButtonTextPropertyComponent (const juce::Value& value, const juce::String& labelText,
                                      const juce::String& buttonText);
    ~TreskButtonTextPropertyComponent() override;

    void resized() override;
    void refresh() override {}
    void buttonClicked (juce::Button* clicked) override;

    juce::TextButton& getButton() noexcept { return button; }

private:
    juce::Value value;
    const juce::String labelText;
    juce::TextButton button;
    const juce::String buttonText;

    JUCE_DECLARE_NON_COPYABLE (TreskButtonTextPropertyComponent)
};
