#pragma once

#include <juce_graphics/juce_graphics.h>

struct lua_State;

/** The framework's float line as the script class "Line". */
struct LLine
{
    /** Registers "Line". */
    static void wrapForLua (lua_State* L);
};
