#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A text editor that takes runs of text in a font and colour of their own:
    the script editor's output pane. */
class TreskTextEditor : public juce::TextEditor
{
public:
    explicit TreskTextEditor (const juce::String& componentName);

    /** Inserts the text at the caret in that font and colour; the editor's
        font and text colour stay as they were. */
    void insertText (const juce::String& text, const juce::Font& font, juce::Colour colour);

    /** Inserts the runs of the attributed text, starting on a new line; the
        editor keeps the last run's font and colour. A text without runs inserts
        nothing. */
    void insertAttributedText (const juce::AttributedString& text);

    /** The line around the character index, with the line break before it. */
    juce::String getLineAt (int index) const;

private:
    JUCE_DECLARE_NON_COPYABLE (TreskTextEditor)
};
