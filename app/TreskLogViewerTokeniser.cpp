/*
 * Splits log text into coloured tokens by reading an eight-character tag between square brackets.
 * readNextToken returns a level number, and getDefaultColourScheme lists the colours in the same
 * order, so the number serves as the index of the colour.
 */
#include "app/TreskLogViewerTokeniser.h"

#include "foundation/TreskLog.h"

namespace
{
    bool endsLine (juce::juce_wchar c) { return c == 0 || c == '\n' || c == '\r'; }
}

int TreskLogViewerTokeniser::readNextToken (juce::CodeDocument::Iterator& source)
{
    source.skipWhitespace();

    if (source.peekNextChar() != '[')
    {
        source.skip();
        return TreskLog::Info;
    }

    source.skip();

    // The tag is read within its line, so a short one never swallows the next line.
    juce::String tag;
    for (int i = 0; i < 8 && ! endsLine (source.peekNextChar()); ++i)
        tag += juce::String::charToString (source.nextChar());

    int type = TreskLog::Info;
    // For "[abc] hello" the loop reads "abc] hel"; the next character is "l" and not a closing
    // bracket, so the line stays Info.
    if (tag.length() == 8 && source.peekNextChar() == ']')
    {
        const auto level = TreskLog::levelFromString (tag);
        type = level < TreskLog::NumLevels ? level : (int) unknownTag;
    }

    if (! endsLine (source.peekNextChar()))
        source.skipToEndOfLine();

    return type;
}

juce::CodeEditorComponent::ColourScheme TreskLogViewerTokeniser::getDefaultColourScheme()
{
    juce::CodeEditorComponent::ColourScheme scheme;

    for (int level = 0; level < TreskLog::NumLevels; ++level)
        scheme.set (TreskLog::levelToString (level), TreskLog::getColourForLevel (level));

    return scheme;
}
