#pragma once

struct lua_State;

/** Registers "ComponentPeer" with its window style flags, for addToDesktop. */
struct LComponentPeer
{
    static void wrapForLua (lua_State* L);
};
