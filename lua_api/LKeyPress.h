#pragma once

struct lua_State;

/** The script class "KeyPress": the framework's key press, with the running
    system's key codes. */
struct LKeyPress
{
    static void wrapForLua (lua_State* L);
};
