#include "lua_api/LBigInteger.h"

#include <luabind/luabind.hpp>

#include "lua_api/LMemoryBlock.h"
#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskLuaLimits.h"

#include <limits>

namespace
{
    using juce::BigInteger;

    int checkedBit (double value, const char* where, const char* argument)
    {
        return LBigInteger::checkedBit (value, where, argument);
    }

    // Reads start below bit 0 as zeros (the framework would index before its
    // storage): a start that is too far down reads nothing.
    struct ReadWindow
    {
        int start = 0;
        int count = 0;
        int shift = 0;   // how far the bits read move up
    };

    ReadWindow readWindow (double start, double count)
    {
        const auto first = TreskLuaArgs::clamped (start, -LBigInteger::bitLimit * 4, LBigInteger::bitLimit * 4);
        auto n = TreskLuaArgs::clamped (count, 0, LBigInteger::bitLimit * 4);

        if (first < 0)
        {
            n = juce::jmax ((int64_t) 0, n + first);
            return { 0, (int) n, (int) -first };
        }

        return { (int) first, (int) n, 0 };
    }

    /** A Lua error when the value has more than limit bits: multiplication,
        division and the modular operations take time that grows faster than
        the size. */
    const BigInteger& operand (const BigInteger& value, const char* where, const char* argument,
                               int limit = TreskLuaLimits::maxOperandBits)
    {
        const auto bits = value.getHighestBit() + 1;
        if (bits > limit)
            TreskLuaArgs::outOfRange (where, argument, bits);

        return value;
    }

    LBigInteger add (const BigInteger& a, const BigInteger& b)      { return a + b; }
    LBigInteger subtract (const BigInteger& a, const BigInteger& b) { return a - b; }

    LBigInteger multiply (const BigInteger& a, const BigInteger& b)
    {
        return operand (a, "BigInteger:__mul", "operand") * operand (b, "BigInteger:__mul", "operand");
    }

    LBigInteger divide (const BigInteger& a, const BigInteger& b)
    {
        return operand (a, "BigInteger:__div", "operand") / operand (b, "BigInteger:__div", "operand");
    }
    bool lessThan (const BigInteger& a, const BigInteger& b)        { return a.compare (b) < 0; }
    bool lessOrEqual (const BigInteger& a, const BigInteger& b)     { return a.compare (b) <= 0; }
    bool equal (const BigInteger& a, const BigInteger& b)           { return a.compare (b) == 0; }

    void swapWith (BigInteger& a, BigInteger& b)   { a.swapWith (b); }
    bool isZero (const BigInteger& a)              { return a.isZero(); }
    bool isOne (const BigInteger& a)               { return a.isOne(); }
    int toInteger (const BigInteger& a)            { return a.toInteger(); }
    void clear (BigInteger& a)                     { a.clear(); }

    void clearBit (BigInteger& a, double bit)
    {
        if (! std::isnan (bit) && bit >= 0.0 && bit < (double) LBigInteger::bitLimit)
            a.clearBit ((int) bit);   // bits at or above the limit are clear anyway
    }

    void setBit (BigInteger& a, double bit)
    {
        a.setBit (checkedBit (bit, "BigInteger:setBit", "bit"));
    }

    void setBitState (BigInteger& a, double bit, bool state)
    {
        a.setBit (checkedBit (bit, "BigInteger:setBit", "bit"), state);
    }

    void setRange (BigInteger& a, double start, double count, bool state)
    {
        const auto first = checkedBit (start, "BigInteger:setRange", "start");
        const auto n = checkedBit (count, "BigInteger:setRange", "count");
        a.setRange (first, n, state);
    }

    void insertBit (BigInteger& a, double bit, bool state)
    {
        a.insertBit (checkedBit (bit, "BigInteger:insertBit", "bit"), state);
    }

    LBigInteger getBitRange (const BigInteger& a, double start, double count)
    {
        const auto w = readWindow (start, count);
        auto bits = a.getBitRange (w.start, w.count);
        if (w.shift > 0 && ! bits.isZero())
            bits.shiftBits (w.shift, 0);
        return bits;
    }

    juce::uint32 getBitRangeAsInt (const BigInteger& a, double start, double count)
    {
        auto w = readWindow (start, count);
        w.count = juce::jmin (w.count, 32 - juce::jmin (w.shift, 32));

        if (w.count <= 0)
            return 0;

        const auto bits = (juce::uint64) a.getBitRangeAsInt (w.start, w.count);
        return (juce::uint32) (bits << w.shift);
    }

