#pragma once

struct lua_State;

/** Registers "LookAndFeel" (LookAndFeelBase) with its constructor, setMethod,
    setImplementation and, in the class's own scope, the factories of the
    objects that overrides hand to the framework. */
struct LLookAndFeel
{
    static void wrapForLua (lua_State* L);
};
