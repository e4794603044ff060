#pragma once

#include "../panel/TreskPanelFixture.h"

extern "C"
{
#include <lua.h>
#include <lauxlib.h>
}

#include "lua/TreskLuaManager.h"

#include <functional>
#include <string>

/** Evaluates one Lua expression in the engine's state: its tostring text, or
    "error: " and the message. */
inline std::string evalLua (TreskLuaManager& lua, const std::string& expression)
{
    const TreskScriptLock::ScopedLockType sl (lua.getLock());
    auto* L = lua.getLuaState();
    const auto code = "return tostring(" + expression + ")";

    if (luaL_loadstring (L, code.c_str()) != 0 || lua_pcall (L, 0, 1, 0) != 0)
    {
        std::string error = "error: ";
        if (auto* text = lua_tostring (L, -1))
            error += text;
        lua_pop (L, 1);
        return error;
    }

    std::string result = lua_tostring (L, -1);
    lua_pop (L, 1);
    return result;
}

/** Whether the text (a script's result or message) holds the part. */
inline bool textContains (const std::string& text, const char* part)
{
    return text.find (part) != std::string::npos;
}

/** Runs the message loop until the Lua expression is true in the engine's
    state; false on time-out. */
inline bool luaBecomes (TreskLuaManager& lua, const std::string& expression, int timeoutMs = 20000)
{
    return pumpUntil ([&] { return evalLua (lua, expression) == "true"; }, timeoutMs);
}

/** Counts the lines logged at the level whose text starts with the prefix. */
inline int countLogged (const TreskLogCapture& capture, int level, const juce::String& prefix = {})
{
    int n = 0;
    for (auto& m : capture.messages)
        if (m.level == level && m.message.startsWith (prefix))
            ++n;
    return n;
}

/** Makes a global Lua function of that name that runs the step (while the
    step is set): a script reaches a point the test acts at. */
inline void registerTestStep (TreskLuaManager& lua, const char* name, std::function<void()>* step)
{
    const TreskScriptLock::ScopedLockType sl (lua.getLock());
    auto* L = lua.getLuaState();
    lua_pushlightuserdata (L, step);
    lua_pushcclosure (L, [] (lua_State* s) -> int
    {
        if (auto* f = static_cast<std::function<void()>*> (lua_touserdata (s, lua_upvalueindex (1))); f != nullptr && *f)
            (*f)();
        return 0;
    }, 1);
    lua_setglobal (L, name);
}
