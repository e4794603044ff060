#pragma once

#include <juce_core/juce_core.h>

struct lua_State;

/** A bit field of any length that scripts build and take apart packed
    parameter data with. Bit positions, counts, shifts and minimum lengths of
    2^24 or more are Lua errors; bits below bit 0 are never read or written. */
class TreskLuaBigInteger
{
public:
    TreskLuaBigInteger() = default;

    /** The bits of the value's magnitude, with the sign of the value. */
    explicit TreskLuaBigInteger (int value);

    void clear();
    void clearBit (double bit);
    void clearRange (double firstBit, double numBits);
    void setBit (double bit, bool state);
    bool getBit (double bit) const;
    void setRange (double firstBit, double numBits);

    /** At most 32 bits from the first bit upwards, the first at bit 0. */
    int getBitRangeAsInt (double firstBit, double numBits) const;
    void setBitRangeAsInt (double firstBit, double numBits, int64_t value);

    void shiftBits (double places, double firstBit);

    /** Base 2, 8, 10 or 16, padded with zeros to the minimum length, "-"
        before a negative value; empty text for any other base. */
    const juce::String toString (double base, double minimumLength) const;

    const juce::BigInteger& getValue() const noexcept { return value; }

    static void wrapForLua (lua_State* L);

private:
    juce::BigInteger value;
};
