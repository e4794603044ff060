#pragma once

#include <juce_graphics/juce_graphics.h>

struct lua_State;

/** The framework's affine transform as the script class "AffineTransform". */
struct LAffineTransform
{
    /** Registers "AffineTransform". */
    static void wrapForLua (lua_State* L);
};
