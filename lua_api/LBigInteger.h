#pragma once

#include <juce_core/juce_core.h>

struct lua_State;

/** The framework's big integer as scripts see it ("BigInteger"): arithmetic
    operators and checked bit positions, and no data of its own. */
class LBigInteger : public juce::BigInteger
{
public:
    LBigInteger() = default;
    LBigInteger (const juce::BigInteger& other) : juce::BigInteger (other) {}
    LBigInteger (juce::BigInteger&& other) noexcept : juce::BigInteger (std::move (other)) {}

    /** The number truncated and clamped to 32 bits (NaN 0). */
    explicit LBigInteger (double value);

    /** Bit positions, counts and lengths that scripts may ask for stay below
        this (larger ones would allocate or loop without bound). */
    static constexpr int64_t bitLimit = (int64_t) 1 << 24;

    /** The position checked against [0, bitLimit): a Lua error
        "<where>: <argument> out of range (n)" otherwise. */
    static int checkedBit (double value, const char* where, const char* argument);

    /** Registers "JUCEBigInteger" and "BigInteger". */
    static void wrapForLua (lua_State* L);
};
