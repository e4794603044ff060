/*
 * Binds one juce::Value to a toggle button and acts as that button's listener. The two state texts
 * are held as separate strings, so either can be read whatever the toggle shows.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "properties/TreskPropertyChild.h"

/** A switch: a tick box whose text is the description's text for true or for
    false ("true text/false text"). */
class TreskBooleanPropertyComponent : public juce::Component,
                                      public juce::Button::Listener,
                                      public TreskPropertyChild
{
public:
    TreskBooleanPropertyComponent (const juce::Value& value, const juce::String& defaultsText);
    ~TreskBooleanPropertyComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void refresh() override;
    void buttonClicked (juce::Button* clicked) override;

    /* The toggle is a plain member, so this reference must not outlive the component. */
    juce::ToggleButton& getToggle() noexcept { return toggle; }
    const juce::String& getTextForTrue() const noexcept { return textForTrue; }
    const juce::String& getTextForFalse() const noexcept { return textForFalse; }

private:
    /* A juce::Value built from another shares its source: what is written through one is seen
       through the other. */
    juce::Value value;
    juce::ToggleButton toggle;
    juce::String textForTrue, textForFalse;
    const juce::String defaultsText;

    JUCE_DECLARE_NON_COPYABLE (TreskBooleanPropertyComponent)
};
