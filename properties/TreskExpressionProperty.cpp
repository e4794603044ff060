/*
 * Edits an expression as text and writes it to the bound value only after a successful check.
 * Return, loss of focus, the button and commitPendingEdit all lead to validate, which tests the
 * limits, parses, remembers the outcome and then either stores the text or warns. Warnings and
 * button presses move the focus themselves, so the remembered text and result keep one user action
 * from checking and warning twice. While the editor shows just part of a long text, nothing is
 * checked or stored.
 */
#include "properties/TreskExpressionProperty.h"

#include "BuiltInResources.h"
#include "foundation/TreskDialogs.h"
#include "foundation/TreskText.h"
#include "modulators/TreskModulatorProcessor.h"
#include "properties/TreskPropertyComponent.h"

TreskExpressionProperty::TreskExpressionProperty (const juce::Value& v)
    : value (v)
{
    editor = std::make_unique<TreskBoundedTextEditor>();
    addAndMakeVisible (*editor);
    editor->setMultiLine (true, true);
    // Return is then reported to textEditorReturnKeyPressed instead of inserting a line break.
    editor->setReturnKeyStartsNewLine (false);
    editor->setReadOnly (false);
    editor->setScrollbarsShown (true);
    editor->setCaretVisible (true);
    editor->setPopupMenuEnabled (true);
    editor->setText ({}, false);

    editor->setColour (juce::TextEditor::backgroundColourId, findColour (juce::TextEditor::backgroundColourId));
    editor->setColour (juce::TextEditor::textColourId, findColour (juce::TextEditor::textColourId));
    editor->setColour (juce::TextEditor::outlineColourId, findColour (juce::TextEditor::outlineColourId));
    editor->setColour (juce::TextEditor::highlightedTextColourId, findColour (juce::TextEditor::highlightedTextColourId));
    editor->setColour (juce::TextEditor::highlightColourId, findColour (juce::TextEditor::focusedOutlineColourId));

    applyButton = TreskPropertyComponent::createDrawableButton (
        "Apply", juce::String::fromUTF8 (BuiltInResources::bug_svg, BuiltInResources::bug_svgSize), {},
        juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (*applyButton);
    applyButton->addListener (this);
    applyButton->setTooltip ("Compile expression, if it's valid set the property");

    editor->setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 10.0f, juce::Font::plain));
    showValue();
    editor->addListener (this);

    setSize (256, 48);
}

TreskExpressionProperty::~TreskExpressionProperty()
{
    editor->removeListener (this);
    applyButton->removeListener (this);
}

void TreskExpressionProperty::resized()
{
    editor->setBounds (0, 0, getWidth() - 24, getHeight());
    applyButton->setBounds (getWidth() - 24, 0, 24, getHeight() / 2);
}

void TreskExpressionProperty::refresh()
{
    showValue();
}

void TreskExpressionProperty::showValue()
{
    // A text whose words an editor cannot break in bounded work shows
    // unwrapped; one longer than the editor takes, by its start, read-only.
    const auto text = value.toString();
    editor->setMultiLine (true, TreskShownText::wrapsInBoundedWork (TreskShownText::of (text)));
    applyButton->setEnabled (editor->showText (text));
}

void TreskExpressionProperty::commitPendingEdit()
{
    // Storing a part would overwrite the whole text with its beginning.
    if (editor->showsPart())
        return;

    const auto text = editor->getText();
    // A text equal to the property needs no check, and one that was just refused would only bring
    // up the same warning again.
    if (text != value.toString() && ! checkedAlready (text))
        validate();
}

bool TreskExpressionProperty::checkedAlready (const juce::String& text) const noexcept
{
    // The optional separates "nothing checked yet" from a check of an empty text.
    return checkedText.has_value() && *checkedText == text;
}

void TreskExpressionProperty::textEditorReturnKeyPressed (juce::TextEditor&)
{
    validate();
}

void TreskExpressionProperty::textEditorFocusLost (juce::TextEditor&)
{
    // The warning of a check just made takes the focus: nothing new to say.
    if (editor->showsPart() || checkedAlready (editor->getText()))
        return;

    validate();
    // Has to come after validate, which clears this flag.
    checkedOnFocusLoss = true;
}

void TreskExpressionProperty::textEditorTextChanged (juce::TextEditor&)
{
}

void TreskExpressionProperty::buttonClicked (juce::Button* clicked)
{
    // Take a click on the button after typing "2+3": the focus loss validates and stores it, and
    // the press then reuses that result and just shows the confirmation. Had the text been
    // refused, the press would stay silent, as the warning was already given.
    if (clicked != applyButton.get())
        return;

    // The press took the focus from the field, which checked the text then.
    const bool valid = checkedOnFocusLoss && checkedAlready (editor->getText()) ? checkedValid : validate();
    // The focus check answers for one press; the next press on the same text validates afresh.
    checkedOnFocusLoss = false;

    if (valid)
        TreskDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Expression validation",
                                                 "Expression is valid", "OK");
}

bool TreskExpressionProperty::validate()
{
    // The start of a longer text, shown read-only, stands for nothing to store.
    if (editor->showsPart())
        return false;

    const auto text = editor->getText();

    // The parser recurses per bracket and sign and reads numbers into an
    // integer: texts beyond its limits are refused before it sees them.
    auto error = TreskModulatorProcessor::checkExpressionLimits (text);
    // The constructor parses the text and leaves error empty on success. The parsed object itself
    // is not needed.
    if (error.isEmpty())
    {
        const juce::Expression parsed (text, error);
        juce::ignoreUnused (parsed);
    }

    // Recorded before any warning opens, because the focus loss it causes looks here to see
    // whether the text was already checked.
    checkedText = text;
    checkedValid = error.isEmpty();
    checkedOnFocusLoss = false;

    if (error.isNotEmpty())
    {
        // The property keeps its earlier value, and the field keeps this colour until a later
        // check succeeds.
        editor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (invalidColour));
        TreskDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Expression validation",
                                                 "Validation failed: " + error, "OK");
        return false;
    }

    editor->setColour (juce::TextEditor::backgroundColourId, findColour (juce::TextEditor::backgroundColourId));
    value = text;
    return true;
}
