#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "foundation/TreskBoundedLabel.h"
#include "foundation/TreskBoundedTextEditor.h"

class TreskTextPropertyComponent;

/** The label of a text row: edited in place on a click, its editor limited
    to a number of characters, on one line or several. A masked label shows
    and edits its text behind a password character and gives none of it out.
    The editor starts from the row's whole text: one longer than it takes
    (TreskBoundedTextEditor) opens read-only on its start. */
class TreskTextPropLabel : public TreskBoundedLabel
{
public:
    TreskTextPropLabel (TreskTextPropertyComponent& owner, int maximumCharacters, bool multiLine, bool legibility,
                        bool masked = false);

    void paint (juce::Graphics& g) override;

    /** The most words of a text that its editor selects whole: the framework
        draws a selection as one rectangle per word, each merged with every
        one before it, at each paint. A longer text opens with the caret at
        its start, and a selection of more words, however it is made,
        shrinks to the caret. */
    static constexpr int maxWordsSelectedWhole = TreskBoundedTextEditor::maxWordsSelectedWhole;

protected:
    juce::TextEditor* createEditorComponent() override;
    void textWasEdited() override;

private:
    TreskTextPropertyComponent& owner;
    const int maximumCharacters;
    const bool multiLine;
    const bool legibility;
    const bool masked;

    JUCE_DECLARE_NON_COPYABLE (TreskTextPropLabel)
};
