#include "properties/TreskColourLabel.h"

juce::TextEditor* TreskColourLabel::createEditorComponent()
{
    // The framework's editor carries the label's font and explicit colours.
    auto* editor = juce::Label::createEditorComponent();
    editor->setColour (juce::TextEditor::highlightColourId,
                       findColour (juce::Label::backgroundColourId).contrasting (0.5f));
    editor->setInputRestrictions (8, allowedCharacters);
    return editor;
}
