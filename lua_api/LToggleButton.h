#pragma once

struct lua_State;

/** Registers "ToggleButton", the framework's toggle button. */
struct LToggleButton
{
    static void wrapForLua (lua_State* L);
};
