#include "lua/TreskLuaScriptThreads.h"

extern "C"
{
#include <lua.h>
#include <lauxlib.h>
}

#include <luabind/detail/pcall.hpp>

#include "foundation/TreskLog.h"
#include "foundation/TreskScriptRun.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "lua/TreskLuaRunWatch.h"
#include "lua/TreskLuaWatchedCode.h"
#include "lua/TreskLuaWeakTable.h"
#include "lua_api/TreskLuaArguments.h"

#include <algorithm>

#if JUCE_LINUX || JUCE_BSD
 #include <sys/syscall.h>
 #include <unistd.h>
#endif

namespace
{
    // Registry keys: the threads object, the table of thread functions and
    // the hooks scripts set on Lua threads the watch runs on.
    char threadsKey;
    char functionsKey;
    char scriptHooksKey;

    /** The debug library's own hook (the one debug.sethook installs), seen
        the first time a script sets a hook. */
    lua_Hook scriptHookFunction = nullptr;

    /** A hook a script set on a Lua thread that the watch runs on: its mask
        and count, and how many of the watch's counts make one of its own. */
    struct ScriptHook
    {
        int mask = 0;
        int count = 0;
        int every = 1;
        int ticks = 0;
    };

    /** The script's hook of the Lua thread on top of the stack, which it pops;
        null when it set none. */
    ScriptHook* popScriptHook (lua_State* L)
    {
        TreskLuaWeakTable::push (L, &scriptHooksKey);
        lua_insert (L, -2);
        lua_rawget (L, -2);
        auto* hook = static_cast<ScriptHook*> (lua_touserdata (L, -1));
        lua_pop (L, 2);
        return hook;
    }

    ScriptHook* ownScriptHook (lua_State* L)
    {
        lua_pushthread (L);
        return popScriptHook (L);
    }

    /** Keeps (or, for a mask of 0, forgets) the script's hook of the Lua
        thread on top of the stack, which it pops. */
    void keepScriptHook (lua_State* L, int mask, int count, int watchCount)
    {
        TreskLuaWeakTable::push (L, &scriptHooksKey);
        lua_insert (L, -2);

        if (mask == 0)
        {
            lua_pushnil (L);
        }
        else
        {
            auto* hook = static_cast<ScriptHook*> (lua_newuserdata (L, sizeof (ScriptHook)));
            *hook = ScriptHook { mask, count, juce::jmax (1, count / juce::jmax (1, watchCount)), 0 };
        }

        lua_rawset (L, -3);
        lua_pop (L, 1);
    }

    /** The count the watch hook of a Lua thread fires at. */
    int watchCountFor (const ScriptHook* hook)
    {
        const int watch = TreskLuaRunWatch::checkInstructions;
        return hook != nullptr && (hook->mask & LUA_MASKCOUNT) != 0 && hook->count > 0 ? juce::jmin (hook->count, watch)
                                                                                       : watch;
    }

    void everyInstruction (lua_State* L)
    {
        if (auto hook = lua_gethook (L))
            lua_sethook (L, hook, lua_gethookmask (L), 1);
    }

    constexpr int noReference = LUA_NOREF;

    /** Steps of a wait on a script thread, so that closing reaches it. */
    constexpr int waitStepMs = 10;

    juce::int64 currentSystemId() noexcept
    {
       #if JUCE_LINUX || JUCE_BSD
        return (juce::int64) syscall (SYS_gettid);
       #else
        return (juce::int64) (juce::pointer_sized_int) juce::Thread::getCurrentThreadId();
       #endif
    }

    juce::String errorText (lua_State* L)
    {
        if (lua_gettop (L) == 0 || ! lua_isstring (L, -1))
            return {};

        size_t length = 0;
        auto* text = lua_tolstring (L, -1, &length);
        return juce::String::fromUTF8 (text, (int) length);
    }

    /** Makes the Lua thread of a run and puts the object's function on it. */
    struct Setup
    {
        int anchor = noReference;
        lua_State* thread = nullptr;
        int threadReference = noReference;
    };

