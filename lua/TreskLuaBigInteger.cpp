/*
 * Gives scripts a bit field on top of a juce::BigInteger. Positions and counts arrive as doubles
 * and go through belowLimit, which raises a Lua error for NaN or too large a number and truncates
 * the rest; setRange and clearRange also cut their range at bit 0 through rangeFrom. Operations
 * whose result can grow large, a shift upwards and toString, check its size before they build it.
 */
#include "lua/TreskLuaBigInteger.h"

#include <luabind/luabind.hpp>

#include "lua_api/LBigInteger.h"
#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskLuaLimits.h"

#include <cmath>

namespace
{
    constexpr int64_t limit = LBigInteger::bitLimit;

    /** A position or count below the limit, truncated toward zero; anything
        far below 0 stands as -limit, which reaches no bit either. */
    int64_t belowLimit (double number, const char* method, const char* argument)
    {
        // NaN needs its own test because every ordered comparison with it is false.
        if (std::isnan (number) || number >= (double) limit)
            TreskLuaArgs::outOfRange (juce::String ("TreskLuaBigInteger:") + method, argument, number);

        // The clamp comes before the cast, since int64_t cannot hold a number such as -1e300.
        // Truncation makes -0.5 bit 0, not a bit below it.
        return number <= (double) -limit ? -limit : (int64_t) number;
    }

    /** The first bit and count of a range, cut to the bits from 0 upwards. */
    struct Range
    {
        int first = 0;
        int count = 0;
    };

    Range rangeFrom (double firstBit, double numBits, const char* method)
    {
        auto first = belowLimit (firstBit, method, "bit");
        auto count = belowLimit (numBits, method, "count");

        // The part below bit 0 is taken off the count: first = -3 with count = 10 becomes bits 0
        // to 6. With count = 2 nothing is left, and the -1 is raised to 0 below.
        if (first < 0)
        {
            count += first;
            first = 0;
        }

        return { (int) first, (int) std::max ((int64_t) 0, count) };
    }
}

TreskLuaBigInteger::TreskLuaBigInteger (int number)
    : value ((juce::uint32) (number < 0 ? -(int64_t) number : (int64_t) number))   // no int holds -INT_MIN
{
    // Sign and magnitude are kept apart, so bit reads see no two's complement: -5 has just bits 0
    // and 2 set.
    value.setNegative (number < 0);
}

void TreskLuaBigInteger::clear()
{
    value.clear();
}

void TreskLuaBigInteger::clearBit (double bit)
{
    // A negative position passes the check but names no bit, so the call changes nothing.
    const auto b = belowLimit (bit, "clearBit", "bit");
    if (b >= 0)
        value.clearBit ((int) b);
}

void TreskLuaBigInteger::clearRange (double firstBit, double numBits)
{
    const auto range = rangeFrom (firstBit, numBits, "clearRange");
    if (range.count > 0)
        value.setRange (range.first, range.count, false);
}

void TreskLuaBigInteger::setBit (double bit, bool state)
{
    const auto b = belowLimit (bit, "setBit", "bit");
    if (b >= 0)
        value.setBit ((int) b, state);
}

bool TreskLuaBigInteger::getBit (double bit) const
{
    const auto b = belowLimit (bit, "getBit", "bit");
    return b >= 0 && value[(int) b];
}

void TreskLuaBigInteger::setRange (double firstBit, double numBits)
{
    const auto range = rangeFrom (firstBit, numBits, "setRange");
    if (range.count > 0)
        value.setRange (range.first, range.count, true);
}

int TreskLuaBigInteger::getBitRangeAsInt (double firstBit, double numBits) const
{
    // Nothing is read below bit 0: a range that starts there reads nothing.
    const auto first = belowLimit (firstBit, "getBitRangeAsInt", "bit");
    // The result is a single int, so a larger count is cut to 32 and raises no error.
    const auto count = std::min ((int64_t) 32, belowLimit (numBits, "getBitRangeAsInt", "count"));

    // An empty value has -1 as its highest bit, so each position from 0 upwards ends here.
    if (first < 0 || count <= 0 || first > value.getHighestBit())
        return 0;

    // With 32 bits read, the top one becomes the sign: 32 set bits return -1.
    return (int) (int32_t) value.getBitRangeAsInt ((int) first, (int) count);
}

