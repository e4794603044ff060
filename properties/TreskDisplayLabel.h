#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "foundation/TreskBoundedLabel.h"
#include "foundation/TreskBoundedTextEditor.h"

/** A one-line label for a text of any length: it shows at most a display
    length of the text (a cut text ends with an ellipsis), so that megabytes
    are never laid out, while an edit starts from the whole text and what the
    edit ends with becomes the whole text. A text longer than the editor
    takes (TreskBoundedTextEditor) opens read-only on its start and stays
    whole. Listeners read getFullText. */
class TreskDisplayLabel : public TreskBoundedLabel
{
public:
    using TreskBoundedLabel::TreskBoundedLabel;

    /** Keeps the text whole and shows its start. */
    void setFullText (const juce::String& text, juce::NotificationType notification);
    const juce::String& getFullText() const noexcept { return fullText; }

protected:
    juce::String wholeText() const override { return fullText; }
    void textWasEdited() override;

    /** A text set as the framework's label sets it (setText) is the whole. */
    void textWasChanged() override;

private:
    juce::String fullText;
};
