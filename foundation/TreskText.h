#pragma once

#include <juce_core/juce_core.h>

#include "foundation/TreskShownText.h"

/** Text that comes from outside (files, the clipboard, other programs) and
    text as it is shown. */
namespace TreskText
{
    /** Whether the bytes are well-formed UTF-8: no overlong forms, no
        surrogates, nothing past U+10FFFF, no sequence cut short. */
    bool isValidUtf8 (const char* data, size_t numBytes) noexcept;

    /** The bytes decoded as UTF-8, each ill-formed sequence replaced by
        U+FFFD; the text ends at the first zero byte. */
    juce::String fromUtf8 (const void* data, size_t numBytes);

    /** The text itself when it is well-formed, else repaired as fromUtf8 does.
        Parsers of outside text start with this, so that walking the text
        never runs past its end. */
    juce::String valid (const juce::String& text);

    /** Leading blanks, an optional sign and decimal digits, read as an
        integer clamped to the range of int (the framework's reading
        overflows); 0 without digits. */
    int toInt (const juce::String& text) noexcept;

    /** The longest text shown in one piece (a title, a tab, a label, a list row). */
    constexpr int maxDisplayLength = 256;

    /** The text cut to maxChars characters, with an ellipsis as the last one
        when it was cut. Only the first maxChars are looked at. */
    juce::String forDisplay (const juce::String& text, int maxChars = maxDisplayLength);

    /** The most characters laid out in one line (of a label, an output
        pane, an editor): TreskShownText::maxChars. */
    constexpr int maxLaidOutLine = TreskShownText::maxChars;

    /** The length of the text's longest line. */
    int longestLine (const juce::String& text);

    /** The most characters of a word a text editor breaks into lines:
        TreskShownText::maxWrappedWord. */
    constexpr int maxWrappedWord = TreskShownText::maxWrappedWord;

    /** The length of the text's longest run of characters that are not
        white space (a word, as the framework's text editor splits it). */
    int longestWord (const juce::String& text);

    /** The text with every line longer than `longest` (maxLaidOutLine unless
        given) cut there (an ellipsis ends it); the text itself when no line
        is that long. */
    juce::String withLinesCut (const juce::String& text, int longest = maxLaidOutLine);
}
