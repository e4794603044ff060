#pragma once

struct lua_State;

/** Registers "NotificationType" and "Slider", the framework's slider, which
    scripts reach but do not make. */
struct LSlider
{
    static void wrapForLua (lua_State* L);
};
