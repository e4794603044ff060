#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <optional>

#include "foundation/TreskBoundedTextEditor.h"
#include "properties/TreskPropertyChild.h"

/** An arithmetic expression: stored only when it parses. Return, leaving the
    field and the "Apply" button check it; a text that does not parse turns
    the field pink and is explained in a warning. Nothing is evaluated. A
    text longer than the field takes (TreskBoundedTextEditor) shows by its
    start, read-only, and is never checked or stored from there. */
class TreskExpressionProperty : public juce::Component,
                                public juce::TextEditor::Listener,
                                public juce::Button::Listener,
                                public TreskPropertyChild
{
public:
    explicit TreskExpressionProperty (const juce::Value& value);
    ~TreskExpressionProperty() override;

    void resized() override;

    /** Shows the property's text; the pink of a failed check stays. */
    void refresh() override;

    /** Checks a text that differs from the property and was not checked yet. */
    void commitPendingEdit() override;

    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void buttonClicked (juce::Button* clicked) override;

    /** Stores the field's text when it parses; otherwise marks the field and
        warns. True when the text was taken. */
    bool validate();

    /** The colour of a field whose text did not parse. */
    static constexpr juce::uint32 invalidColour = 0xFFFF1493;

    juce::TextEditor& getTextEditor() noexcept { return *editor; }
    juce::Button& getApplyButton() noexcept { return *applyButton; }

private:
    void showValue();

    bool checkedAlready (const juce::String& text) const noexcept;

    juce::Value value;

    // The last text checked, its result, and whether leaving the field
    // checked it: the same text is not checked (and warned about) twice in a
    // row when a warning or a press of "Apply" takes the focus away.
    std::optional<juce::String> checkedText;
    bool checkedValid = false;
    bool checkedOnFocusLoss = false;

    std::unique_ptr<TreskBoundedTextEditor> editor;
    std::unique_ptr<juce::DrawableButton> applyButton;

    JUCE_DECLARE_NON_COPYABLE (TreskExpressionProperty)
};
