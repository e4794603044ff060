/*
 * Binds the framework's random generator as the script class Random. Calls that need no guard go
 * to the framework directly; those with a maximum, a byte count or a bit range pass through
 * functions here that check the arguments first. A script either constructs its own generator or
 * takes the shared one from getSystemRandom.
 */
#include "lua_api/LRandom.h"

#include <luabind/luabind.hpp>

#include "lua_api/LBigInteger.h"
#include "lua_api/LMemoryBlockData.h"
#include "lua_api/TreskClampedInt64.h"
#include "lua_api/TreskLuaPopped.h"

int LRandom::nextInt (juce::Random& r, int maximum)
{
    // For a maximum of 0 or less nothing is drawn, so the generator's sequence does not advance.
    return maximum > 0 ? r.nextInt (maximum) : 0;
}

LBigInteger LRandom::nextLargeNumber (juce::Random& r, const juce::BigInteger& maximum)
{
    // The framework draws until it finds a number below the maximum.
    if (maximum.isZero() || maximum.isNegative())
        return {};

    return LBigInteger (r.nextLargeNumber (maximum));
}

void LRandom::fillBytes (juce::Random& r, const LMemoryBlockData* data, double numBytes)
{
    constexpr auto where = "Random:fillBitsRandomly";

    // The count stays a double until addressFor has examined it against the block; the cast to
    // size_t comes after that. A null address skips the fill.
    if (auto* address = LMemoryBlockData::addressFor (data, numBytes, where))
        r.fillBitsRandomly (address, (size_t) numBytes);
}

void LRandom::fillBits (juce::Random& r, juce::BigInteger& value, double startBit, double numBits)
{
    constexpr auto where = "Random:fillBitsRandomly";

    // The start is checked first because the largest count depends on it: from start bit 10, at
    // most bitLimit - 10 bits may follow.
    const auto start = LBigInteger::checkedBit (startBit, where, "start bit");
    // The lower bound lets negative counts through as valid input; the test below then makes them
    // do nothing, like 0.
    const auto count = (int) TreskLuaArgs::checked (numBits, std::numeric_limits<int>::min(),
                                                    LBigInteger::bitLimit - start, where, "number of bits");

    // The framework sets the bit below the start for no bits.
    if (count > 0)
        r.fillBitsRandomly (value, start, count);
}

namespace RandomMembers
{
    // The framework's shared generator lives as long as the program.
    luabind::object getSystemRandom (lua_State* L)
    {
        // The generator is passed by address with an empty watch, and popTop takes the pushed
        // value off the Lua stack as the object to return.
        TreskScriptHandles::pushWatched (L, &juce::Random::getSystemRandom(), TreskScriptWatch());
        return TreskLuaBind::popTop (L);
    }

    // setSeed replaces the generator's state, while combineSeed below mixes the new seed into the
    // state it already has.
    void setRandomSeed (juce::Random& r, TreskClampedInt64 seed)      { r.setSeed (seed); }
    void combineRandomSeed (juce::Random& r, TreskClampedInt64 seed)  { r.combineSeed (seed); }
}

void LRandom::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using juce::Random;
    using TreskLuaBind::bindable;

    TreskLuaArgs::installErrorHandler();

    module (L)
    [
        class_<Random> ("Random")
            .def (constructor<TreskClampedInt64>())
            .def (constructor<>())
            .scope [ def ("getSystemRandom", &RandomMembers::getSystemRandom) ]
            .def ("nextInt", bindable (static_cast<int (Random::*) () noexcept> (&Random::nextInt)))
            .def ("nextInt", &LRandom::nextInt)
            .def ("nextInt64", bindable (&Random::nextInt64))
            .def ("nextFloat", bindable (&Random::nextFloat))
            .def ("nextDouble", bindable (&Random::nextDouble))
            .def ("nextBool", bindable (&Random::nextBool))
            .def ("nextLargeNumber", &LRandom::nextLargeNumber)
            .def ("fillBitsRandomly", &LRandom::fillBytes)
            .def ("fillBitsRandomly", &LRandom::fillBits)
            .def ("setSeed", &RandomMembers::setRandomSeed)
            .def ("combineSeed", &RandomMembers::combineRandomSeed)
            .def ("setSeedRandomly", &Random::setSeedRandomly)
    ];
}
