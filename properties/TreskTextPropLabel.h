#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskTextPropertyComponent;

/** The label of a text row: edited in place on a click, its editor limited
    to a number of characters, on one line or several. A masked label shows
    and edits its text behind a password character and gives none of it out. */
class TreskTextPropLabel : public juce::Label
{
public:
    TreskTextPropLabel (TreskTextPropertyComponent& owner, int maximumCharacters, bool multiLine, bool legibility,
                        bool masked = false);

    void paint (juce::Graphics& g) override;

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
