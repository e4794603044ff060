#include "lua_editor/TreskTextEditor.h"

TreskTextEditor::TreskTextEditor (const juce::String& componentName)
    : juce::TextEditor (componentName)
{
}

void TreskTextEditor::insertText (const juce::String& text, const juce::Font& font, juce::Colour colour)
{
    const auto previousColour = findColour (juce::TextEditor::textColourId);
    const auto previousFont = getFont();

    setFont (font);
    setColour (juce::TextEditor::textColourId, colour);
    insertTextAtCaret (text);

    setFont (previousFont);
    setColour (juce::TextEditor::textColourId, previousColour);
}

void TreskTextEditor::insertAttributedText (const juce::AttributedString& text)
{
    const int numRuns = text.getNumAttributes();
    if (numRuns == 0)
        return;

    const auto all = getText();
    if (all.isEmpty() || ! all.endsWithChar ('\n'))
    {
        moveCaretToEnd();
        insertTextAtCaret ("\n");
    }

    const auto& source = text.getText();
    auto range = text.getAttribute (0).range;

    for (int i = 0; i < numRuns; ++i)
    {
        const auto& run = text.getAttribute (i);
        if (run.range != range)
            insertTextAtCaret (source.substring (range.getStart(), range.getEnd()));

        range = run.range;
        setFont (run.font);
        setColour (juce::TextEditor::textColourId, run.colour);
    }

    insertTextAtCaret (source.substring (range.getStart(), range.getEnd()));
}

juce::String TreskTextEditor::getLineAt (int index) const
{
    const auto all = getText();
    index = juce::jlimit (0, all.length(), index);

    int start = index < all.length() ? index : all.length() - 1;
    while (start > 0 && all[start] != '\n')
        --start;
    start = juce::jmax (0, start);

    const int offset = all.substring (index).indexOfChar ('\n');
    const int end = offset < 0 ? all.length() : index + offset;

    return all.substring (start, end);
}
