/*
 * Turns a wildcard text into a list of characters with runs of '*' folded, then walks that list
 * and a text side by side. The matcher remembers only the latest '*' and, on a mismatch, goes back
 * to it and lets it swallow one more character. The folding has to come first, because it gives a
 * closing run its meaning.
 */
#include "lua_api/TreskWildcardPattern.h"

#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskLuaLimits.h"

namespace
{
    bool characterMatches (juce::juce_wchar wc, juce::juce_wchar tc, bool ignoreCase) noexcept
    {
        return wc == tc || (wc == '?' && tc != 0)
                || (ignoreCase && juce::CharacterFunctions::toLowerCase (wc) == juce::CharacterFunctions::toLowerCase (tc));
    }
}

TreskWildcardPattern::TreskWildcardPattern (const juce::String& text, const char* where)
{
    const auto length = text.length();
    if (length > TreskLuaLimits::maxWildcardLength)
        TreskLuaArgs::outOfRange (where, "pattern", (double) length);

    // Runs of '*' act as one; the framework needs at least one character for
    // a run of two or more at the end, which "?*" says.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c != '*')
        {
            pattern.push_back (c);
            continue;
        }

        int run = 1;
        while (*p == '*')
        {
            ++p;
            ++run;
        }

        // The '?' goes in ahead of the '*', so "a**" is stored as "a?*" and matches "ab" but not
        // "a".
        if (run > 1 && p.isEmpty())
            pattern.push_back ('?');

        pattern.push_back ('*');
    }
}

bool TreskWildcardPattern::matches (const juce::String& text, bool ignoreCase) const
{
    constexpr size_t none = (size_t) -1;
    const auto n = pattern.size();

    size_t p = 0, star = none;
    auto t = text.getCharPointer();
    auto afterStar = t;

    while (! t.isEmpty())
    {
        // Tested before the plain comparison, which would otherwise consume a '*' in the text as
        // an ordinary character.
        if (p < n && pattern[p] == '*')
        {
            star = p++;
            afterStar = t;
        }
        else if (p < n && characterMatches (pattern[p], *t, ignoreCase))
        {
            ++p;
            ++t;
        }
        else if (star != none)
        {
            // With "a*bc" against "abbc", 'c' fails on the second 'b'; the star then takes the
            // first 'b' and matching resumes at "bc".
            p = star + 1;
            t = ++afterStar;
        }
        else
        {
            return false;
        }
    }

    while (p < n && pattern[p] == '*')
        ++p;

    return p == n;
}
