#pragma once

struct lua_State;

/** Registers "Label", the framework's label, which scripts reach but do not make. */
struct LLabel
{
    static void wrapForLua (lua_State* L);
};
