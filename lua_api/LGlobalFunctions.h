#pragma once

struct lua_State;

/** The global script functions and the class "juce"; registered first in
    every panel state. */
class LGlobalFunctions
{
public:
    static void wrapForLua (lua_State* L);
};
