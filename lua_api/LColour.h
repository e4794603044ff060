#pragma once

#include <juce_graphics/juce_graphics.h>

struct lua_State;

/** The framework's colour as the script class "Colour". */
struct LColour
{
    /** Registers "Colour". */
    static void wrapForLua (lua_State* L);
};
