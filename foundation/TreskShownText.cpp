#include "foundation/TreskShownText.h"

#include "foundation/TreskText.h"

juce::String TreskShownText::of (const juce::String& text)
{
    return TreskText::forDisplay (text, maxChars);
}

bool TreskShownText::isWhole (const juce::String& text)
{
    int chars = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (++chars > maxChars)
            return false;

    return true;
}

bool TreskShownText::isEditedWhole (const juce::String& text)
{
    int chars = 0, line = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (++chars > maxEditedChars)
            return false;

        if (*p == '\n' || *p == '\r')
            line = 0;
        else if (++line > maxChars)
            return false;
    }

    return true;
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

    endWord();
    return work;
}

bool TreskShownText::wrapsInBoundedWork (const juce::String& text)
{
    return TreskText::longestWord (text) <= maxWrappedWord && wrapWork (text) <= maxWrapWork;
}