    void setBitRangeAsInt (BigInteger& a, double start, double count, double value)
    {
        const auto first = checkedBit (start, "BigInteger:setBitRangeAsInt", "start");
        const auto n = juce::jmin (32, checkedBit (count, "BigInteger:setBitRangeAsInt", "count"));
        a.setBitRangeAsInt (first, n, (juce::uint32) TreskLuaArgs::clamped (value, 0, 0xffffffffLL));
    }

    void shiftBits (BigInteger& a, double places, double start)
    {
        const auto n = TreskLuaArgs::checked (places, -LBigInteger::bitLimit + 1, LBigInteger::bitLimit - 1,
                                              "BigInteger:shiftBits", "places");
        const auto first = checkedBit (start, "BigInteger:shiftBits", "start");
        a.shiftBits ((int) n, first);
    }

    int countNumberOfSetBits (const BigInteger& a)   { return a.countNumberOfSetBits(); }
    int getHighestBit (const BigInteger& a)          { return a.getHighestBit(); }

    int findNextSetBit (const BigInteger& a, double start)
    {
        return a.findNextSetBit ((int) TreskLuaArgs::clamped (start, 0, std::numeric_limits<int>::max()));
    }

    int findNextClearBit (const BigInteger& a, double start)
    {
        return a.findNextClearBit ((int) TreskLuaArgs::clamped (start, 0, std::numeric_limits<int>::max()));
    }

    int compare (const BigInteger& a, const BigInteger& b)           { return a.compare (b); }
    int compareAbsolute (const BigInteger& a, const BigInteger& b)   { return a.compareAbsolute (b); }

    // The framework cannot divide into itself or put the remainder there.
    void divideBy (BigInteger& a, const BigInteger& divisor, BigInteger& remainder)
    {
        operand (a, "BigInteger:divideBy", "value");
        operand (divisor, "BigInteger:divideBy", "divisor");

        BigInteger quotient (a);
        BigInteger rest;
        quotient.divideBy (BigInteger (divisor), rest);
        a = quotient;
        remainder = rest;
    }

    /** The greatest common divisor of the magnitudes, by Euclid's algorithm
        with division. The framework's subtracts the smaller number from the
        larger one time after another once the two are of about one size, which
        for numbers such as 2^40 and 2^40 - 1 takes 2^40 steps. */
    LBigInteger findGreatestCommonDivisor (const BigInteger& a, const BigInteger& b)
    {
        BigInteger m (operand (a, "BigInteger:findGreatestCommonDivisor", "value", TreskLuaLimits::maxModulusBits));
        BigInteger n (operand (b, "BigInteger:findGreatestCommonDivisor", "operand", TreskLuaLimits::maxModulusBits));
        m.setNegative (false);
        n.setNegative (false);

        while (! n.isZero())
        {
            BigInteger quotient (m), rest;
            quotient.divideBy (n, rest);
            m.swapWith (n);
            n.swapWith (rest);
        }

        return m;
    }

    void exponentModulo (BigInteger& a, const BigInteger& exponent, const BigInteger& modulus)
    {
        operand (a, "BigInteger:exponentModulo", "value");
        operand (exponent, "BigInteger:exponentModulo", "exponent");
        operand (modulus, "BigInteger:exponentModulo", "modulus", TreskLuaLimits::maxModulusBits);

        if (modulus.isZero())
        {
            a.clear();
            return;
        }

        const BigInteger e (exponent), m (modulus);
        a.exponentModulo (e, m);
    }

    /** The value modulo m (m positive), from 0 to m - 1. */
    BigInteger residue (const BigInteger& value, const BigInteger& m)
    {
        BigInteger quotient (value), rest;
        quotient.setNegative (false);
        quotient.divideBy (m, rest);

        if (value.isNegative() && ! rest.isZero())
            rest = m - rest;

        return rest;
    }

    /** The inverse of a modulo a positive modulus, by the extended Euclidean
        algorithm; 0 when there is none. The framework's own ends by adding the
        modulus to its result one time after another, which for some values
        takes as many steps as the modulus is large, and first finds the
        greatest common divisor as findGreatestCommonDivisor does. */
    void inverseModulo (BigInteger& a, const BigInteger& modulus)
    {
        operand (a, "BigInteger:inverseModulo", "value");
        operand (modulus, "BigInteger:inverseModulo", "modulus", TreskLuaLimits::maxModulusBits);

        if (modulus.isZero() || modulus.isNegative() || modulus.isOne())
        {
            a.clear();
            return;
        }

        BigInteger r0 (modulus), r1 (residue (a, modulus)), t0, t1 (1);

        while (! r1.isZero())
        {
            BigInteger q (r0), rest;
            q.divideBy (r1, rest);

            r0 = r1;
            r1 = rest;

            BigInteger t (t0 - q * t1);
            t0 = t1;
            t1 = t;
        }

        if (! r0.isOne())
        {
            a.clear();
            return;
        }

        a = t0.isNegative() ? t0 + modulus : t0;
    }

