#include "lua_editor/TreskTextSearch.h"

TreskTextSearch::TreskTextSearch (const juce::String& t, const juce::String& s, bool matchCase)
    : original (charactersOf (t, false)),
      text (matchCase ? original : charactersOf (t, true)),
      term (charactersOf (s, ! matchCase))
{
}

std::u32string TreskTextSearch::charactersOf (const juce::String& source, bool fold)
{
    std::u32string result;
    result.reserve ((size_t) source.length());

    for (auto p = source.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        result.push_back ((char32_t) (fold ? juce::CharacterFunctions::toLowerCase (c) : c));
    }

    return result;
}

int TreskTextSearch::find (int from) const
{
    if (term.empty() || from < 0 || (size_t) from > text.size())
        return -1;

    const auto at = text.find (term, (size_t) from);
    return at == std::u32string::npos ? -1 : (int) at;
}

int TreskTextSearch::findLastBefore (int end) const
{
    if (term.empty() || end < (int) term.size())
        return -1;

    const auto last = (size_t) juce::jmin (end, (int) text.size()) - term.size();
    const auto at = text.rfind (term, last);
    return at == std::u32string::npos ? -1 : (int) at;
}

juce::String TreskTextSearch::replaceAll (const juce::String& replacement, int& first, int& end) const
{
    first = -1;
    end = -1;

    const auto inserted = charactersOf (replacement, false);
    std::u32string result;
    size_t copied = 0;

    for (int at = find (0); at >= 0; at = find (at + (int) term.size()))
    {
        if (first < 0)
        {
            first = at;
            copied = (size_t) at;
        }

        result.append (original, copied, (size_t) at - copied);
        result.append (inserted);
        copied = (size_t) at + term.size();
        end = (int) copied;
    }

    if (first < 0)
        return {};

    // Only the changed span: from the first match to the end of the last.
    return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::juce_wchar*> (result.c_str())), result.size());
}
