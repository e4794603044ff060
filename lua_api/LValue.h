#pragma once

struct lua_State;

/** The script class "Value": the framework's observable value. Its variant
    travels as a plain Lua value (the program's value converter). */
struct LValue
{
    static void wrapForLua (lua_State* L);
};
