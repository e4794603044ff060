#pragma once

#include <juce_core/juce_core.h>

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
        pane): the framework's glyph layout of a longer one takes memory by
        the gigabyte and stalls, and its text editor counts the characters of
        a word in 16 bits. */
    constexpr int maxLaidOutLine = 64 * 1024 - 1;

    /** The length of the text's longest line. */
    int longestLine (const juce::String& text);

    /** The most characters of a word a text editor breaks into lines: it
        lays the rest of such a word out again for each line, at every layout
        (each change, paint and caret move). In a sanitized build a pass over
        a word of 1024 characters takes 5 ms at 100 pixels wide and 80 ms at
        one pixel; 2048 characters take four times that. */
    constexpr int maxWrappedWord = 1024;

    /** The length of the text's longest run of characters that are not
        white space (a word, as the framework's text editor splits it). */
    int longestWord (const juce::String& text);

    /** The text with every line longer than maxLaidOutLine cut there (an
        ellipsis ends it); the text itself when no line is that long. */
    juce::String withLinesCut (const juce::String& text);
}
