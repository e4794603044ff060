#include "lua_editor/TreskTextSearch.h"

#include <string>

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
    if (termLength == 0 || from < 0 || from + termLength > textLength)
        return -1;

    auto p = pointerAt (from);
    for (int index = from; index + termLength <= textLength; ++index, ++p)
    {
        if (matchesAt (p))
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
    for (int at = find (0); at >= 0 && at + termLength <= end; at = find (at + 1))
        last = at;

    return last;
}

juce::String TreskTextSearch::replaceAll (const juce::String& replacement, int& first, int& end) const
{
    first = -1;
    end = -1;

    // UTF-8 bytes appended as they are: building a framework string piece
    // by piece would measure its whole length each time.
    std::string result;
    const auto* replacementBytes = replacement.toRawUTF8();
    const auto replacementSize = replacement.getNumBytesAsUTF8();
    const char* copied = nullptr;

    // The size of the result first, so that it is made once.
    size_t matches = 0;
    for (int at = find (0); at >= 0; at = find (at + termLength))
        ++matches;

    for (int at = find (0); at >= 0; at = find (at + termLength))
    {
        const auto* matchStart = pointerAt (at).getAddress();
        if (first < 0)
        {
            first = at;
            copied = matchStart;
            const auto rest = (size_t) (text.getCharPointer().findTerminatingNull().getAddress() - matchStart);
            result.reserve (rest + matches * replacementSize);
        }

        result.append (copied, (size_t) (matchStart - copied));
        result.append (replacementBytes, replacementSize);
        copied = pointerAt (at + termLength).getAddress();
        end = at + termLength;
    }

    if (first < 0)
        return {};

    return juce::String::fromUTF8 (result.data(), (int) result.size());
}
