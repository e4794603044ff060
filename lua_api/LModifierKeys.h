#pragma once

struct lua_State;

/** The script class "ModifierKeys": the framework's modifier keys, with the
    fixed flag numbers scripts know. */
struct LModifierKeys
{
    static void wrapForLua (lua_State* L);
};
