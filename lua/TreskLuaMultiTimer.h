#pragma once

#include <juce_events/juce_events.h>
#include <luabind/object.hpp>

#include <unordered_map>

#include "lua_api/TreskScriptTarget.h"

class TreskLuaManager;
struct lua_State;

/** The script timers of a panel, behind the global `timer`: timers with ids
    of the script's choosing, each calling the Lua function set for its id.
    A function that fails is reported once in a box and switched off until a
    new one is set; its timer keeps running.

    Each call into Lua holds the engine's lock, and none runs while scripting
    is disabled; ticks while the script debugger waits are skipped. Message
    thread only. */
class TreskLuaMultiTimer : private juce::MultiTimer,
                           public TreskScriptTarget
{
public:
    explicit TreskLuaMultiTimer (TreskLuaManager& luaManager);

    /** Stops every timer, then lets go of the stored functions. */
    ~TreskLuaMultiTimer() override;

    void setCallback (int timerId, const luabind::object& function);
    void startTimer (int timerId, int intervalMs);
    void stopTimer (int timerId);
    bool isRegistered (int timerId) const;
    bool isTimerRunning (int timerId) const;
    int getTimerInterval (int timerId) const;

    static void wrapForLua (lua_State* L);

private:
    struct Entry
    {
        bool enabled = false;
        luabind::object function;
    };

    void timerCallback (int timerId) override;

    TreskLuaManager& owner;
    std::unordered_map<int, Entry> callbacks;

    JUCE_DECLARE_NON_COPYABLE (TreskLuaMultiTimer)
};
