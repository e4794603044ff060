#include "lua/TreskLuaScriptThreads.h"

extern "C"
{
#include <lua.h>
#include <lauxlib.h>
}

#include <luabind/detail/pcall.hpp>

#include "foundation/TreskLog.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "lua/TreskLuaWeakTable.h"
#include "lua_api/TreskLuaArguments.h"

#include <algorithm>

#if JUCE_LINUX || JUCE_BSD
 #include <sys/syscall.h>
 #include <unistd.h>
#endif

namespace
{
    // Registry keys: the threads object and the table of thread functions.
    char threadsKey;
    char functionsKey;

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
        lua_getfield (L, -1, "sethook");
        if (lua_isfunction (L, -1))
        {
            lua_pushcclosure (L, &guardedSetHook, 1);
            lua_setfield (L, -2, "sethook");
        }
        else
        {
            lua_pop (L, 1);
        }
    }
    lua_pop (L, 1);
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

void TreskLuaScriptThreads::raiseStopped()
{
    if (auto* running = Running::current)
        running->ended = true;

    TreskLuaArgs::installErrorHandler();
    throw TreskLuaArgumentError (stoppedText);
}

void TreskLuaScriptThreads::countHook (lua_State* L, lua_Debug*)
{
    auto* running = Running::current;
    if (running == nullptr)
        return;   // a script thread's coroutine resumed elsewhere

    if (currentMustEnd())
    {
        // Every instruction from now on, so that no pcall keeps it going.
        running->ended = true;
        lua_sethook (L, &countHook, LUA_MASKCOUNT, 1);
        luaL_error (L, "%s", stoppedText);
        return;
    }

    running->threads.lock.handOver();
}

int TreskLuaScriptThreads::guardedSetHook (lua_State* L)
{
    auto* target = lua_isthread (L, 1) ? lua_tothread (L, 1) : L;

    if (onScriptThread() || lua_gethook (target) == &countHook)
        return luaL_error (L, "must be called on the message thread");

    lua_pushvalue (L, lua_upvalueindex (1));
    lua_insert (L, 1);
    lua_call (L, lua_gettop (L) - 1, LUA_MULTRET);
    return lua_gettop (L);
}

bool TreskLuaScriptThreads::waitWithoutLock (lua_State* L, int timeoutMs, const std::function<bool (int)>& step)
{
    const auto threads = find (L);
    const bool scriptThread = onScriptThread();
    bool done = false;

    {
        const TreskScriptLock::ScopedRelease released (threads != nullptr ? &threads->lock : nullptr);

        if (! scriptThread)
        {
            done = step (timeoutMs);
        }
        else
        {
            const auto start = juce::Time::getMillisecondCounter();

            while (! currentMustEnd())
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
        raiseStopped();

    return done;
}
