#pragma once

#include <juce_core/juce_core.h>

#include "lua_api/TreskScriptTarget.h"

struct lua_State;

/** Audio sample conversion behind the global `converter`. Stand-in: no members yet. */
class TreskLuaAudioConverter : public TreskScriptTarget
{
public:
    TreskLuaAudioConverter() = default;

    static void wrapForLua (lua_State* L);

private:
    JUCE_DECLARE_NON_COPYABLE (TreskLuaAudioConverter)
};
