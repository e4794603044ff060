/*
 * Calls a Lua function when a framework timer fires, and lets the timer and the Lua state end in
 * either order. They share one Link: setCallback() fills it and stores the function in the
 * registry, and timerCallback() fetches the function from there and calls it under the script
 * lock. A sentinel userdata in the same registry nulls the Link's state when Lua finalizes it, so
 * later firings and the destructor leave Lua alone.
 */
#include "lua_api/LTimer.h"

#include <luabind/luabind.hpp>

#include "foundation/TreskLog.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "lua_api/TreskLuaArguments.h"

struct LTimer::Link
{
    lua_State* state = nullptr;                 // the main state; null once it closed
    TreskScriptLock* lock = nullptr;
    TreskLuaMethodManager* methods = nullptr;
    int function = LUA_NOREF;
    int sentinel = LUA_NOREF;
};

namespace TimerMembers
{
    using Link = std::shared_ptr<LTimer::Link>;

    // A userdata in the registry holding the link: collected when the state
    // closes, and then the timer lets go of the state.
    int sentinelGone (lua_State* L)
    {
        auto* held = static_cast<Link*> (lua_touserdata (L, 1));
        (*held)->state = nullptr;
        // Lua frees the userdata's memory without running C++ destructors, so the shared pointer
        // built there by placement new has to be destroyed by hand, or the Link would leak.
        held->~Link();
        return 0;
    }

    int makeSentinel (lua_State* L, const Link& link)
    {
        new (lua_newuserdata (L, sizeof (Link))) Link (link);
        lua_newtable (L);
        lua_pushcfunction (L, &sentinelGone);
        lua_setfield (L, -2, "__gc");
        lua_setmetatable (L, -2);
        return luaL_ref (L, LUA_REGISTRYINDEX);
    }

    juce::String errorText (lua_State* L)
    {
        size_t length = 0;
        auto* text = lua_isstring (L, -1) ? lua_tolstring (L, -1, &length) : nullptr;
        return text != nullptr ? juce::String::fromUTF8 (text, (int) length) : juce::String();
    }
}

LTimer::~LTimer()
{
    releaseScriptHandles();
    stopTimer();
    release();
}

void LTimer::release()
{
    if (link == nullptr || link->state == nullptr)
        return;

    const TreskScriptLock::ScopedLockType sl (*link->lock);
    luaL_unref (link->state, LUA_REGISTRYINDEX, link->function);
    luaL_unref (link->state, LUA_REGISTRYINDEX, link->sentinel);
    link->function = LUA_NOREF;
}

void LTimer::setCallback (const luabind::object& function)
{
    auto* L = function.interpreter();

    if (link == nullptr || link->state == nullptr)
    {
        link = std::make_shared<Link>();
        // The function may be set from a coroutine, which can be collected; the main thread lives
        // as long as the registry does.
        link->state = luabind::get_main_thread (L);
        link->lock = TreskLuaManager::findScriptLock (L);
        link->methods = TreskLuaManager::findMethodManager (L);

        if (link->lock == nullptr)
        {
            static TreskScriptLock bareState;   // a state without an engine
            link->lock = &bareState;
        }

        link->sentinel = TimerMembers::makeSentinel (L, link);
    }

    // A new Link still has LUA_NOREF here, which luaL_unref ignores; otherwise this frees the old
    // function's slot.
    luaL_unref (L, LUA_REGISTRYINDEX, link->function);
    function.push (L);
    link->function = luaL_ref (L, LUA_REGISTRYINDEX);   // the registry is the main state's
}

void LTimer::timerCallback()
{
    // This copy keeps the Link alive if the function destroys the timer; after the call the code
    // touches only held and locals, not members.
    auto held = link;

    if (held == nullptr || held->state == nullptr)
        return;

    // The waiting debugger holds the lock on this very thread.
    if (held->methods != nullptr && held->methods->isPausedHere())
        return;

    const TreskScriptLock::ScopedLockType sl (*held->lock);
    // Read again under the lock, since the state may have closed while this thread waited for it.
    auto* L = held->state;

    if (L == nullptr)
        return;

    const int top = lua_gettop (L);
    lua_rawgeti (L, LUA_REGISTRYINDEX, held->function);

    if (lua_isnil (L, -1) || (lua_isboolean (L, -1) && ! lua_toboolean (L, -1)))
    {
        lua_settop (L, top);
        return;
    }

    juce::String failure;
    bool failed = false;

    try
    {
        if (luabind::detail::pcall (L, 0, 0) != 0)
        {
            failed = true;
            failure = TimerMembers::errorText (L);
        }
    }
    catch (const std::exception& e)
    {
        failed = true;
        failure = e.what();
    }
    catch (...)
    {
        failed = true;
    }

    lua_settop (L, top);

    if (failed)
    {
        if (held->state != nullptr)
        {
            // Dropping the reference makes a failing function log once, not at every firing: the
            // timer runs on, but the next lookup of LUA_NOREF gives nil. If the function called
            // setCallback() before failing, the new function is the one dropped.
            luaL_unref (L, LUA_REGISTRYINDEX, held->function);
            held->function = LUA_NOREF;
        }

        TreskLog::log ("LTimer::timerCallback " + failure, TreskLog::LuaError);
    }
}

namespace TimerMembers
{
    void setCallback (juce::Timer& timer, const luabind::object& function)
    {
        // The script class is registered for juce::Timer, so the argument's static type does not
        // prove it is an LTimer; the cast gives null for other timers.
        auto* own = dynamic_cast<LTimer*> (&timer);
        if (own == nullptr)
            throw TreskLuaArgumentError ("Timer:setCallback: not a script timer");

        own->setCallback (function);
    }

    void startTimer (juce::Timer& timer, int interval)  { timer.startTimer (interval); }
}

void LTimer::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using juce::Timer;
    using TreskLuaBind::bindable;

    TreskLuaArgs::installErrorHandler();

    module (L)
    [
        class_<Timer, LTimer> ("Timer")
            .def ("setCallback", &TimerMembers::setCallback)
            .def ("startTimer", &TimerMembers::startTimer)
            .def ("stopTimer", bindable (&Timer::stopTimer))
            .def ("isTimerRunning", bindable (&Timer::isTimerRunning))
            .def ("getTimerInterval", bindable (&Timer::getTimerInterval))
    ];
}
