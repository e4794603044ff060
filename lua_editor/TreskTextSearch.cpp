/*
 * Searches a text by character index. Characters in UTF-8 differ in byte length, so reaching an
 * index means stepping there one by one. find, findLastBefore and replaceAll therefore share a
 * mutable cursor, a pointer with its index, which pointerAt moves and find leaves on each match.
 * Calls with rising indexes continue from it; a lower index restarts at the beginning. Since const
 * methods move it, threads must not share one object without locking.
 */
#include "lua_editor/TreskTextSearch.h"

#include <string>
#include <vector>

TreskTextSearch::TreskTextSearch (const juce::String& t, const juce::String& s, bool c)
    : text (t), term (s), matchCase (c), textLength (t.length()), termLength (s.length()), cursor (text.getCharPointer())
{
}

TreskTextSearch::Pointer TreskTextSearch::pointerAt (int index) const
{
    if (index < cursorIndex)
    {
        cursor = text.getCharPointer();
        cursorIndex = 0;
    }

    while (cursorIndex < index && ! cursor.isEmpty())
    {
        ++cursor;
        ++cursorIndex;
    }

    return cursor;
}

// Takes the pointer by value, so advancing through a candidate leaves the caller's position alone.
bool TreskTextSearch::matchesAt (Pointer p) const
{
    for (auto t = term.getCharPointer(); ! t.isEmpty();)
    {
        if (p.isEmpty())
            return false;

        const auto a = p.getAndAdvance(), b = t.getAndAdvance();
        if (a != b && (matchCase || juce::CharacterFunctions::toLowerCase (a) != juce::CharacterFunctions::toLowerCase (b)))
            return false;
    }

    return true;
}

int TreskTextSearch::find (int from) const
{
    // The last possible start is textLength - termLength: with 5 characters and a term of 3, from
    // 2 is searched and 3 is not.
    if (termLength == 0 || from < 0 || from + termLength > textLength)
        return -1;

    const auto fold = [this] (juce::juce_wchar c) { return matchCase ? c : juce::CharacterFunctions::toLowerCase (c); };
    const auto firstOfTerm = fold (*term.getCharPointer());

    auto p = pointerAt (from);
    for (int index = from; index + termLength <= textLength; ++index, ++p)
    {
        if (fold (*p) == firstOfTerm && matchesAt (p))
        {
            // The next forward search starts from here.
            cursor = p;
            cursorIndex = index;
            return index;
        }
    }

    return -1;
}

int TreskTextSearch::findLastBefore (int end) const
{
    int last = -1;
    // Stepping by one character lets overlapping matches count: "aa" in "aaa" with end 3 is found
    // at 0, then 1, and 1 is returned.
    for (int at = find (0); at >= 0 && at + termLength <= end; at = find (at + 1))
        last = at;

    return last;
}

juce::String TreskTextSearch::replaceAll (const juce::String& replacement, int& first, int& end) const
{
    first = -1;
    end = -1;

    // One pass for the matches (kept small: character indexes), then the
    // result made once, as UTF-8 bytes: building a framework string piece
    // by piece would measure its whole length each time.
    std::vector<int> matches;
    // Stepping by the whole term keeps matches apart, so "aa" in "aaa" matches only at 0.
    for (int at = find (0); at >= 0; at = find (at + termLength))
        matches.push_back (at);

    if (matches.empty())
        return {};

    first = matches.front();
    end = matches.back() + termLength;

    const auto* replacementBytes = replacement.toRawUTF8();
    const auto replacementSize = replacement.getNumBytesAsUTF8();
    // Walked in order from the first match: the cursor only moves on.
    const auto* spanStart = pointerAt (first).getAddress();
    const auto* textEnd = text.getCharPointer().findTerminatingNull().getAddress();

    std::string result;
    result.reserve ((size_t) (textEnd - spanStart) + matches.size() * replacementSize);

    for (size_t i = 0; i < matches.size(); ++i)
    {
        result.append (replacementBytes, replacementSize);
        if (i + 1 < matches.size())
        {
            // With matches at 2 and 7 and a term of 3, this copies characters 5 and 6. The lower
            // index is asked for first, which avoids a restart.
            const auto* gapStart = pointerAt (matches[i] + termLength).getAddress();
            result.append (gapStart, (size_t) (pointerAt (matches[i + 1]).getAddress() - gapStart));
        }
    }

    return juce::String::fromUTF8 (result.data(), (int) result.size());
}
