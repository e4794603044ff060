#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A one-line label for a text of any length: it shows at most a display
    length of the text (a cut text ends with an ellipsis), so that megabytes
    are never laid out, while an edit starts from the whole text and what the
    edit ends with becomes the whole text. Listeners read getFullText. */
class TreskDisplayLabel : public juce::Label
{
public:
    using juce::Label::Label;

    /** Keeps the text whole and shows its start. */
    void setFullText (const juce::String& text, juce::NotificationType notification);
    const juce::String& getFullText() const noexcept { return fullText; }

protected:
    void editorShown (juce::TextEditor* editor) override;
    void textWasEdited() override;

private:
    juce::String fullText;
};
