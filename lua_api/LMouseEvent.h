#pragma once

struct lua_State;

/** The script class "MouseEvent": the framework's mouse event, handed to the
    mouse callbacks of widgets as a copy the script owns. */
struct LMouseEvent
{
    static void wrapForLua (lua_State* L);
};
