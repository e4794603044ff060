#pragma once

struct lua_State;

/** The script class "MouseInputSource": the framework's mouse input source. */
struct LMouseInputSource
{
    static void wrapForLua (lua_State* L);
};
