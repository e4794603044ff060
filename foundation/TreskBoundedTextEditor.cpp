#include "foundation/TreskBoundedTextEditor.h"

#include "foundation/TreskShownText.h"

#include <cmath>

namespace
{
    const juce::String ellipsis (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
}

TreskBoundedTextEditor::TreskBoundedTextEditor (const juce::String& name) : juce::TextEditor (name)
{
}

double TreskBoundedTextEditor::deviceScaleOf (const juce::Component& component)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (component.getScreenBounds());
    const auto scale = (display != nullptr ? display->scale : 1.0)
                     * (double) juce::Component::getApproximateScaleFactorForComponent (&component);
    return scale > 0.0 ? scale : 1.0;
}

bool TreskBoundedTextEditor::isWithinExtent() const
{
    const auto room = TreskShownText::maxEditorExtent / deviceScaleOf (*this);
    return (double) getTextWidth() <= room && (double) getTextHeight() <= room;
}

bool TreskBoundedTextEditor::showText (const juce::String& text)
{
    // A text that is too long, or holds too long a line, shows by a start
    // short enough for any of its lines.
    bool whole = TreskShownText::isEditedWhole (text);
    setText (whole ? text : TreskShownText::of (text), false);
    whole = whole && isWithinExtent();

    if (! whole)
    {
        if (! partShown)
            readOnlyBeforePart = isReadOnly();

        if (getTotalNumChars() > TreskShownText::maxChars)
            setText (TreskShownText::of (text), false);

        cutToExtent();
        setReadOnly (true);
        setCaretPosition (0);
    }
    else if (partShown)
    {
        setReadOnly (readOnlyBeforePart);
    }

    partShown = ! whole;
    return whole;
}

void TreskBoundedTextEditor::cutToExtent()
{
    if (isWithinExtent())
        return;

    // Each try lays the start out again: at most 17 layouts of at most
    // TreskShownText::maxChars characters. The ellipsis alone always fits.
    const auto full = getText();
    int fits = 0, passes = full.length();

    while (passes - fits > 1)
    {
        const int middle = fits + (passes - fits) / 2;
        setText (full.substring (0, middle) + ellipsis, false);
        (isWithinExtent() ? fits : passes) = middle;
    }

    setText (full.substring (0, fits) + ellipsis, false);
}

int TreskBoundedTextEditor::takenLength (const juce::String& text) const
{
    constexpr int longest = TreskShownText::maxChars;
    const auto isBreak = [] (juce::juce_wchar c) { return c == '\n' || c == '\r'; };

    // A selection is replaced by the text; its first line joins the line it
    // goes into, its last line the rest of that line.
    const auto selection = getHighlightedRegion();
    int before = 0, after = 0;
    {
        const auto start = getTextInRange ({ juce::jmax (0, selection.getStart() - longest - 1), selection.getStart() });
        for (auto p = start.getCharPointer(); ! p.isEmpty(); ++p)
            before = isBreak (*p) ? 0 : before + 1;

        const auto rest = getTextInRange ({ selection.getEnd(), selection.getEnd() + longest + 1 });
        for (auto p = rest.getCharPointer(); ! p.isEmpty() && ! isBreak (*p); ++p)
            ++after;
    }

    const auto length = TreskShownText::fittingStart (text, before, after, longest,
                                                      TreskShownText::maxEditedChars
                                                          - (getTotalNumChars() - selection.getLength()));
    const auto taken = text.substring (0, length);
    const auto extent = TreskShownText::maxEditorExtent / deviceScaleOf (*this);

    // At most what the text adds: its widest line across; down, a line of
    // the font for each of its line breaks and, for an editor of several
    // lines (which may wrap), for each width of the editor its widest line
    // fills. Measured on the text alone: bounded by its length.
    const auto font = getFont();
    const auto fits = [&] (int n)
    {
        juce::StringArray lines;
        lines.addLines (taken.substring (0, n));

        double widest = 0.0;
        for (const auto& each : lines)
            widest = juce::jmax (widest, (double) font.getStringWidthFloat (each));

        auto added = (double) juce::jmax (0, lines.size() - 1);
        if (isMultiLine())
            added += std::ceil (widest / juce::jmax (1, getWidth()));

        return (double) getTextWidth() + widest <= extent
            && (double) getTextHeight() + added * (double) font.getHeight() <= extent;
    };

    if (fits (length))
        return length;

    int fitting = 0, passing = length;

    while (passing - fitting > 1)
    {
        const int middle = fitting + (passing - fitting) / 2;
        (fits (middle) ? fitting : passing) = middle;
    }

    return fitting;
}

void TreskBoundedTextEditor::insertTextAtCaret (const juce::String& text)
{
    juce::TextEditor::insertTextAtCaret (text.substring (0, takenLength (text)));
}

bool TreskBoundedTextEditor::boundSelection()
{
    constexpr int bound = maxWordsSelectedWhole;
    constexpr int piece = 16 * bound;
    const auto selection = getHighlightedRegion();

    // Words stand apart by one character at least.
    if (selection.getLength() <= 2 * bound)
        return false;

    int words = 0;
    bool inWord = false;

    for (int start = selection.getStart(); start < selection.getEnd(); start += piece)
    {
        const auto text = getTextInRange ({ start, juce::jmin (start + piece, selection.getEnd()) });

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const bool blank = juce::CharacterFunctions::isWhitespace (*p);

            if (! blank && ! inWord && ++words > bound)
            {
                setCaretPosition (getCaretPosition());
                return true;
            }

            inWord = ! blank;
        }
    }

    return false;
}

bool TreskBoundedTextEditor::keyPressed (const juce::KeyPress& key)
{
    // A read-only editor takes no Return: that of a start ends the look at it.
    if (partShown && key == juce::KeyPress::returnKey)
    {
        returnPressed();
        return true;
    }

    const auto used = juce::TextEditor::keyPressed (key);
    boundSelection();
    return used;
}

void TreskBoundedTextEditor::mouseDown (const juce::MouseEvent& e)
{
    juce::TextEditor::mouseDown (e);
    boundSelection();
}

void TreskBoundedTextEditor::mouseDrag (const juce::MouseEvent& e)
{
    juce::TextEditor::mouseDrag (e);
    boundSelection();
}

void TreskBoundedTextEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    juce::TextEditor::mouseDoubleClick (e);
    boundSelection();
}

void TreskBoundedTextEditor::performPopupMenuAction (int menuItemId)
{
    juce::TextEditor::performPopupMenuAction (menuItemId);
    boundSelection();
}
