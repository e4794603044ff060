/*
 * Keeps the layout work that a text can cause within bounds. The of() and balanced() functions cut
 * through TreskText::forDisplay at two different limits, and wholeOf() goes back from a cut text
 * to the value behind it. The others only measure, walking the characters and keeping no state
 * between calls.
 */
#include "foundation/TreskShownText.h"

#include "foundation/TreskText.h"

juce::String TreskShownText::of (const juce::String& text)
{
    return TreskText::forDisplay (text, maxChars);
}

bool TreskShownText::isEditedWhole (const juce::String& text)
{
    int chars = 0, line = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (++chars > maxEditedChars)
            return false;

        // The break itself counts towards maxEditedChars but not towards a line.
        if (*p == '\n' || *p == '\r')
            line = 0;
        else if (++line > maxChars)
            return false;
    }

    return true;
}

// With before 3, after 4 and longest 10, "abcdef" brings the line to 9; the tail makes that 3 too
// many, so 3 characters fit. Giving characters back stops just after the last break taken.
int TreskShownText::fittingStart (const juce::String& text, int before, int after, int longest, int room)
{
    const auto isBreak = [] (juce::juce_wchar c) { return c == '\n' || c == '\r'; };
    int length = 0, line = before, lastBreak = -1;

    for (auto p = text.getCharPointer(); ! p.isEmpty() && length < room; ++p, ++length)
    {
        if (isBreak (*p))
        {
            line = 0;
            lastBreak = length;
        }
        else if (line + 1 > longest)
        {
            break;
        }
        else
        {
            ++line;
        }
    }

    // The last line goes on with the rest of the line the text went into.
    if (const int over = line + after - longest; over > 0)
        length = juce::jmax (lastBreak + 1, length - over);

    return juce::jmax (0, length);
}

juce::String TreskShownText::balanced (const juce::String& text)
{
    return TreskText::forDisplay (text, maxBalancedChars);
}

juce::String TreskShownText::wholeOf (const juce::String& shown, const juce::String& whole)
{
    // Only a text cut at the bound stands for a longer one.
    if (shown.length() >= maxChars && of (whole) == shown)
        return whole;

    return shown;
}

juce::int64 TreskShownText::wrapWork (const juce::String& text)
{
    juce::int64 work = 0, word = 0;

    auto endWord = [&]
    {
        // A word of 65 characters adds 65 * 66 / 2 = 2145, one of 64 nothing.
        if (word > maxFreeWord)
            work += word * (word + 1) / 2;

        word = 0;
    };

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        if (juce::CharacterFunctions::isWhitespace (p.getAndAdvance()))
            endWord();
        else
            ++word;
    }

    // The text may end without white space, which leaves its last word still uncounted here.
    endWord();
    return work;
}

bool TreskShownText::wrapsInBoundedWork (const juce::String& text)
{
    return TreskText::longestWord (text) <= maxWrappedWord && wrapWork (text) <= maxWrapWork;
}
