#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The framework's text editor held to what it lays out and draws in bounds
    (TreskShownText): a text from a file or a script, and what is typed or
    pasted, of at most TreskShownText::maxEditedChars characters in lines of
    at most TreskShownText::maxChars that stays within
    TreskShownText::maxEditorExtent on the device, and a selection of at most
    maxWordsSelectedWhole words.

    The framework's editor lays out every character it holds at each change
    and paint, draws every glyph of each line it shows (one line of
    3,000,000 characters, 31 million pixels wide, passed the coordinates of
    its drawing), and draws a selection as one rectangle per word, each
    merged with every one before it. A text past the bounds is shown by its
    start, as much of it as the editor takes, read-only: the whole stays
    with whoever handed it in (a property, a widget's text). */
class TreskBoundedTextEditor : public juce::TextEditor
{
public:
    explicit TreskBoundedTextEditor (const juce::String& name = {});

    /** The most words of a text the editor selects whole: a selection of
        more, however it is made (keys, the menu's Select All, four clicks, a
        drag, a shift-click), shrinks to the caret. */
    static constexpr int maxWordsSelectedWhole = 4096;

    /** Puts the text in whole when an editor takes it in bounded work
        (TreskShownText::isEditedWhole) and this one, as it is set (font,
        lines, wrapping, its scale on the display), lays it out within
        maxEditorExtent; true then. Else the editor shows the longest start
        of it (at most TreskShownText::maxChars characters) that it takes, an
        ellipsis last, read-only with the caret at the start, and false. Only
        the start of a longer text is read. A text taken whole later makes
        the editor as editable as it was before. */
    bool showText (const juce::String& text);

    /** Whether the editor shows only the start of the text it was handed
        (read-only): what it holds stands for nothing to write back. Return
        tells the listeners then, as in an editor of one line. */
    bool showsPart() const noexcept { return partShown; }

    /** Whether the text it holds is laid out within maxEditorExtent, across
        and down, at its scale on the display. */
    bool isWithinExtent() const;

    /** Drops the selection, leaving the caret where it is, if it holds more
        than maxWordsSelectedWhole runs of characters that are not white
        space. Only a selection long enough to hold that many is read, in
        pieces, and only as far as the bound. True if dropped. */
    bool boundSelection();

    /** The display's scale times every transform above the component (an
        editor's zoom): device pixels per pixel of the component. */
    static double deviceScaleOf (const juce::Component& component);

    /** Takes as much of the text, from its start, as keeps the editor at
        most TreskShownText::maxEditedChars characters long, its lines at
        most TreskShownText::maxChars, and within maxEditorExtent; the
        editor's input filter then has its say. */
    void insertTextAtCaret (const juce::String& text) override;

    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void performPopupMenuAction (int menuItemId) override;

private:
    /** The characters of the text that an insert keeps (see insertTextAtCaret). */
    int takenLength (const juce::String& text) const;

    /** Cuts the text it holds to the longest start within maxEditorExtent. */
    void cutToExtent();

    bool partShown = false;
    bool readOnlyBeforePart = false;

    JUCE_DECLARE_NON_COPYABLE (TreskBoundedTextEditor)
};
