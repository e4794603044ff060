/*
 * Keeps a running byte count per Lua state in its registry and turns it into collector steps when
 * it reaches stepBytes.
 */
#include "lua_api/TreskLuaCollector.h"

#include <luabind/lua_include.hpp>

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
    // The address is the registry key of the bytes made since the last step.
    const char pendingKey = 0;
}

void TreskLuaCollector::made (lua_State* L, double bytes)
{
    // Written as a negation so that NaN is refused too.
    if (L == nullptr || ! (bytes > 0.0))
        return;

    lua_pushlightuserdata (L, (void*) &pendingKey);
    lua_rawget (L, LUA_REGISTRYINDEX);
    const auto pending = std::min ((double) lua_tonumber (L, -1) + bytes, 1.0e18);
    lua_pop (L, 1);

    const bool step = pending >= (double) stepBytes;

    lua_pushlightuserdata (L, (void*) &pendingKey);
    lua_pushnumber (L, step ? 0.0 : pending);
    lua_rawset (L, LUA_REGISTRYINDEX);

    // The step is given in kilobytes, rounded up: 100000 bytes ask for 98.
    if (step)
        lua_gc (L, LUA_GCSTEP, (int) std::min (std::ceil (pending / 1024.0), (double) (INT_MAX >> 11)));
}

double TreskLuaCollector::imageBytes (int width, int height, bool singleChannel, bool hasAlpha) noexcept
{
    const double pixel = singleChannel ? 1.0 : (hasAlpha ? 4.0 : 3.0);
    // Lines round up to 4 bytes: 5 pixels of 3 bytes take 16.
    return std::ceil (pixel * std::max (1, width) / 4.0) * 4.0 * std::max (1, height);
}