    bool isNegative (const BigInteger& a)        { return a.isNegative(); }
    void setNegative (BigInteger& a, bool n)     { a.setNegative (n); }
    void negate (BigInteger& a)                  { a.negate(); }

    juce::String toString (const BigInteger& a, double base, double minimumLength)
    {
        const auto length = checkedBit (minimumLength, "BigInteger:toString", "length");
        const auto b = TreskLuaArgs::toInt (base);

        if (b != 2 && b != 8 && b != 10 && b != 16)
            return {};

        // Decimal digits come from one long division after another.
        if (b == 10)
            operand (a, "BigInteger:toString", "value", TreskLuaLimits::maxModulusBits);

        return a.toString (b, length);
    }

    void parseString (BigInteger& a, const juce::String& text, double base)
    {
        const auto b = TreskLuaArgs::toInt (base);
        if (b != 2 && b != 8 && b != 10 && b != 16)
            return;

        // Each digit shifts or multiplies the whole number read so far.
        const int bitsPerDigit = b == 2 ? 1 : (b == 8 ? 3 : 4);
        if (text.length() > TreskLuaLimits::maxOperandBits / bitsPerDigit)
            TreskLuaArgs::outOfRange ("BigInteger:parseString", "text", text.length());

        a.parseString (text, b);
    }

    LMemoryBlock toMemoryBlock (const BigInteger& a)   { return a.toMemoryBlock(); }

    // The framework counts the block's bits in an int: blocks wider than the
    // bit limit are refused before they overflow it.
    void loadFromMemoryBlock (BigInteger& a, const juce::MemoryBlock& block)
    {
        if ((int64_t) block.getSize() > LBigInteger::bitLimit / 8)
            TreskLuaArgs::outOfRange ("BigInteger:loadFromMemoryBlock", "size", (double) block.getSize());

        a.loadFromMemoryBlock (block);
    }
}

LBigInteger::LBigInteger (double value)
    : juce::BigInteger ((juce::int32) TreskLuaArgs::toInt (value))
{
}

int LBigInteger::checkedBit (double value, const char* where, const char* argument)
{
    return (int) TreskLuaArgs::checked (value, 0, bitLimit - 1, where, argument);
}

namespace
{
    void registerBigIntegerClasses (lua_State* L)
    {
        using namespace luabind;

        TreskLuaArgs::installErrorHandler();

        module (L)
        [
            class_<BigInteger> ("JUCEBigInteger"),

            class_<LBigInteger, bases<BigInteger>> ("BigInteger")
                .def (constructor<>())
                .def (constructor<double>())
                .def ("__add", &add)
                .def ("__sub", &subtract)
                .def ("__mul", &multiply)
                .def ("__div", &divide)
                .def ("__lt", &lessThan)
                .def ("__le", &lessOrEqual)
                .def ("__eq", &equal)
                .def ("swapWith", &swapWith)
                .def ("isZero", &isZero)
                .def ("isOne", &isOne)
                .def ("toInteger", &toInteger)
                .def ("clear", &clear)
                .def ("clearBit", &clearBit)
                .def ("setBit", &setBit)
                .def ("setBit", &setBitState)
                .def ("setRange", &setRange)
                .def ("insertBit", &insertBit)
                .def ("getBitRange", &getBitRange)
                .def ("getBitRangeAsInt", &getBitRangeAsInt)
                .def ("setBitRangeAsInt", &setBitRangeAsInt)
                .def ("shiftBits", &shiftBits)
                .def ("countNumberOfSetBits", &countNumberOfSetBits)
                .def ("findNextSetBit", &findNextSetBit)
                .def ("findNextClearBit", &findNextClearBit)
                .def ("getHighestBit", &getHighestBit)
                .def ("compare", &compare)
                .def ("compareAbsolute", &compareAbsolute)
                .def ("divideBy", &divideBy)
                .def ("findGreatestCommonDivisor", &findGreatestCommonDivisor)
                .def ("exponentModulo", &exponentModulo)
                .def ("inverseModulo", &inverseModulo)
                .def ("isNegative", &isNegative)
                .def ("setNegative", &setNegative)
                .def ("negate", &negate)
                .def ("toString", &toString)
                .def ("parseString", &parseString)
                .def ("toMemoryBlock", &toMemoryBlock)
                .def ("loadFromMemoryBlock", &loadFromMemoryBlock)
        ];
    }
}

void LBigInteger::wrapForLua (lua_State* L)
{
    registerBigIntegerClasses (L);
}
