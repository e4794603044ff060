#pragma once

#include <juce_core/juce_core.h>

/** The part of a text that the framework lays out, and the work that takes.

    The framework's text layouts make work and memory for every character
    they are given, not only for those they show: a fitted line of eight
    million characters (a button's caption, a combo item, a menu item, a text
    drawn in a paint method) takes 2.4 GB and seconds at each paint, and a
    text laid out in balanced lines (a tooltip) is laid out again at up to
    twenty widths. Every text that a panel file or a script hands to them
    passes here: the start of a longer one is shown, an ellipsis as its last
    character, while the whole text stays where it is a value (a property,
    an entry of a value map), as a label keeps it. */
class TreskShownText
{
public:
    /** The most characters of one text laid out in lines: a label, a
        button, a combo or menu item, a slider's text, a drawn text, a glyph
        arrangement. Also the longest line an editor takes: the framework's
        editor counts the characters of a word in 16 bits. In a sanitized
        build a fitted text of this length takes 30 to 80 ms to lay out, and
        drawn in wrapped lines up to 340 ms. */
    static constexpr int maxChars = 64 * 1024 - 1;

    /** The most characters laid out in balanced lines (a tooltip, a bubble,
        an alert window's texts): such a layout is tried at many widths, in
        time that grows faster than the length (10 ms at this length in a
        sanitized build, 400 ms to 800 ms at 32 K to 64 K). */
    static constexpr int maxBalancedChars = 2048;

    /** The text as a layout of lines takes it: the text itself when it has
        at most maxChars characters, else its first maxChars - 1 and an
        ellipsis. Only the start of the text is read. */
    static juce::String of (const juce::String& text);

    /** The same for a layout in balanced lines (maxBalancedChars). */
    static juce::String balanced (const juce::String& text);

    /** The whole text when shown is what of() gives of it, else shown: what
        a widget that shows the start of its value gives back as its text. */
    static juce::String wholeOf (const juce::String& shown, const juce::String& whole);

    /** The characters a wrapping editor lays out to break the text's long
        words into lines: it lays the rest of such a word out again for each
        line, at every layout (each change, paint and caret move). Counted at
        one character a line, the narrowest any editor breaks at: a word of n
        characters costs n (n + 1) / 2. Words of up to maxFreeWord characters
        are left out: they cost at most 32 layouts a character, in proportion
        to the text's length as the rest of its layout does. */
    static juce::int64 wrapWork (const juce::String& text);

    /** Characters of a word that wrapWork leaves out. */
    static constexpr int maxFreeWord = 64;

    /** The longest word an editor breaks into lines: at one pixel wide a
        pass over a word of 1024 characters takes 80 ms in a sanitized build
        (5 ms at 100 pixels), one of 2048 four times that. */
    static constexpr int maxWrappedWord = 1024;

    /** The most wrapWork of a text an editor wraps: four words of the
        longest kind, about 320 ms a pass at one pixel in a sanitized build.
        300 words of 1,000 characters, 150 million, took 81 s to set. */
    static constexpr juce::int64 maxWrapWork = 4 * (juce::int64) maxWrappedWord * (maxWrappedWord + 1) / 2;

    /** Whether an editor breaks the text into lines in bounded work: no word
        past maxWrappedWord, and wrapWork within maxWrapWork. */
    static bool wrapsInBoundedWork (const juce::String& text);

    /** The most characters an editor holds: it lays the whole text out
        when it is set, and measures every line again at each change (at
        this length in a sanitized build 70 to 220 ms to set, up to 70 ms a
        key in 100,000 lines). */
    static constexpr int maxEditedChars = 1024 * 1024;

    /** Whether an editor takes the text whole in bounded work: at most
        maxEditedChars characters and no line longer than maxChars (the
        framework's editor counts the characters of a word in 16 bits). Only
        the start of a longer text is read. */
    static bool isEditedWhole (const juce::String& text);

    /** How many characters of the text, from its start, go in between the
        `before` characters of a line and its `after` ones with no line
        longer than `longest` and at most `room` characters in all: what an
        editor takes of a text typed or pasted into it. */
    static int fittingStart (const juce::String& text, int before, int after, int longest, int room);

    /** The most pixels on the device that an editor's text reaches from its
        start, across or down. The framework draws each glyph of a line that
        an editor or a code editor shows, however far outside it lies, and
        places it in 24.8 fixed point: a glyph past 2^23 pixels from where
        the drawing starts overflows (a line of 3,000,000 characters in the
        sidebar's editor was 31 million pixels wide). Half of that range: the
        other half is for where the editor stands and how far it scrolled. */
    static constexpr double maxEditorExtent = 4.0 * 1024 * 1024;
};
