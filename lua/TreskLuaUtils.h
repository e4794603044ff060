#pragma once

#include <juce_core/juce_core.h>

#include "lua_api/TreskScriptTarget.h"

struct lua_State;

/** Script utilities behind the global `utils`. Stand-in: no members yet. */
class TreskLuaUtils : public TreskScriptTarget
{
public:
    TreskLuaUtils() = default;

    static void wrapForLua (lua_State* L);

private:
    JUCE_DECLARE_NON_COPYABLE (TreskLuaUtils)
};
