#pragma once

#include <juce_core/juce_core.h>
#include <string>

/** A term searched in one text, read once: positions are character indexes
    into the text, as the code document counts them. An empty term is never
    found. */
class TreskTextSearch
{
public:
    TreskTextSearch (const juce::String& text, const juce::String& term, bool matchCase);

    /** The first match at or after from, or -1. */
    int find (int from) const;

    /** The last match that ends at or before end, or -1. */
    int findLastBefore (int end) const;

    int getTermLength() const noexcept { return (int) term.size(); }
    int getTextLength() const noexcept { return (int) text.size(); }

    /** The text with every match replaced, searched from the start; each next
        search begins right after the text just inserted, so a replacement
        is never searched again. first and end receive the span of the
        original text that changed (first -1 when nothing matched). */
    juce::String replaceAll (const juce::String& replacement, int& first, int& end) const;

private:
    static std::u32string charactersOf (const juce::String& text, bool fold);

    std::u32string original, text, term;
};
