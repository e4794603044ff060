/*
 * Calls Lua functions on timers that are told apart by id. The framework's timers and the map of
 * functions are separate records joined by the id alone, so a timer may be started before or after
 * its function is set, and a tick that finds no enabled entry does nothing. A tick calls its
 * function under the owner's lock, carries an error out of that scope as plain text, disables the
 * entry and shows the box once the lock is released.
 */
#include "lua/TreskLuaMultiTimer.h"

extern "C"
{
#include <lua.h>
}

#include <luabind/luabind.hpp>
#include <luabind/detail/pcall.hpp>

#include "foundation/TreskDialogs.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaRunWatch.h"
#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskLuaMainState.h"

namespace
{
    // Ids and intervals arrive as Lua numbers.
    int idOf (double value) noexcept   { return TreskLuaArgs::toInt (value); }

    juce::String errorValueText (lua_State* L)
    {
        // Also true for a number, which lua_tolstring turns into text in place on the stack. An
        // error value of another kind, such as a table, gives an empty text, and the failure is
        // still reported.
        if (! lua_isstring (L, -1))
            return {};

        size_t length = 0;
        auto* text = lua_tolstring (L, -1, &length);
        return juce::String::fromUTF8 (text, (int) length);
    }
}

TreskLuaMultiTimer::TreskLuaMultiTimer (TreskLuaManager& luaManager) : owner (luaManager)
{
}

TreskLuaMultiTimer::~TreskLuaMultiTimer()
{
    releaseScriptHandles();

    juce::Array<int> ids;
    for (auto& entry : callbacks)
        ids.add (entry.first);

    // Timers may run without an entry; the framework stops those itself.
    for (auto id : ids)
        juce::MultiTimer::stopTimer (id);

    callbacks.clear();
}

void TreskLuaMultiTimer::setCallback (int timerId, const luabind::object& function)
{
    // The first use of an id creates its entry. A later call replaces the function and also
    // switches an entry back on that a failure had disabled.
    auto& entry = callbacks[timerId];
    entry.function = TreskLuaMainState::anchored (function);
    entry.enabled = true;
}

void TreskLuaMultiTimer::startTimer (int timerId, int intervalMs)
{
    // Needs no entry for the id. JUCE raises an interval below 1 to 1 ms, and starting a running
    // timer again sets its new interval.
    juce::MultiTimer::startTimer (timerId, intervalMs);
}

void TreskLuaMultiTimer::stopTimer (int timerId)
{
    // The entry stays, so starting the id again calls the same function.
    juce::MultiTimer::stopTimer (timerId);
}

bool TreskLuaMultiTimer::isRegistered (int timerId) const
{
    // Stays true for an entry that was disabled after an error, since entries are not erased on
    // failure.
    return callbacks.find (timerId) != callbacks.end();
}

bool TreskLuaMultiTimer::isTimerRunning (int timerId) const
{
    return juce::MultiTimer::isTimerRunning (timerId);
}

int TreskLuaMultiTimer::getTimerInterval (int timerId) const
{
    return juce::MultiTimer::getTimerInterval (timerId);
}

void TreskLuaMultiTimer::timerCallback (int timerId)
{
    if (owner.isLuaDisabled() || owner.getLuaState() == nullptr)
        return;

    // While the script debugger waits the tick is skipped; the timer runs on.
    if (owner.getMethodManager().isPausedHere())
        return;

    juce::String failure;
    bool failed = false;
    bool quits = false;

    {
        const TreskScriptLock::ScopedLockType sl (owner.getLock());
        auto* L = owner.getLuaState();

        const auto found = callbacks.find (timerId);
        if (found == callbacks.end() || ! found->second.enabled)
            return;

        // A copy: the function may replace its own entry while it runs.
        const auto function = found->second.function;
        const int top = lua_gettop (L);

        try
        {
            // Pushing a reference held by another Lua state would mix two registries. Calling nil
            // instead gives an ordinary Lua error, so an unusable function is disabled and
            // reported on the same path as one that fails.
            if (! function.is_valid() || function.interpreter() != L)
            {
                lua_pushnil (L);
            }
            else
            {
                function.push (L);
            }

            // The id is the single argument. For timer 3 the stack holds the function and 3; the
            // call pops both and leaves nothing on success, or one error value on failure.
            lua_pushinteger (L, timerId);

            if (luabind::detail::pcall (L, 1, 0) != 0)
            {
                failed = true;
                failure = errorValueText (L);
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

        // Drops the error value, or whatever was pushed before an exception, so that repeated
        // failures cannot fill the Lua stack.
        lua_settop (L, top);

        if (! failed)
            return;

        quits = TreskLuaRunWatch::isQuitting();

        // Looked up again: the call may have changed the map.
        const auto entry = callbacks.find (timerId);
        if (entry != callbacks.end())
            entry->second.enabled = false;
    }

    // A function stopped because the program quits is disabled without a
    // box, which would hold the quit up; the stop is in the log.
    if (quits)
        return;

    // The box runs a message loop: no lock is held while it is open.
    try
    {
        TreskDialogs::get().showModalBox (juce::MessageBoxIconType::WarningIcon,
                                          "Timer callback error, timer id that failed was: " + juce::String (timerId),
                                          "lua runtime error\n" + failure + "\n\nCallback disabled", { "OK" });
    }
    catch (...)
    {
    }
}

//==============================================================================
namespace
{
    void setCallback (TreskLuaMultiTimer& t, double id, const luabind::object& f) { t.setCallback (idOf (id), f); }
    void startTimer (TreskLuaMultiTimer& t, double id, double interval)      { t.startTimer (idOf (id), TreskLuaArgs::toInt (interval)); }
    void stopTimer (TreskLuaMultiTimer& t, double id)                        { t.stopTimer (idOf (id)); }
    bool isRegistered (const TreskLuaMultiTimer& t, double id)               { return t.isRegistered (idOf (id)); }
    bool isTimerRunning (const TreskLuaMultiTimer& t, double id)             { return t.isTimerRunning (idOf (id)); }
    int getTimerInterval (const TreskLuaMultiTimer& t, double id)            { return t.getTimerInterval (idOf (id)); }
}

void TreskLuaMultiTimer::wrapForLua (lua_State* L)
{
    using namespace luabind;

    // The leading "::" picks the free functions above, because inside this member the plain names
    // mean the class's own methods. No constructor is registered, so a script cannot create such
    // an object itself.
    module (L)
    [
        class_<TreskLuaMultiTimer> ("TreskLuaMultiTimer")
            .def ("setCallback", &::setCallback)
            .def ("startTimer", &::startTimer)
            .def ("isRegistered", &::isRegistered)
            .def ("stopTimer", &::stopTimer)
            .def ("isTimerRunning", &::isTimerRunning)
            .def ("getTimerInterval", &::getTimerInterval)
    ];
}
