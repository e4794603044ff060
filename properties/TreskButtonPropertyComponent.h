#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "properties/TreskPropertyChild.h"

/** An action button captioned with the row's label: a press sets the
    property to true, and whatever listens to it acts. */
class TreskButtonPropertyComponent : public juce::Component,
                                     public juce::Button::Listener,
                                     public TreskPropertyChild
{
public:
    TreskButtonPropertyComponent (const juce::Value& value, const juce::String& labelText);
    ~TreskButtonPropertyComponent() override;

    void resized() override;
    void refresh() override {}
    void buttonClicked (juce::Button* clicked) override;

    juce::TextButton& getButton() noexcept { return button; }

private:
    juce::Value value;
    const juce::String labelText;
    juce::TextButton button;

    JUCE_DECLARE_NON_COPYABLE (TreskButtonPropertyComponent)
};
