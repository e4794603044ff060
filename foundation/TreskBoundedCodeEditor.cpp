/*
 * Limits line length at the points where text enters the editor. The limit is worked out afresh
 * from the present font, tab size and scale at each call, so it can change between calls. Pasting
 * goes through insertTextAtCaret, so typed and pasted text meet the same cut.
 */
#include "foundation/TreskBoundedCodeEditor.h"

#include "foundation/TreskBoundedTextEditor.h"
#include "foundation/TreskShownText.h"
#include "foundation/TreskText.h"

#include <cmath>
#include <limits>

int TreskBoundedCodeEditor::longestLine() const
{
    // Each character is counted as wide as a full tab: a width of 8, tabs of 4 and a scale of 2
    // give 64 pixels per column. The result is at least 1.
    const auto column = (double) getCharWidth() * (double) juce::jmax (1, getTabSize())
                      * TreskBoundedTextEditor::deviceScaleOf (*this);
    const auto fitting = column > 0.0 ? std::floor (TreskShownText::maxEditorExtent / column) : (double) TreskShownText::maxChars;
    return (int) juce::jlimit (1.0, (double) TreskShownText::maxChars, fitting);
}

bool TreskBoundedCodeEditor::takesLines (const juce::String& text) const
{
    return TreskText::longestLine (text) <= longestLine();
}

juce::String TreskBoundedCodeEditor::withLinesCut (const juce::String& text) const
{
    return TreskText::withLinesCut (text, longestLine());
}

void TreskBoundedCodeEditor::insertTextAtCaret (const juce::String& text)
{
    // The text's first line joins the line before the selection, its last
    // line the rest of the line after it.
    const auto start = getSelectionStart(), end = getSelectionEnd();
    const auto endLine = end.getLineText().trimCharactersAtEnd ("\r\n");
    // Characters that stay behind the insertion: with "abcdef" and a selection ending at index 4,
    // 2 remain. The line break is trimmed first so that it is not counted.
    const int after = juce::jmax (0, endLine.length() - end.getIndexInLine());
    const int taken = TreskShownText::fittingStart (text, start.getIndexInLine(), after, longestLine(),
                                                    std::numeric_limits<int>::max());

    juce::CodeEditorComponent::insertTextAtCaret (text.substring (0, taken));
}

bool TreskBoundedCodeEditor::pasteFromClipboard()
{
    // As the framework pastes.
    getDocument().newTransaction();
    const auto clip = juce::SystemClipboard::getTextFromClipboard();

    // An empty clipboard leaves the selection as it is.
    if (clip.isNotEmpty())
        insertTextAtCaret (clip);

    // A new transaction on both sides makes the paste an undo step of its own.
    getDocument().newTransaction();
    return true;
}
