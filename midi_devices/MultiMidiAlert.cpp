/*
 * Builds a message form from a framework alert window used as an ordinary child component, and
 * turns its controls into one comma-joined entry. The constructor adds the text and choice
 * controls under names by which the reading code finds them again, so those strings must match. OK
 * leads to okPressed, which refuses a formula that would break the entry and otherwise ends the
 * surrounding window's modal state.
 */
#include "midi_devices/MultiMidiAlert.h"

#include "foundation/TreskDialogs.h"

namespace
{
    const juce::StringArray messageTypes { "CC", "Aftertouch", "ChannelPressure", "NoteOn", "NoteOff", "SysEx",
                                           "--", "ProgramChange", "PitchWheel" };

    // The mappings as offered, and as the reader of multi-message lists names them.
    const juce::StringArray mappingTexts { "Direct", "LSB7bit", "MSB7bit", "LSB4bit", "MSB4bit" };
    // Matched to mappingTexts by position, so a mapping added or moved in one list must be added
    // or moved in the other.
    const juce::StringArray mappingNames { "ByteValue", "LSB7bitValue", "MSB7bitValue", "LSB4bitValue", "MSB4bitValue" };

    constexpr int maxFormulaLength = 16384;

    void setUpSlider (juce::Slider& slider)
    {
        slider.setSliderStyle (juce::Slider::LinearBar);
        slider.setRange (-2.0, 127.0, 1.0);
        slider.setValue (-1.0, juce::dontSendNotification);
        slider.setSize (300, 32);
    }

    juce::String mappingName (const juce::ComboBox* box)
    {
        // Item ids start at 1, and 0 means no choice. Id 3 gives index 2, "MSB7bitValue"; id 0 or
        // a missing box gives -1 and falls back to "ByteValue".
        const int index = box != nullptr ? box->getSelectedId() - 1 : -1;
        return juce::isPositiveAndBelow (index, mappingNames.size()) ? mappingNames[index] : mappingNames[0];
    }
}

MultiMidiAlert::MultiMidiAlert()
    : juce::AlertWindow ({}, "Add a new message to the multi list\n"
                             "[-1 for parent value setting, -2 for parent number setting. "
                             "For SysEx message the formula is the same as in the SysEx editor.]",
                         juce::MessageBoxIconType::QuestionIcon)
{
    // It lives inside its owner's dialog window, never as a window of its own.
    if (isOnDesktop())
        removeFromDesktop();

    addComboBox ("messageType", messageTypes, "Midi message type");
    addComboBox ("value", mappingTexts, "Value mapping");
    addComboBox ("number", mappingTexts, "Number mapping");
    addTextEditor ("sysexFormula", "F0 00 F7", "SysEx Formula", false);

    if (auto* formula = getTextEditor ("sysexFormula"))
        formula->setInputRestrictions (maxFormulaLength);

    setUpSlider (numberSlider);
    setUpSlider (valueSlider);
    // The alert window does not take ownership of custom components; the sliders remain members of
    // this form.
    addCustomComponent (&numberSlider);
    addCustomComponent (&valueSlider);

    addButton ("OK", 1);

    // The framework's button ends the modal state of the form itself, which
    // it never has inside another window.
    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "OK")
            button->onClick = [this] { okPressed(); };

    for (const auto* name : { "messageType", "value", "number" })
        if (auto* box = getComboBoxComponent (name))
            box->setSelectedId (1, juce::dontSendNotification);
}

MultiMidiAlert::~MultiMidiAlert() = default;

const juce::StringArray& MultiMidiAlert::getMessageTypes()
{
    return messageTypes;
}

juce::String MultiMidiAlert::getMultiMessageString() const
{
    const auto* type = getComboBoxComponent ("messageType");

    juce::StringArray fields;
    fields.add (type != nullptr ? type->getText() : juce::String());
    // The number goes before the value, although the form shows the value mapping first. A fresh
    // form with its number set to 7 gives "CC,ByteValue,ByteValue,7,-1,F0 00 F7".
    fields.add (mappingName (getComboBoxComponent ("number")));
    fields.add (mappingName (getComboBoxComponent ("value")));
    fields.add (juce::String (juce::roundToInt (numberSlider.getValue())));
    fields.add (juce::String (juce::roundToInt (valueSlider.getValue())));
    fields.add (getTextEditorContents ("sysexFormula"));
    return fields.joinIntoString (",");
}

void MultiMidiAlert::okPressed()
{
    // The fields are joined without quoting, so a comma in the formula would read as a further
    // field.
    if (getTextEditorContents ("sysexFormula").containsAnyOf (",:"))
    {
        TreskDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "WARNING",
                                                 "The SysEx formula must not contain \",\" or \":\".", "OK");
        return;
    }

    // The controls keep their contents, so getMultiMessageString can still be read after the modal
    // state has ended.
    getTopLevelComponent()->exitModalState (1);
}
