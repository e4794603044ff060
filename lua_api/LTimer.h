#pragma once

#include <juce_events/juce_events.h>
#include <luabind/object.hpp>

#include "lua_api/TreskScriptTarget.h"

#include <memory>

struct lua_State;
class TreskLuaMethodManager;

/** The framework's timer with a Lua function to call at each firing: the
    script class "Timer" (registered for the framework Timer, this being its
    script wrapper). Scripts cannot make one; the program hands one over. It
    may outlive the state of its function, which it then no longer calls. */
class LTimer : public juce::Timer,
               public TreskScriptTarget
{
public:
    LTimer() = default;
    ~LTimer() override;

    /** Replaces the function (any Lua value; nil or false calls nothing).
        Called from the script, under its state's lock. */
    void setCallback (const luabind::object& function);

    /** Calls the function with no arguments, holding the state's script lock;
        nothing while the script debugger waits on this thread. An error is
        logged as "LTimer::timerCallback <error>" and clears the function. */
    void timerCallback() override;

    /** Registers "Timer". */
    static void wrapForLua (lua_State* L);

    /** What the timer shares with its state: cleared when the state closes. */
    struct Link;

private:
    void release();

    std::shared_ptr<Link> link;
};