    int setUpRun (lua_State* L)
    {
        auto* setup = static_cast<Setup*> (lua_touserdata (L, 1));

        auto* T = lua_newthread (L);
        lua_pushvalue (L, -1);
        setup->threadReference = luaL_ref (L, LUA_REGISTRYINDEX);
        setup->thread = T;

        TreskLuaWeakTable::push (L, &functionsKey);
        lua_rawgeti (L, LUA_REGISTRYINDEX, setup->anchor);
        lua_rawget (L, -2);
        lua_xmove (L, T, 1);
        return 0;
    }
}

//==============================================================================
/** The run of a script thread's function on the calling thread. */
struct TreskLuaScriptThreads::Running
{
    Running (TreskLuaScriptThreads& t, Worker& w) noexcept : threads (t), worker (w) { current = this; }
    ~Running() { current = nullptr; }

    TreskLuaScriptThreads& threads;
    Worker& worker;
    bool ended = false;   // ended by the engine, not by the script

    static thread_local Running* current;

    JUCE_DECLARE_NON_COPYABLE (Running)
};

thread_local TreskLuaScriptThreads::Running* TreskLuaScriptThreads::Running::current = nullptr;

//==============================================================================
TreskLuaScriptThreads::TreskLuaScriptThreads (TreskScriptLock& scriptLock, lua_State* state)
    : lock (scriptLock), mainState (state)
{
}

TreskLuaScriptThreads::~TreskLuaScriptThreads()
{
    jassert (workers.empty());
}

void TreskLuaScriptThreads::install()
{
    auto* L = mainState;

    lua_pushlightuserdata (L, &threadsKey);
    lua_pushlightuserdata (L, this);
    lua_rawset (L, LUA_REGISTRYINDEX);

    lua_getglobal (L, "debug");
    if (lua_istable (L, -1))
    {
        const std::pair<const char*, lua_CFunction> guards[] { { "sethook", &guardedSetHook },
                                                               { "gethook", &guardedGetHook } };

        for (auto& [name, guard] : guards)
        {
            lua_getfield (L, -1, name);
            if (lua_isfunction (L, -1))
            {
                lua_pushcclosure (L, guard, 1);
                lua_setfield (L, -2, name);
            }
            else
            {
                lua_pop (L, 1);
            }
        }
    }
    lua_pop (L, 1);

    TreskLuaWatchedCode::install (L);

    lua_sethook (L, &watchHook, LUA_MASKCOUNT, TreskLuaRunWatch::checkInstructions);
    TreskLuaRunWatch::startBeat();
}

std::shared_ptr<TreskLuaScriptThreads> TreskLuaScriptThreads::find (lua_State* L)
{
    if (L == nullptr)
        return {};

    lua_pushlightuserdata (L, &threadsKey);
    lua_rawget (L, LUA_REGISTRYINDEX);
    auto* threads = static_cast<TreskLuaScriptThreads*> (lua_touserdata (L, -1));
    lua_pop (L, 1);

    return threads != nullptr ? threads->weak_from_this().lock() : nullptr;
}

void TreskLuaScriptThreads::setFunction (lua_State* L, int objectIndex, int functionIndex)
{
    objectIndex = objectIndex < 0 ? lua_gettop (L) + objectIndex + 1 : objectIndex;
    functionIndex = functionIndex < 0 ? lua_gettop (L) + functionIndex + 1 : functionIndex;

    // The function lives as long as its object.
    TreskLuaWeakTable::push (L, &functionsKey);
    lua_pushvalue (L, objectIndex);
    lua_pushvalue (L, functionIndex);
    lua_rawset (L, -3);
    lua_pop (L, 1);
}

//==============================================================================
bool TreskLuaScriptThreads::add (Worker& worker)
{
    const std::lock_guard<std::mutex> guard (workersLock);

    if (closing.load() || std::find (workers.begin(), workers.end(), &worker) != workers.end())
        return false;

    workers.push_back (&worker);
    return true;
}

