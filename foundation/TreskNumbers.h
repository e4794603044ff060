#pragma once

#include <juce_core/juce_core.h>

#include <limits>
#include <optional>

/** Numbers read from property values, which files and scripts fill with
    anything: every read is checked (a number at all, finite, within the
    range the reader can take) before integer code or the framework sees it,
    and a value that fails the check reads as the reader's fallback (the
    property's default). */
namespace TreskNumbers
{
    /** The most decimals a number is ever formatted with; the framework's
        formatting needs stack space in proportion to the count. */
    constexpr int maxDecimalPlaces = 20;

    /** The largest length in pixels (a size, a margin, an offset) a property
        gives; beyond it sums of coordinates could overflow an int. */
    constexpr int maxPixels = 1 << 16;

    /** The largest magnitude of a value, a range end or a step: up to it
        whole numbers and their differences stay exact in a double. */
    constexpr double maxValue = 1.0e15;

    /** The number a value holds, read as the framework reads one but without
        its undefined cases: ints, 64-bit ints and doubles as they are (NaN
        and the infinities included), booleans as 0 or 1, texts by their
        leading number (blanks, a sign, digits, a fraction, an exponent;
        "nan" and "inf" as such; 0 without digits; a number beyond the double
        range as an infinity). Void values, objects, arrays and binary data
        hold none. */
    std::optional<double> numberIn (const juce::var& value) noexcept;

    /** The number when it is finite and within [low, high]; else fallback. */
    double toDouble (double value, double fallback,
                     double low = std::numeric_limits<double>::lowest(),
                     double high = std::numeric_limits<double>::max()) noexcept;

    double toDouble (const juce::var& value, double fallback,
                     double low = std::numeric_limits<double>::lowest(),
                     double high = std::numeric_limits<double>::max()) noexcept;

    float toFloat (const juce::var& value, float fallback,
                   float low = std::numeric_limits<float>::lowest(),
                   float high = std::numeric_limits<float>::max()) noexcept;

    /** The number truncated toward zero when that lies within [low, high];
        else fallback. */
    int toInt (double value, int fallback,
               int low = std::numeric_limits<int>::min(),
               int high = std::numeric_limits<int>::max()) noexcept;

    int toInt (const juce::var& value, int fallback,
               int low = std::numeric_limits<int>::min(),
               int high = std::numeric_limits<int>::max()) noexcept;

    juce::int64 toInt64 (const juce::var& value, juce::int64 fallback,
                         juce::int64 low = std::numeric_limits<juce::int64>::min(),
                         juce::int64 high = std::numeric_limits<juce::int64>::max()) noexcept;

    /** A member of an enumeration whose members run from first to last
        without gaps, read as toInt reads an integer. */
    template <typename Enum>
    Enum toEnum (const juce::var& value, Enum fallback, Enum first, Enum last) noexcept
    {
        return static_cast<Enum> (toInt (value, static_cast<int> (fallback), static_cast<int> (first),
                                         static_cast<int> (last)));
    }

    /** The value's text, as the framework writes it, for every value: the
        framework's own text of a NaN is undefined, here it is "nan". */
    juce::String toText (const juce::var& value);
}
