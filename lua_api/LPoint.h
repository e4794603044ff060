#pragma once

#include <juce_graphics/juce_graphics.h>

struct lua_State;

/** The framework's float point as the script class "Point". */
struct LPoint
{
    /** Registers "Point". */
    static void wrapForLua (lua_State* L);
};