void TreskLuaScriptThreads::remove (Worker& worker)
{
    {
        const std::lock_guard<std::mutex> guard (workersLock);
        workers.erase (std::remove (workers.begin(), workers.end(), &worker), workers.end());
    }

    workerRemoved.notify_all();
}

void TreskLuaScriptThreads::closeAll()
{
    closing.store (true);

    // The threads need the lock to reach their hooks.
    const TreskScriptLock::ScopedRelease released (&lock);
    std::unique_lock<std::mutex> guard (workersLock);

    for (auto* worker : workers)
        worker->askToExit();

    workerRemoved.wait (guard, [this] { return workers.empty(); });
}

//==============================================================================
TreskLuaScriptThreads::Worker::~Worker()
{
    if (threads != nullptr)
        threads->remove (*this);
}

bool TreskLuaScriptThreads::Worker::prepareStart (lua_State* L, int objectIndex)
{
    if (prepared.load())
        return false;

    auto engineThreads = find (L);
    if (engineThreads == nullptr || ! engineThreads->add (*this))
        return false;

    threads = std::move (engineThreads);
    lua_pushvalue (L, objectIndex);
    anchor = luaL_ref (L, LUA_REGISTRYINDEX);
    prepared.store (true);
    return true;
}

void TreskLuaScriptThreads::Worker::cancelStart()
{
    if (! prepared.exchange (false))
        return;

    luaL_unref (threads->mainState, LUA_REGISTRYINDEX, anchor);
    anchor = noReference;
    threads->remove (*this);
}

TreskLuaScriptThreads::Worker::Outcome TreskLuaScriptThreads::Worker::runFunction (juce::String& error)
{
    auto engineThreads = threads;
    if (engineThreads == nullptr || ! prepared.load())
        return Outcome::notRun;

    auto outcome = Outcome::notRun;

    {
        const TreskScriptLock::ScopedLockType sl (engineThreads->lock);
        auto* L = engineThreads->mainState;

        if (! engineThreads->isClosing())
        {
            systemId.store (currentSystemId());
            Running running (*engineThreads, *this);

            Setup setup;
            setup.anchor = anchor;

            if (lua_cpcall (L, &setUpRun, &setup) != 0)
            {
                error = errorText (L);
                lua_pop (L, 1);
                outcome = Outcome::failed;
            }
            else if (auto* T = setup.thread; lua_isfunction (T, -1))
            {
                lua_sethook (T, &countHook, LUA_MASKCOUNT, handOverInstructions);

                if (luabind::detail::pcall (T, 0, 0) == 0)
                {
                    outcome = Outcome::ran;
                }
                else
                {
                    error = errorText (T);
                    outcome = running.ended ? Outcome::stopped : Outcome::failed;
                }
            }

            if (outcome == Outcome::failed)
                engineThreads->reportFailure (*this, error);

            if (setup.thread != nullptr)
                lua_settop (setup.thread, 0);

            luaL_unref (L, LUA_REGISTRYINDEX, setup.threadReference);
            systemId.store (0);
        }

        luaL_unref (L, LUA_REGISTRYINDEX, anchor);
        anchor = noReference;
        prepared.store (false);
    }

    // From here on the object may go.
    engineThreads->remove (*this);
    return outcome;
}

void TreskLuaScriptThreads::reportFailure (const Worker& worker, const juce::String& error)
{
    TreskLog::log (worker.describeFailure() + error, TreskLog::LuaError);

    if (auto* methods = TreskLuaManager::findMethodManager (mainState))
        methods->writeErrorOutput (error);
}

//==============================================================================
bool TreskLuaScriptThreads::onScriptThread() noexcept
{
    return Running::current != nullptr;
}

bool TreskLuaScriptThreads::currentMustEnd() noexcept
{
    auto* running = Running::current;
    return running != nullptr && (running->threads.isClosing() || running->worker.mustEnd());
}

void TreskLuaScriptThreads::raiseStopped (lua_State* L)
{
    if (auto* running = Running::current)
        running->ended = true;

    TreskLuaWatchedCode::disarmHandlers (L);

    TreskLuaArgs::installErrorHandler();
    throw TreskLuaArgumentError (stoppedText);
}

