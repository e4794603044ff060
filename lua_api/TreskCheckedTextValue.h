#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A component's text as a value that a script holds (an editor's or a
    label's getTextValue). The component's own value sets the text once the
    message loop gets to it, past every check of the script's setText, and an
    editor that wraps then lays out whatever it was given; this one sets the
    text as the script's setText does, checked first, and reads it from the
    component's own value. Once the component is gone it holds what it is
    given. */
class TreskCheckedTextValue : public juce::Value::ValueSource
{
public:
    /** Checks the text (throwing the script's error) and sets it. */
    using Setter = std::function<void (juce::Component&, const juce::String&)>;

    /** A value over the component's own text value. */
    static juce::Value of (juce::Component& owner, const juce::Value& text, Setter set);

    juce::var getValue() const override;

    /** On the message thread only (the Lua error elsewhere). */
    void setValue (const juce::var& newValue) override;

private:
    TreskCheckedTextValue (juce::Component& owner, const juce::Value& text, Setter set);

    juce::Component::SafePointer<juce::Component> owner;
    juce::Value text;
    Setter set;
};
