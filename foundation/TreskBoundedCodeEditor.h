#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/** The framework's code editor held to the bounds of TreskShownText. It
    lays out each line it shows from the line's start, every token left of
    the view included, and draws all their glyphs: a line of 1,500,000
    characters scrolled to its end took minutes to paint, and glyphs past
    2^23 pixels overflow the coordinates of the drawing. A line it takes has
    at most longestLine() characters; what is typed or pasted stops there,
    and a text with longer lines is shown with them cut (withLinesCut) by
    whoever hands it in. */
class TreskBoundedCodeEditor : public juce::CodeEditorComponent
{
public:
    using juce::CodeEditorComponent::CodeEditorComponent;

    /** The longest line the editor lays out: TreskShownText::maxChars, fewer
        where its font's characters (a tab as wide as its spaces) are so wide
        that a line would pass TreskShownText::maxEditorExtent at its scale. */
    int longestLine() const;

    /** Whether no line of the text is longer than longestLine(). */
    bool takesLines (const juce::String& text) const;

    /** The text with each line longer than longestLine() cut there, an
        ellipsis last; the text itself when none is. */
    juce::String withLinesCut (const juce::String& text) const;

    /** Takes as much of the text, from its start, as keeps every line within
        longestLine(). */
    void insertTextAtCaret (const juce::String& text) override;

    /** The framework's paste, through insertTextAtCaret. */
    bool pasteFromClipboard() override;
};
