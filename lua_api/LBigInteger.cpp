/*
 * Turns Lua numbers, which arrive as doubles, into bit positions and counts that the framework's
 * big integer can take as ints. Calls that would set or move bits raise an error for a position
 * outside the limit, while reads and searches clamp theirs and clearBit ignores it. Operations
 * that change a number while still reading their other arguments work on copies, because a script
 * may pass one object in several places. Results go back as LBigInteger, the type that carries the
 * script methods, and the functions take the framework's base type as arguments.
 */
#include "lua_api/LBigInteger.h"

#include <luabind/luabind.hpp>

#include "lua_api/LMemoryBlock.h"
#include "lua_api/TreskLuaArguments.h"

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
        // Never below 0, so it can be given to the framework as it is.
        int start = 0;
        // Bits left to read once those below bit 0 are taken off.
        int count = 0;
        int shift = 0;   // how far the bits read move up
    };

    // Example: start -3 and count 8 cover three zeros and then bits 0 to 4, which gives start 0,
    // count 5 and shift 3.
    ReadWindow readWindow (double start, double count)
    {
        // Both values are held within 4 * 2^24 = 67108864, so their sum and the casts to int below
        // cannot overflow. A negative count becomes 0 and reads nothing.
        const auto first = TreskLuaArgs::clamped (start, -LBigInteger::bitLimit * 4, LBigInteger::bitLimit * 4);
        auto n = TreskLuaArgs::clamped (count, 0, LBigInteger::bitLimit * 4);

        if (first < 0)
        {
            // A window lying wholly below bit 0 comes out empty: start -10 with count 4 gives -6,
            // raised to 0.
            n = juce::jmax ((int64_t) 0, n + first);
            return { 0, (int) n, (int) -first };
        }

        return { (int) first, (int) n, 0 };
    }

    // The framework's operators return a plain BigInteger, which the converting constructor turns
    // into the script's type.
    LBigInteger add (const BigInteger& a, const BigInteger& b)      { return a + b; }
    LBigInteger subtract (const BigInteger& a, const BigInteger& b) { return a - b; }
    LBigInteger multiply (const BigInteger& a, const BigInteger& b) { return a * b; }
    LBigInteger divide (const BigInteger& a, const BigInteger& b)   { return a / b; }
    // Lua works out > and >= by swapping the operands of these two, and ~= by negating equality,
    // so three comparisons serve all six operators.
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
        // The range is tested on the double, since casting one that does not fit an int is
        // undefined. A position outside it is ignored without an error, unlike in setBit.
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
        // Reading 5 (binary 101) from -2 with count 5 gives start 0, count 3 and shift 2: the bits
        // read are 5, and moved up they make 20.
        const auto w = readWindow (start, count);
        auto bits = a.getBitRange (w.start, w.count);
        // Zero stays zero however far it moves, so the shift is skipped.
        if (w.shift > 0 && ! bits.isZero())
            bits.shiftBits (w.shift, 0);
        return bits;
    }

    juce::uint32 getBitRangeAsInt (const BigInteger& a, double start, double count)
    {
        auto w = readWindow (start, count);
        // Leaves room for the zeros below, so that the shifted result fits 32 bits: start -8 with
        // count 40 has shift 8 and reads 24 bits. From a shift of 32 on, nothing is left to read.
        w.count = juce::jmin (w.count, 32 - juce::jmin (w.shift, 32));

        // Besides the empty read, this keeps the shift below under 32; shifting a 64-bit value by
        // 64 or more would be undefined.
        if (w.count <= 0)
            return 0;

        const auto bits = (juce::uint64) a.getBitRangeAsInt (w.start, w.count);
        return (juce::uint32) (bits << w.shift);
    }

    void setBitRangeAsInt (BigInteger& a, double start, double count, double value)
    {
        const auto first = checkedBit (start, "BigInteger:setBitRangeAsInt", "start");
        // The count is checked before it is cut to 32, so 40 writes 32 bits but a count at the bit
        // limit still raises an error.
        const auto n = juce::jmin (32, checkedBit (count, "BigInteger:setBitRangeAsInt", "count"));
        // Values outside 32 bits stop at the ends and do not wrap: -1 writes zeros and 2^32 writes
        // all ones.
        a.setBitRangeAsInt (first, n, (juce::uint32) TreskLuaArgs::clamped (value, 0, 0xffffffffLL));
    }

    void shiftBits (BigInteger& a, double places, double start)
    {
        // Negative places move the bits down, so the range is the same on both sides of 0. Bits
        // below start stay where they are.
        const auto n = TreskLuaArgs::checked (places, -LBigInteger::bitLimit + 1, LBigInteger::bitLimit - 1,
                                              "BigInteger:shiftBits", "places");
        const auto first = checkedBit (start, "BigInteger:shiftBits", "start");
        a.shiftBits ((int) n, first);
    }

    int countNumberOfSetBits (const BigInteger& a)   { return a.countNumberOfSetBits(); }
    int getHighestBit (const BigInteger& a)          { return a.getHighestBit(); }

    int findNextSetBit (const BigInteger& a, double start)
    {
        // A negative start searches from bit 0. A start above the highest set bit finds nothing,
        // which the framework reports as -1.
        return a.findNextSetBit ((int) TreskLuaArgs::clamped (start, 0, std::numeric_limits<int>::max()));
    }

    int findNextClearBit (const BigInteger& a, double start)
    {
        // Bits above the highest set one count as clear, so this search does find a position.
        return a.findNextClearBit ((int) TreskLuaArgs::clamped (start, 0, std::numeric_limits<int>::max()));
    }

    int compare (const BigInteger& a, const BigInteger& b)           { return a.compare (b); }
    // Ignores the signs: -5 is below 3 for compare but above it here.
    int compareAbsolute (const BigInteger& a, const BigInteger& b)   { return a.compareAbsolute (b); }

    // The framework cannot divide into itself or put the remainder there.
    void divideBy (BigInteger& a, const BigInteger& divisor, BigInteger& remainder)
    {
        // The division runs wholly on copies, and the arguments are written only once it is done.
        // Dividing 17 by 5 leaves 3 in a and 2 in remainder.
        BigInteger quotient (a);
        BigInteger rest;
        quotient.divideBy (BigInteger (divisor), rest);
        a = quotient;
        // Assigned last, so if a script passes the number itself as the remainder, it ends up
        // holding the remainder and not the quotient.
        remainder = rest;
    }

    LBigInteger findGreatestCommonDivisor (const BigInteger& a, const BigInteger& b)
    {
        return a.findGreatestCommonDivisor (b);
    }

    void exponentModulo (BigInteger& a, const BigInteger& exponent, const BigInteger& modulus)
    {
        // There is no remainder by zero, so the result is set to 0 and the framework is not asked.
        if (modulus.isZero())
        {
            a.clear();
            return;
        }

        // Either argument may be a itself, which changes during the calculation, hence the copies.
        const BigInteger e (exponent), m (modulus);
        a.exponentModulo (e, m);
    }

    void inverseModulo (BigInteger& a, const BigInteger& modulus)
    {
        if (modulus.isZero())
        {
            a.clear();
            return;
        }

        const BigInteger m (modulus);
        a.inverseModulo (m);
    }

    bool isNegative (const BigInteger& a)        { return a.isNegative(); }
    void setNegative (BigInteger& a, bool n)     { a.setNegative (n); }
    void negate (BigInteger& a)                  { a.negate(); }

    juce::String toString (const BigInteger& a, double base, double minimumLength)
    {
        // Checked before the base, so a length out of range raises an error even when the base
        // would only have given an empty string.
        const auto length = checkedBit (minimumLength, "BigInteger:toString", "length");
        const auto b = TreskLuaArgs::toInt (base);

        if (b != 2 && b != 8 && b != 10 && b != 16)
            return {};

        return a.toString (b, length);
    }

    void parseString (BigInteger& a, const juce::String& text, double base)
    {
        const auto b = TreskLuaArgs::toInt (base);
        // With any other base the number keeps its old value, and the script gets no error.
        if (b == 2 || b == 8 || b == 10 || b == 16)
            a.parseString (text, b);
    }

    LMemoryBlock toMemoryBlock (const BigInteger& a)   { return a.toMemoryBlock(); }

    // The framework counts the block's bits in an int: blocks wider than the
    // bit limit are refused before they overflow it.
    void loadFromMemoryBlock (BigInteger& a, const juce::MemoryBlock& block)
    {
        // The limit is 2^24 / 8 = 2097152 bytes: a block of just that size loads, one byte more is
        // refused. The comparison is made in 64 bits, before the size is narrowed.
        if ((int64_t) block.getSize() > LBigInteger::bitLimit / 8)
            TreskLuaArgs::outOfRange ("BigInteger:loadFromMemoryBlock", "size", (double) block.getSize());

        a.loadFromMemoryBlock (block);
    }
}

// By the rule for toInt, 3.9 becomes 3 and 1e12 becomes 2147483647; larger numbers have to be
// built with arithmetic, bits or parseString.
LBigInteger::LBigInteger (double value)
    : juce::BigInteger ((juce::int32) TreskLuaArgs::toInt (value))
{
}

int LBigInteger::checkedBit (double value, const char* where, const char* argument)
{
    // The cast is sound because the checked value is below 2^24, which fits an int.
    return (int) TreskLuaArgs::checked (value, 0, bitLimit - 1, where, argument);
}

namespace
{
    void registerBigIntegerClasses (lua_State* L)
    {
        using namespace luabind;

        TreskLuaArgs::installErrorHandler();

        // The base class is registered first because bases<> refers to it. It has no methods of
        // its own, but lets the functions above accept the script's object as a plain BigInteger.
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
