#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The form in which one message of a multi-part MIDI message is composed:
    its type, how its number and value are mapped, a number, a value and a
    SysEx formula. Shown as a plain component inside its owner's dialog
    window; it keeps its choices from one showing to the next. Message
    thread only. */
class MultiMidiAlert : public juce::AlertWindow
{
public:
    MultiMidiAlert();
    ~MultiMidiAlert() override;

    /** The list entry for the form's state: type, number mapping, value
        mapping, number, value and formula, joined with ",". */
    juce::String getMultiMessageString() const;

    /** The message types the form offers, in its order. */
    static const juce::StringArray& getMessageTypes();

    juce::Slider& getNumberSlider() noexcept { return numberSlider; }
    juce::Slider& getValueSlider() noexcept { return valueSlider; }

    /** What "OK" does: ends the modal state of the window the form sits in
        with 1, unless the formula holds a character that separates entries
        or fields of the list; then a warning is shown and the form stays. */
    void okPressed();

private:
    juce::Slider valueSlider { "Controller Value" };
    juce::Slider numberSlider { "Controller Number" };

    JUCE_DECLARE_NON_COPYABLE (MultiMidiAlert)
};
