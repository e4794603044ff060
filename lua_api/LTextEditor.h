#pragma once

struct lua_State;

/** Registers "TextEditor", the framework's text editor. */
struct LTextEditor
{
    static void wrapForLua (lua_State* L);
};
