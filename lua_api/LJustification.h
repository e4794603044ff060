#pragma once

#include <juce_graphics/juce_graphics.h>

struct lua_State;

/** The framework's justification flags as the script class "Justification". */
struct LJustification
{
    /** Registers "Justification". */
    static void wrapForLua (lua_State* L);
};
