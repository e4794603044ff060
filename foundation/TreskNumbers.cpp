/*
 * Converts loosely typed property values to numbers, handing back the caller's fallback when a
 * value holds no number or lies outside the range. Most reads go through numberIn, which reduces a
 * value to a double, and are then truncated if needed and range-checked before the final cast.
 * Values already held as integers skip the double and are compared as integers. No state is kept,
 * and the fallback itself is not checked against the range.
 */
#include "foundation/TreskNumbers.h"

#include <charconv>
#include <cmath>

namespace
{
    bool isBlank (char c) noexcept { return c == ' ' || (c >= 9 && c <= 13); }
    bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

    /** The longest leading number looked at; digits beyond it do not change
        what a property can use. */
    constexpr int maxNumberLength = 1024;

    // Reads a null-terminated text and ignores what follows the number: "  -12.5px" gives -12.5.
    double leadingNumber (const char* p) noexcept
    {
        while (isBlank (*p))
            ++p;

        const bool negative = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;

        // The reader below takes a sign of its own; a second one is no number.
        if (*p == '-' || *p == '+')
            return 0.0;

        const char* end = p;
        while (*end != 0 && end - p < maxNumberLength)
            ++end;

        double result = 0.0;
        const auto [stop, error] = std::from_chars (p, end, result, std::chars_format::general);

        if (stop == p)
            return 0.0;

        // from_chars leaves the result untouched here, so the text has to tell the two cases
        // apart: 1e999 becomes infinity, 1e-999 becomes 0.
        if (error == std::errc::result_out_of_range)
        {
            // Too large or too small for a double: which one the digits tell.
            bool overflow = false;
            bool exponent = false;

            for (auto* c = p; c < stop; ++c)
            {
                if (*c == 'e' || *c == 'E')
                {
                    exponent = true;
                    overflow = c[1] != '-';
                    break;
                }
            }

            // Without an exponent the first character decides: a 4 followed by 400 zeros is too
            // large, 0.000... with 400 zeros before its first other digit is too small.
            if (! exponent)
                overflow = isDigit (*p) && *p != '0';

            result = overflow ? std::numeric_limits<double>::infinity() : 0.0;
        }

        return negative ? -result : result;
    }

    template <typename Int>
    Int withinOr (Int n, Int fallback, Int low, Int high) noexcept
    {
        return n >= low && n <= high ? n : fallback;
    }
}

std::optional<double> TreskNumbers::numberIn (const juce::var& value) noexcept
{
    if (value.isInt() || value.isInt64() || value.isDouble())
        return (double) value;

    if (value.isBool())
        return (bool) value ? 1.0 : 0.0;

    // The temporary string lives until the full expression ends, so the pointer stays valid during
    // the read.
    if (value.isString())
        return leadingNumber (value.toString().toRawUTF8());

    return std::nullopt;
}

double TreskNumbers::toDouble (double value, double fallback, double low, double high) noexcept
{
    return std::isfinite (value) && value >= low && value <= high ? value : fallback;
}

double TreskNumbers::toDouble (const juce::var& value, double fallback, double low, double high) noexcept
{
    const auto n = numberIn (value);
    return n ? toDouble (*n, fallback, low, high) : fallback;
}

float TreskNumbers::toFloat (const juce::var& value, float fallback, float low, float high) noexcept
{
    // The range is checked as double before narrowing, so 1e300 gives the fallback and never
    // reaches the float cast.
    return (float) toDouble (value, (double) fallback, (double) low, (double) high);
}

int TreskNumbers::toInt (double value, int fallback, int low, int high) noexcept
{
    if (! std::isfinite (value))
        return fallback;

    // Truncation comes before the check, so 10.9 passes a high of 10 and -0.5 passes a low of 0.
    // The cast comes after it, because converting a double outside the int range is undefined.
    const double whole = std::trunc (value);
    return whole >= (double) low && whole <= (double) high ? (int) whole : fallback;
}

int TreskNumbers::toInt (const juce::var& value, int fallback, int low, int high) noexcept
{
    if (value.isInt())
        return withinOr ((int) value, fallback, low, high);

    if (value.isInt64())
    {
        // Compared at 64 bits, since narrowing first could turn 4294967297 into 1.
        const auto n = (juce::int64) value;
        return n >= low && n <= high ? (int) n : fallback;
    }

    const auto n = numberIn (value);
    return n ? toInt (*n, fallback, low, high) : fallback;
}

juce::int64 TreskNumbers::toInt64 (const juce::var& value, juce::int64 fallback, juce::int64 low, juce::int64 high) noexcept
{
    // Integers stay out of double, which would round 9007199254740993 to 9007199254740992.
    if (value.isInt() || value.isInt64())
        return withinOr ((juce::int64) value, fallback, low, high);

    const auto n = numberIn (value);
    if (! n || ! std::isfinite (*n))
        return fallback;

    // 2^63 itself is the first double beyond the range.
    constexpr double limit = 9223372036854775808.0;
    const double whole = std::trunc (*n);

    // The lower end is included because -2^63 fits an int64; the negated form also rejects
    // anything that fails to compare.
    if (! (whole >= -limit && whole < limit))
        return fallback;

    return withinOr ((juce::int64) whole, fallback, low, high);
}

juce::String TreskNumbers::toText (const juce::var& value)
{
    if (value.isDouble() && std::isnan ((double) value))
        return "nan";

    return value.toString();
}
