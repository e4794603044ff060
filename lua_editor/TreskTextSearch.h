#pragma once

#include <juce_core/juce_core.h>

/** A term searched in one text, read once: positions are character indexes
    into the text, as the code document counts them. The text is walked in
    place; searches that go forward resume where the previous one stopped,
    so finding every match is one pass. An empty term is never found. */
class TreskTextSearch
{
public:
    TreskTextSearch (const juce::String& text, const juce::String& term, bool matchCase);

    /** The first match at or after from, or -1. */
    int find (int from) const;

    /** The last match that ends at or before end, or -1. */
    int findLastBefore (int end) const;

    int getTermLength() const noexcept { return termLength; }
    int getTextLength() const noexcept { return textLength; }

    /** The text with every match replaced, searched from the start; each next
        search begins right after the text just inserted, so a replacement
        is never searched again. first and end receive the span of the
        original text that changed (first -1 when nothing matched); the
        result is the new text of that span only. */
    juce::String replaceAll (const juce::String& replacement, int& first, int& end) const;

private:
    using Pointer = juce::String::CharPointerType;

    /** The text at that character index, walked on from the last place. */
    Pointer pointerAt (int index) const;
    bool matchesAt (Pointer p) const;

    const juce::String text, term;
    const bool matchCase;
    const int textLength, termLength;
    mutable Pointer cursor;
    mutable int cursorIndex = 0;
};