void TreskLuaScriptThreads::countHook (lua_State* L, lua_Debug*)
{
    if (Running::current == nullptr)
        watchTurn (L);   // a script thread's coroutine resumed on a program thread
    else
        scriptThreadTurn (L);
}

void TreskLuaScriptThreads::watchHook (lua_State* L, lua_Debug*)
{
    if (Running::current != nullptr)
        scriptThreadTurn (L);   // a coroutine of the main state resumed on a script thread
    else
        watchTurn (L);
}

void TreskLuaScriptThreads::watchAndScriptHook (lua_State* L, lua_Debug* record)
{
    if (record->event != LUA_HOOKCOUNT)
    {
        if (scriptHookFunction != nullptr)
            scriptHookFunction (L, record);

        // The instructions of a Lua hook run without hooks, and a count that
        // ends inside one is lost: a loop whose steps each call it can lose
        // them all. The watch also takes every so many of these events.
        static thread_local int events = 0;

        if (++events >= TreskLuaRunWatch::checkInstructions)
        {
            events = 0;
            watchHook (L, record);
        }

        return;
    }

    if (auto* hook = ownScriptHook (L); hook != nullptr && (hook->mask & LUA_MASKCOUNT) != 0
                                        && ++hook->ticks >= hook->every && scriptHookFunction != nullptr)
    {
        hook->ticks = 0;
        scriptHookFunction (L, record);
    }

    watchHook (L, record);
}

void TreskLuaScriptThreads::scriptThreadTurn (lua_State* L)
{
    auto* running = Running::current;

    if (currentMustEnd())
    {
        // Every instruction from now on, so that no pcall keeps it going,
        // and no message handler runs where hooks are off.
        running->ended = true;
        everyInstruction (L);
        TreskLuaWatchedCode::disarmHandlers (L);
        luaL_error (L, "%s", stoppedText);
        return;
    }

    if (lua_gethookcount (L) == 1)
        lua_sethook (L, lua_gethook (L), lua_gethookmask (L), handOverInstructions);   // after a stop of the watch

    running->threads.lock.handOver();
}

void TreskLuaScriptThreads::watchTurn (lua_State* L)
{
    bool stop = false;

    {
        const auto text = TreskLuaRunWatch::check (L);

        if (text.isEmpty())
        {
            if (lua_gethookcount (L) == 1)
            {
                // The stop is over: the count of before.
                const int count = lua_gethook (L) == &watchAndScriptHook ? watchCountFor (ownScriptHook (L))
                                                                        : TreskLuaRunWatch::checkInstructions;
                lua_sethook (L, lua_gethook (L), lua_gethookmask (L), count);
            }
        }
        else
        {
            // Where the script stands, then why; every instruction from now
            // on, here and on the main Lua thread that a coroutine returns
            // to, so that no pcall keeps it going.
            const auto message = TreskLuaRunWatch::messageAt (L, text);
            lua_pushlstring (L, message.toRawUTF8(), message.getNumBytesAsUTF8());

            everyInstruction (L);
            if (auto threads = find (L))
                everyInstruction (threads->mainState);

            stop = true;
        }
    }

    // Nothing of C++ is left to unwind here.
    if (stop)
    {
        TreskLuaWatchedCode::disarmHandlers (L);
        lua_error (L);
    }
}

void TreskLuaScriptThreads::checkpoint (lua_State* L)
{
    if (Running::current != nullptr)
    {
        if (! currentMustEnd())
        {
            Running::current->threads.lock.handOver();
            return;
        }

        Running::current->ended = true;
        everyInstruction (L);
        TreskLuaWatchedCode::disarmHandlers (L);
        luaL_error (L, "%s", stoppedText);
        return;
    }

    if (TreskScriptRun::holds() == 0)
        return;

    // watchTurn raises with nothing of C++ left to unwind.
    watchTurn (L);
}

