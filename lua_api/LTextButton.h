#pragma once

struct lua_State;

/** Registers "TextButton", the framework's text button. */
struct LTextButton
{
    static void wrapForLua (lua_State* L);
};
