#pragma once

#include <juce_core/juce_core.h>

struct lua_State;
class LBigInteger;
class LMemoryBlockData;

/** The script class "Random": the framework's generator, with guards where
    the framework would loop for ever or write past what a script owns. */
struct LRandom
{
    /** A value in [0, maximum); 0 for a maximum of 0 or less. */
    static int nextInt (juce::Random& r, int maximum);

    /** A number in [0, maximum); 0 for a maximum of 0 or less. */
    static LBigInteger nextLargeNumber (juce::Random& r, const juce::BigInteger& maximum);

    /** Fills the first numBytes bytes of a block (its data handle); a Lua
        error for more bytes than the block holds. */
    static void fillBytes (juce::Random& r, const LMemoryBlockData* data, double numBytes);

    /** Fills numBits bits from startBit, both held to the big integers' bit
        limit; nothing for no bits. */
    static void fillBits (juce::Random& r, juce::BigInteger& value, double startBit, double numBits);

    /** Registers "Random". */
    static void wrapForLua (lua_State* L);
};
