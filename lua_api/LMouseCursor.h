#pragma once

struct lua_State;

/** The script class "MouseCursor": the framework's cursor and its four
    standard kinds. */
struct LMouseCursor
{
    static void wrapForLua (lua_State* L);
};
