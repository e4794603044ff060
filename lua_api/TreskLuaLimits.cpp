/*
 * Holds the ceilings that bound functions measure their sizes against, and wraps bit.tohex so that
 * a bad digit count becomes a Lua error. The list ceiling is derived from the byte ceiling, and
 * the two check functions raise their error through TreskLuaArgs. The two atomics are shared by
 * the whole process and hold 0, meaning no override, until a test hook stores a value.
 */
#include "lua_api/TreskLuaLimits.h"

#include "foundation/TreskBinaryTreeReader.h"
#include "lua_api/TreskLuaArguments.h"

#include <luabind/lua_include.hpp>

#include <atomic>
#include <cmath>

namespace
{
    std::atomic<size_t> lowered { 0 };
    std::atomic<size_t> entriesForTests { 0 };

    // Upvalue: LuaBitOp's own tohex.
    int checkedToHex (lua_State* L)
    {
        if (! lua_isnoneornil (L, 2))
        {
            const auto count = (double) luaL_checknumber (L, 2);

            // NaN compares false with everything, so it needs its own test. 8 and -8 pass; 9 and
            // 8.5 raise.
            if (std::isnan (count) || std::abs (count) > TreskLuaLimits::maxHexDigits)
            {
                {
                    // Gone before lua_error jumps past this frame.
                    const auto text = "bit.tohex: count out of range (" + TreskLuaArgs::valueText (count) + ")";
                    lua_pushlstring (L, text.toRawUTF8(), text.getNumBytesAsUTF8());
                }

                return lua_error (L);
            }
        }

        lua_pushvalue (L, lua_upvalueindex (1));
        lua_insert (L, 1);
        // For tohex (255, 4) the stack now holds the function and two arguments: a top of 3, less
        // one, passes both on.
        lua_call (L, lua_gettop (L) - 1, LUA_MULTRET);
        return lua_gettop (L);
    }
}

void TreskLuaLimits::guardHexDigits (lua_State* L)
{
    lua_getglobal (L, "bit");

    if (lua_istable (L, -1))
    {
        lua_getfield (L, -1, "tohex");

        if (lua_isfunction (L, -1))
        {
            // The closure takes the original function off the stack as its upvalue, which leaves
            // the table at -2 for the next call.
            lua_pushcclosure (L, &checkedToHex, 1);
            lua_setfield (L, -2, "tohex");
        }
        else
        {
            lua_pop (L, 1);
        }
    }

    lua_pop (L, 1);
}

size_t TreskLuaLimits::maxBytes() noexcept
{
    const auto limit = lowered.load (std::memory_order_relaxed);
    return limit != 0 ? limit : TreskFileLimits::maxFileSize;
}

#if TRESK_TEST_HOOKS
void TreskLuaLimits::setMaxBytesForTests (size_t bytes) noexcept
{
    lowered.store (juce::jmin (bytes, TreskFileLimits::maxFileSize), std::memory_order_relaxed);
}
#endif

size_t TreskLuaLimits::maxListSize() noexcept
{
    // With 8-byte strings, a limit of 8000 bytes allows 1000 entries.
    return maxBytes() / sizeof (juce::String);
}

size_t TreskLuaLimits::maxEntriesVisited() noexcept
{
    const auto limit = entriesForTests.load (std::memory_order_relaxed);
    return limit != 0 ? limit : 100000;
}

#if TRESK_TEST_HOOKS
void TreskLuaLimits::setMaxEntriesVisitedForTests (size_t entries) noexcept
{
    entriesForTests.store (entries, std::memory_order_relaxed);
}
#endif

void TreskLuaLimits::checkBytes (double bytes, const juce::String& where, const char* argument, double shown)
{
    // Negated so that NaN, which fails the comparison, is refused as well.
    if (! (bytes <= (double) maxBytes()))
        TreskLuaArgs::outOfRange (where, argument, shown);
}

void TreskLuaLimits::checkListSize (double entries, const juce::String& where, const char* argument, double shown)
{
    if (! (entries <= (double) maxListSize()))
        TreskLuaArgs::outOfRange (where, argument, shown);
}