void TreskLuaBigInteger::setBitRangeAsInt (double firstBit, double numBits, int64_t bits)
{
    const auto first = belowLimit (firstBit, "setBitRangeAsInt", "bit");
    const auto count = std::min ((int64_t) 32, belowLimit (numBits, "setBitRangeAsInt", "count"));
    auto low = (juce::uint32) (uint64_t) bits;

    // The source moves on one bit even where the target lies below bit 0. With first = -2, count =
    // 4 and bits = 13 (binary 1101), the two lowest source bits are dropped and bits 0 and 1 are
    // both set.
    for (int64_t i = 0; i < count; ++i, low >>= 1)
        if (first + i >= 0)
            value.setBit ((int) (first + i), (low & 1) != 0);
}

void TreskLuaBigInteger::shiftBits (double places, double firstBit)
{
    const auto first = belowLimit (firstBit, "shiftBits", "bit");

    // Both directions are limited here, whereas belowLimit would only clamp a far negative shift.
    if (std::isnan (places) || std::abs (places) >= (double) limit)
        TreskLuaArgs::outOfRange ("TreskLuaBigInteger:shiftBits", "places", places);

    const auto n = (int) places;
    const auto highest = value.getHighestBit();

    if (highest < 0 || n == 0)
        return;

    // Only a shift upwards makes the value longer: highest bit 7 moved by 8 needs (7 + 1 + 8) / 8
    // = 2 bytes.
    if (n > 0)
        TreskLuaLimits::checkBytes (((double) highest + 1.0 + n) / 8.0, "TreskLuaBigInteger:shiftBits", "places", n);

    value.shiftBits (n, (int) std::max ((int64_t) 0, first));
}

const juce::String TreskLuaBigInteger::toString (double base, double minimumLength) const
{
    // Evaluated before the base is looked at, so a length beyond the limit is an error for an
    // unsupported base too.
    const auto minimum = (int) std::max ((int64_t) 0, belowLimit (minimumLength, "toString", "length"));
    const auto b = TreskLuaArgs::toInt (base);

    if (b != 2 && b != 8 && b != 10 && b != 16)
        return {};

    // The digits come from a copy without its sign, and "-" goes in front after the padding: -5 in
    // base 2 with minimum 4 gives "-0101", one character more than the minimum.
    auto magnitude = value;
    magnitude.setNegative (false);
    const auto highest = magnitude.getHighestBit();
    juce::String digits;

    if (b == 10)
    {
        // Each decimal digit is a long division of the whole number.
        if (highest + 1 > TreskLuaLimits::maxModulusBits)
            TreskLuaArgs::outOfRange ("TreskLuaBigInteger:toString", "value", highest + 1);

        digits = magnitude.toString (10, minimum);
    }
    else
    {
        // Written digit by digit from the top: the framework's own puts each
        // digit in front of all the others, which grows with the square.
        const int bitsPerDigit = b == 2 ? 1 : (b == 8 ? 3 : 4);
        // Highest bit 8 in base 16 gives 8 / 4 + 1 = 3 digits. Zero has no digits of its own, so
        // its text is padding alone, and empty for a minimum of 0.
        const int count = highest < 0 ? 0 : highest / bitsPerDigit + 1;
        const int length = std::max (count, minimum);
        TreskLuaLimits::checkBytes (length, "TreskLuaBigInteger:toString", "length", length);

        std::string text ((size_t) (length - count), '0');
        text.reserve ((size_t) length);

        // Starts at the top digit: 0x2f has highest bit 5 and so 2 digits, read at bit 4 ("2") and
        // then at bit 0 ("f").
        for (int digit = count; --digit >= 0;)
            text += "0123456789abcdef"[magnitude.getBitRangeAsInt (digit * bitsPerDigit, bitsPerDigit)];

        digits = juce::String (text);
    }

    return value.isNegative() ? "-" + digits : digits;
}

void TreskLuaBigInteger::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using B = TreskLuaBigInteger;

    TreskLuaArgs::installErrorHandler();

    module (L)
    [
        class_<B> ("TreskLuaBigInteger")
            .def (constructor<int>())
            .def ("clear", &B::clear)
            .def ("clearBit", &B::clearBit)
            .def ("clearRange", &B::clearRange)
            .def ("setBit", &B::setBit)
            .def ("getBit", &B::getBit)
            .def ("setRange", &B::setRange)
            .def ("getBitRangeAsInt", &B::getBitRangeAsInt)
            .def ("setBitRangeAsInt", &B::setBitRangeAsInt)
            .def ("shiftBits", &B::shiftBits)
            .def ("toString", &B::toString)
    ];
}