int TreskLuaScriptThreads::guardedSetHook (lua_State* L)
{
    const bool threadGiven = lua_isthread (L, 1);
    auto* target = threadGiven ? lua_tothread (L, 1) : L;

    if (onScriptThread() || lua_gethook (target) == &countHook)
        return luaL_error (L, "must be called on the message thread");

    // The Lua thread stays below the call.
    if (threadGiven)
        lua_pushvalue (L, 1);
    else
        lua_pushthread (L);

    lua_insert (L, 1);
    lua_pushvalue (L, lua_upvalueindex (1));
    lua_insert (L, 2);
    lua_call (L, lua_gettop (L) - 2, 0);

    // The script's hook runs beside the watch, which is never taken away.
    const auto hook = lua_gethook (target);
    const int mask = hook != nullptr ? lua_gethookmask (target) : 0;
    const int count = lua_gethookcount (target);
    const int watch = TreskLuaRunWatch::checkInstructions;

    if (hook != nullptr && hook != &watchHook && hook != &watchAndScriptHook)
        scriptHookFunction = hook;

    keepScriptHook (L, mask, count, watch);

    if (mask == 0)
    {
        lua_sethook (target, &watchHook, LUA_MASKCOUNT, watch);
    }
    else
    {
        const ScriptHook kept { mask, count, 1, 0 };
        lua_sethook (target, &watchAndScriptHook, mask | LUA_MASKCOUNT, watchCountFor (&kept));
    }

    return 0;
}

int TreskLuaScriptThreads::guardedGetHook (lua_State* L)
{
    const bool threadGiven = lua_isthread (L, 1);
    auto* target = threadGiven ? lua_tothread (L, 1) : L;
    const auto hook = lua_gethook (target);

    lua_pushvalue (L, lua_upvalueindex (1));
    lua_insert (L, 1);

    if (hook != &watchHook && hook != &watchAndScriptHook)
    {
        lua_call (L, lua_gettop (L) - 1, LUA_MULTRET);
        return lua_gettop (L);
    }

    // The debug library reads the script's hook as it set it.
    const int mask = lua_gethookmask (target);
    const int count = lua_gethookcount (target);

    if (threadGiven)
        lua_pushvalue (L, 2);
    else
        lua_pushthread (L);

    const auto* kept = popScriptHook (L);

    if (hook == &watchAndScriptHook && kept != nullptr)
        lua_sethook (target, scriptHookFunction, kept->mask, kept->count);
    else
        lua_sethook (target, nullptr, 0, 0);

    const int status = lua_pcall (L, lua_gettop (L) - 1, LUA_MULTRET, 0);
    lua_sethook (target, hook, mask, count);

    if (status != 0)
        return lua_error (L);

    return lua_gettop (L);
}

bool TreskLuaScriptThreads::waitWithoutLock (lua_State* L, int timeoutMs, const std::function<bool (int)>& step)
{
    const auto threads = find (L);
    const bool scriptThread = onScriptThread();
    const bool watched = ! scriptThread && TreskScriptRun::holds() > 0;
    juce::String stop;   // the watch's, on a program thread
    bool done = false;

    {
        const TreskScriptLock::ScopedRelease released (threads != nullptr ? &threads->lock : nullptr);

        if (! scriptThread && ! watched)
        {
            done = step (timeoutMs);
        }
        else
        {
            const auto start = juce::Time::getMillisecondCounter();
            const auto mustStop = [&]
            {
                if (scriptThread)
                    return currentMustEnd();

                stop = TreskLuaRunWatch::check (nullptr);
                return stop.isNotEmpty();
            };

            while (! mustStop())
            {
                int chunk = waitStepMs;

                if (timeoutMs >= 0)
                {
                    const auto remaining = timeoutMs - (int) (juce::Time::getMillisecondCounter() - start);
                    if (remaining <= 0)
                    {
                        done = step (0);
                        break;
                    }

                    chunk = juce::jmin (chunk, remaining);
                }

                if (step (chunk))
                {
                    done = true;
                    break;
                }
            }
        }
    }

    if (scriptThread && currentMustEnd())
        raiseStopped (L);

    if (stop.isNotEmpty())
        TreskLuaRunWatch::raise (L, stop);

    return done;
}
