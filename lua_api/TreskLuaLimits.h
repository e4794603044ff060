#pragma once

// What one call of a bound function may make or do, whatever its arguments:
// beyond these it raises the out-of-range error instead.

#include <juce_core/juce_core.h>

#include "foundation/TreskShownText.h"

struct lua_State;

namespace TreskLuaLimits
{
    /** The bytes of one text or block that a script call makes: the size
        limit of files read from outside. */
    size_t maxBytes() noexcept;

   #if TRESK_TEST_HOOKS
    /** Lowers (or restores, with 0) the byte limit for a process that runs
        many scripts at once. */
    void setMaxBytesForTests (size_t bytes) noexcept;
   #endif

    /** The entries of one list of texts (each entry a framework text). */
    size_t maxListSize() noexcept;

    /** The folder entries one search of a folder looks at (it stops there,
        with a warning): a recursive search from the root walks the whole
        file system. */
    size_t maxEntriesVisited() noexcept;

   #if TRESK_TEST_HOOKS
    /** Sets (or restores, with 0) that bound. */
    void setMaxEntriesVisitedForTests (size_t entries) noexcept;
   #endif

    /** Decimal places of a number written as text. */
    constexpr int maxDecimalPlaces = 20;

    /** Characters of a wildcard pattern. */
    constexpr int maxWildcardLength = 1024;

    /** Characters an alert window lays out with balanced line lengths: its
        title, and its text blocks together. The framework cuts its message
        there; its layout of a text block takes time that grows with the
        square of the longest word, again at each change of the window
        (TreskShownText::maxBalancedChars). */
    constexpr int maxAlertTextLength = TreskShownText::maxBalancedChars;

    /** Characters a bubble message lays out with balanced line lengths, twice
        a show: a text of words there takes about 10 ms a layout in a
        sanitized build (400 ms at 32 K, and its cost grows faster than the
        length): TreskShownText::maxBalancedChars. */
    constexpr int maxBubbleTextLength = TreskShownText::maxBalancedChars;

    /** Characters of a time format, and of the text it gives (field widths
        widen a short format to any length). */
    constexpr int maxTimeFormatLength = 1024;
    constexpr int maxTimeTextLength = 64 * 1024;

    /** Bits of a big integer that a multiplication, division or modular
        operation takes; work there grows with the square of the size. */
    constexpr int maxOperandBits = 16384;

    /** Bits of the numbers of exponentModulo (its modulus), inverseModulo and
        findGreatestCommonDivisor, and of a number written in decimal, where
        work grows with the cube of the size. */
    constexpr int maxModulusBits = 4096;

    /** Hex digits of bit.tohex (the most LuaBitOp writes). */
    constexpr int maxHexDigits = 8;

    /** Makes bit.tohex of the state raise "bit.tohex: count out of range (n)"
        for a digit count outside -maxHexDigits to maxHexDigits, which LuaBitOp
        would turn into a length for a buffer of eight bytes. Call once the
        module is open. */
    void guardHexDigits (lua_State* L);

    /** Throws "<where>: <argument> out of range (<shown>)" when bytes is above
        maxBytes. */
    void checkBytes (double bytes, const juce::String& where, const char* argument, double shown);

    /** The same for the length of a list. */
    void checkListSize (double entries, const juce::String& where, const char* argument, double shown);
}
