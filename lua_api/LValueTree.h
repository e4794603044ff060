#pragma once

struct lua_State;

/** The script classes "ValueTree", "var" and "Identifier". Variants do not
    travel as "var" objects: the program's value converter turns them into
    Lua numbers and strings and back. */
struct LValueTree
{
    static void wrapForLua (lua_State* L);
};
