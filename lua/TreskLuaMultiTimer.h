#pragma once

#include <juce_core/juce_core.h>

class TreskLuaManager;
struct lua_State;

/** The script timers of a panel, behind the global `timer`. Stand-in: no
    timers yet. */
class TreskLuaMultiTimer
{
public:
    explicit TreskLuaMultiTimer (TreskLuaManager& luaManager) : owner (luaManager) {}

    static void wrapForLua (lua_State* L);

private:
    TreskLuaManager& owner;

    JUCE_DECLARE_NON_COPYABLE (TreskLuaMultiTimer)
};
