#pragma once

struct lua_State;

/** Registers "GroupComponent", the framework's group frame: made by scripts
    with a name and a title, with no registered base. */
struct LGroupComponent
{
    static void wrapForLua (lua_State* L);
};
