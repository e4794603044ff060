/*
 * Checks how a juce::var of differing types is read as a number, an enumeration member or a text.
 * The first test fixes the plain reading, where an empty optional means that the value holds no
 * number at all. The expected results of the conversions to int, int64, double, float and enum
 * follow from that reading, plus truncation and a range, with the caller's fallback for what does
 * not fit. Three of the tests walk a table of cases. They share only the constants and the helper
 * below, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "foundation/TreskNumbers.h"

#include <cmath>

namespace
{
    // A NaN is unequal to itself, so EXPECT_EQ cannot match one; the tests use std::isnan or look
    // for the fallback instead.
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    constexpr int intMax = std::numeric_limits<int>::max();
    constexpr int intMin = std::numeric_limits<int>::min();

    // Holds a single 1, so a reading that looked inside the array would give 1.0 where the table
    // expects no number.
    juce::var anArray()
    {
        juce::Array<juce::var> a;
        a.add (1);
        return a;
    }
}

TEST (TreskNumbers, ValuesHoldTheNumberTheFrameworkWouldRead)
{
    struct Case { const char* what; juce::var value; std::optional<double> number; };
    // Text is read from its start for as long as it forms a number: "  -3.5e2 dB" skips the
    // blanks, gives -3.5 * 100 = -350 and drops the unit, while "0x10" stops at the x and leaves
    // 0. Text without digits is 0, not an empty optional; only void, array and binary values are
    // empty. The cast to int64 binds before the shift, so 1 << 40 is worked out in 64 bits.
    const Case cases[] = {
        { "int",                 7,                                 7.0 },
        { "int64",               (juce::int64) 1 << 40,             1099511627776.0 },
        { "double",              -2.5,                              -2.5 },
        { "true",                true,                              1.0 },
        { "false",               false,                             0.0 },
        { "text",                "  -3.5e2 dB",                     -350.0 },
        { "text with a plus",    "+7",                              7.0 },
        { "leading number",      "12abc",                           12.0 },
        { "no digits",           "abc",                             0.0 },
        { "empty text",          "",                                0.0 },
        { "two signs",           "--5",                             0.0 },
        { "hexadecimal",         "0x10",                            0.0 },
        { "a huge exponent",     "1e99999999999999999999",          inf },
        { "below the range",     "-1e400",                          -inf },
        { "too small",           "1e-400",                          0.0 },
        { "tiny without e",      juce::String ("0." + std::string (400, '0') + "1"), 0.0 },
        { "5000 digits",         juce::String (std::string (5000, '9')), inf },
        { "infinity",            "inf",                             inf },
        { "void",                juce::var(),                       std::nullopt },
        { "array",               anArray(),                         std::nullopt },
        { "binary",              juce::MemoryBlock (4, true),       std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto n = TreskNumbers::numberIn (c.value);
        // Ends the test at the first mismatch, so that *c.number below is read only when both
        // sides hold a number.
        ASSERT_EQ (n.has_value(), c.number.has_value());
        if (n)
        {
            EXPECT_EQ (*n, *c.number);
        }
    }

    // A NaN still counts as a number here, from text as from a double; turning it into the
    // fallback is left to the range-checked conversions.
    EXPECT_TRUE (std::isnan (*TreskNumbers::numberIn ("nan")));
    EXPECT_TRUE (std::isnan (*TreskNumbers::numberIn (notANumber)));
}

TEST (TreskNumbers, IntegersOutsideTheirRangeReadAsTheFallback)
{
    // Fallback -1 throughout, so that it shows.
    struct Case { const char* what; juce::var value; int low, high; int expected; };
    // 2147483648.0 is intMax + 1 and exact as a double, so it tests the very edge. Fractions are
    // cut towards zero: -3.9 gives -3, not -4. "abc" expects 0 and not the fallback, because it
    // reads as the number 0, which lies in the range; a void value has no number and gives -1.
    const Case cases[] = {
        { "the largest int",          intMax,                           intMin, intMax, intMax },
        { "the smallest int",         intMin,                           intMin, intMax, intMin },
        { "one beyond, as a double",  2147483648.0,                     intMin, intMax, -1 },
        { "one below, as a double",   -2147483649.0,                    intMin, intMax, -1 },
        { "beyond, as an int64",      (juce::int64) 1 << 40,            intMin, intMax, -1 },
        { "1e300",                    1.0e300,                          intMin, intMax, -1 },
        { "NaN",                      notANumber,                       intMin, intMax, -1 },
        { "-inf",                     -inf,                             intMin, intMax, -1 },
        { "truncated up",             -3.9,                             -5, 5,          -3 },
        { "truncated down",           3.9,                              -5, 5,          3 },
        { "the upper end, as text",   "20",                             0, 20,          20 },
        { "above the range, as text", "100000000",                      0, 20,          -1 },
        { "below the range",          -1,                               0, 20,          -1 },
        { "1e300 as text",            "1e300",                          intMin, intMax, -1 },
        { "NaN as text",              "nan",                            intMin, intMax, -1 },
        { "int max as text",          "2147483647",                     intMin, intMax, intMax },
        { "beyond as text",           "2147483648",                     intMin, intMax, -1 },
        { "a flag",                   true,                             0, 1,          1 },
        { "void",                     juce::var(),                      intMin, intMax, -1 },
        { "no digits",                "abc",                            intMin, intMax, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (TreskNumbers::toInt (c.value, -1, c.low, c.high), c.expected) << c.what;

    EXPECT_EQ (TreskNumbers::toInt (1.0e300, 4), 4);
    // The range applies to the truncated value: -0.5 becomes 0, which lies in 0 to 10. Checked
    // before truncation, it would give the fallback 4.
    EXPECT_EQ (TreskNumbers::toInt (-0.5, 4, 0, 10), 0);
}

TEST (TreskNumbers, WideIntegersAndRealsAreCheckedTheSameWay)
{
    constexpr auto int64Max = std::numeric_limits<juce::int64>::max();
    constexpr auto int64Min = std::numeric_limits<juce::int64>::min();

    // As a double, int64Max would round up to 2^63, one past the range, so this holds only if an
    // int64 is compared as an integer.
    EXPECT_EQ (TreskNumbers::toInt64 (int64Max, 0), int64Max);
    // -2^63 is exact as a double and is the lowest int64, so it belongs to the range, unlike
    // +2^63.
    EXPECT_EQ (TreskNumbers::toInt64 (-9223372036854775808.0, 0), int64Min);
    EXPECT_EQ (TreskNumbers::toInt64 (9223372036854775808.0, 5), 5);   // 2^63
    EXPECT_EQ (TreskNumbers::toInt64 (1.0e300, 5), 5);
    EXPECT_EQ (TreskNumbers::toInt64 (notANumber, 5), 5);
    EXPECT_EQ (TreskNumbers::toInt64 ("1700000000000", 5), 1700000000000);
    EXPECT_EQ (TreskNumbers::toInt64 (12, 5, 0, 10), 5);

    EXPECT_EQ (TreskNumbers::toDouble (juce::var (1.0e300), 2.0), 1.0e300);
    EXPECT_EQ (TreskNumbers::toDouble (juce::var (1.0e300), 2.0, -1.0e15, 1.0e15), 2.0);
    // Infinity gives the fallback even though no limits are passed.
    EXPECT_EQ (TreskNumbers::toDouble (juce::var (inf), 2.0), 2.0);
    EXPECT_EQ (TreskNumbers::toDouble (juce::var ("nan"), 2.0), 2.0);
    EXPECT_EQ (TreskNumbers::toDouble (juce::var ("0.25"), 2.0, 0.0, 1.0), 0.25);
    EXPECT_EQ (TreskNumbers::toDouble (juce::var(), 2.0), 2.0);

    EXPECT_EQ (TreskNumbers::toFloat (juce::var (1.0e300), 0.5f), 0.5f);   // beyond the float range
    // The largest float is about 3.4e38, so 3.0e38 still fits and comes back rounded to the
    // nearest float.
    EXPECT_EQ (TreskNumbers::toFloat (juce::var (3.0e38), 0.5f), 3.0e38f);
    // Out of range means the fallback 0.5, not the nearer limit 1.
    EXPECT_EQ (TreskNumbers::toFloat (juce::var (2.0), 0.5f, 0.0f, 1.0f), 0.5f);
}

TEST (TreskNumbers, EnumerationsTakeOnlyTheirMembers)
{
    enum class Position { none, left, right, above, below };

    struct Case { juce::var value; Position expected; };
    // The members run from 0 to 4, so 5 and -1 are the first values outside on either side; 3.5 is
    // cut to 3, which is above.
    const Case cases[] = {
        { 2, Position::right }, { "4", Position::below }, { 0, Position::none }, { 3.5, Position::above },
        { intMax, Position::below }, { 5, Position::below }, { -1, Position::below }, { notANumber, Position::below },
        { 1.0e300, Position::below }, { juce::var(), Position::below },
    };

    for (const auto& c : cases)
        EXPECT_EQ (TreskNumbers::toEnum (c.value, Position::below, Position::none, Position::below), c.expected)
            << c.value.toString();
}

TEST (TreskNumbers, EveryValueHasAText)
{
    // The framework's own text of a NaN casts it to an int.
    EXPECT_EQ (TreskNumbers::toText (notANumber), "nan");
    // Apart from a NaN, a double has to read exactly as the framework writes it.
    EXPECT_EQ (TreskNumbers::toText (inf), juce::var (inf).toString());
    EXPECT_EQ (TreskNumbers::toText (1.0e300), juce::var (1.0e300).toString());
    EXPECT_EQ (TreskNumbers::toText (42), "42");
    // Text passes through untouched; taken as a number first, it would come out as 0.
    EXPECT_EQ (TreskNumbers::toText ("0xff000000"), "0xff000000");
    EXPECT_EQ (TreskNumbers::toText (juce::var()), "");
}
