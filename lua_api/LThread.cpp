#include "lua_api/LThread.h"

#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaArguments.h"

#include <memory>
#include <thread>

LThread::LThread (const juce::String& name) : juce::Thread (name) {}

LThread::~LThread()
{
    // Only an object that no run holds any more is collected; what is left
    // of the run ends before the members go.
    askToExit();
    stopThread (-1);
}

void LThread::run()
{
    try
    {
        juce::String error;
        runFunction (error);
    }
    catch (...) {}

    runEnded.signal();
}

juce::String LThread::describeFailure() const
{
    return "LThread::run [" + getThreadName() + "]: the thread function failed";
}

bool LThread::waitForEnd (int milliseconds) const
{
    if (! isThreadRunning())
        return true;

    if (! runEnded.wait (milliseconds))
        return ! isThreadRunning();

    // run has returned: the framework lets the thread go a moment later.
    for (int i = 0; i < 1000 && isThreadRunning(); ++i)
        std::this_thread::yield();

    return waitForThreadToExit (milliseconds);
}

void LThread::askToExit()
{
    raiseExitFlag();
    notify();
}

void LThread::raiseExitFlag()
{
    exitFlag.store (true);
    signalThreadShouldExit();
}

void LThread::start (lua_State* L)
{
    exitFlag.store (false);

    if (isThreadRunning() || isPrepared() || ! prepareStart (L, 1))
        return;

    runEnded.reset();

    if (! startThread (priorityFor (nextPriority.load())))
    {
        runEnded.signal();
        cancelStart();
    }
}

bool LThread::recordPriority (int scriptPriority)
{
    if (isThreadRunning())
        return false;

    nextPriority.store (scriptPriority);
    return true;
}

juce::Thread::Priority LThread::priorityFor (double scriptPriority)
{
    const auto p = TreskLuaArgs::clamped (scriptPriority, 0, 10);

    if (p <= 2)  return Priority::background;
    if (p <= 4)  return Priority::low;
    if (p == 5)  return Priority::normal;
    if (p <= 8)  return Priority::high;
    return Priority::highest;
}

int LThread::timeoutFor (double milliseconds)
{
    return milliseconds < 0 ? -1 : (int) TreskLuaArgs::clamped (milliseconds, 0, std::numeric_limits<int>::max());
}

//==============================================================================
namespace ThreadBindings
{
    using Threads = TreskLuaScriptThreads;

    int scriptPriority (double value) { return (int) TreskLuaArgs::clamped (value, 0, 10); }

    void setThreadFunction (LThread&, lua_State* L, const luabind::object&)
    {
        Threads::setFunction (L, 1, 2);
    }

    void startThread (LThread& thread, lua_State* L)
    {
        thread.start (L);
    }

    /** On a running thread only the priority of the next start changes. */
    void startThreadAt (LThread& thread, lua_State* L, double priority)
    {
        thread.setNextPriority (scriptPriority (priority));
        thread.start (L);
    }

    bool isThreadRunning (const LThread& thread) { return thread.isThreadRunning(); }
    void signalThreadShouldExit (LThread& thread) { thread.raiseExitFlag(); }
    bool threadShouldExit (const LThread& thread) { return thread.shouldExit(); }

    bool waitForThreadToExit (LThread& thread, lua_State* L, double milliseconds)
    {
        return Threads::waitWithoutLock (L, LThread::timeoutFor (milliseconds),
                                         [&thread] (int ms) { return thread.waitForEnd (ms); });
    }

    bool setPriority (LThread& thread, double priority) { return thread.recordPriority (scriptPriority (priority)); }

    void setAffinityMask (LThread& thread, double mask)
    {
        thread.setAffinityMask ((juce::uint32) TreskLuaArgs::clamped (mask, 0, 0xffffffffLL));
    }

    bool waitForNotify (LThread& thread, lua_State* L, double milliseconds)
    {
        return Threads::waitWithoutLock (L, LThread::timeoutFor (milliseconds),
                                         [&thread] (int ms) { return thread.wait (ms); });
    }

    void notifyThread (LThread& thread) { thread.notify(); }
    double getThreadId (const LThread& thread) { return (double) thread.getSystemId(); }
    juce::String getThreadName (const LThread& thread) { return thread.getThreadName(); }

    //==============================================================================
    /** A script's critical section: a re-entrant lock that its scoped locks
        share, so that none outlives it. */
    struct ScriptSection
    {
        std::shared_ptr<TreskScriptLock> lock = std::make_shared<TreskScriptLock>();
    };

    /** Waits for the section with the script lock given up: a script's
        sections come before the script lock. */
    void enterSection (lua_State* L, const std::shared_ptr<TreskScriptLock>& lock)
    {
        if (lock->tryEnter())
            return;

        Threads::waitWithoutLock (L, -1, [&lock] (int ms) { return lock->enterWithin (ms); });
    }

    void enter (ScriptSection& section, lua_State* L) { enterSection (L, section.lock); }
    bool tryEnter (ScriptSection& section) { return section.lock->tryEnter(); }
    void exitSection (ScriptSection& section) { section.lock->exit(); }

    /** Holds the section from when it is made until Lua collects it; one
        collected on a thread that does not hold the section leaves it
        held. */
    struct ScriptScopedLock
    {
        ScriptScopedLock (lua_State* L, const ScriptSection& section) : lock (section.lock) { enterSection (L, lock); }
        ~ScriptScopedLock() { lock->exit(); }

        std::shared_ptr<TreskScriptLock> lock;
        JUCE_DECLARE_NON_COPYABLE (ScriptScopedLock)
    };

    /** Leaves the section from when it is made until Lua collects it. It
        takes the section back only on the thread that left it and only when
        it is free: a collection runs inside the Lua state, where waiting
        would stop every other thread's scripts. */
    struct ScriptScopedUnlock
    {
        explicit ScriptScopedUnlock (const ScriptSection& section)
            : lock (section.lock), left (lock->isHeldByCurrentThread()), thread (std::this_thread::get_id())
        {
            if (left)
                lock->exit();
        }

        ~ScriptScopedUnlock()
        {
            if (left && std::this_thread::get_id() == thread)
                lock->tryEnter();
        }

        std::shared_ptr<TreskScriptLock> lock;
        const bool left;
        const std::thread::id thread;
        JUCE_DECLARE_NON_COPYABLE (ScriptScopedUnlock)
    };

    /** Holds the section, when it was free or this thread's, until Lua
        collects it; as ScriptScopedLock on another thread. */
    struct ScriptScopedTryLock
    {
        explicit ScriptScopedTryLock (const ScriptSection& section) : lock (section.lock), locked (lock->tryEnter()) {}
        ~ScriptScopedTryLock() { if (locked) lock->exit(); }

        bool isLocked() const { return locked; }

        std::shared_ptr<TreskScriptLock> lock;
        const bool locked;
        JUCE_DECLARE_NON_COPYABLE (ScriptScopedTryLock)
    };
}

void LThread::wrapForLua (lua_State* L)
{
    using namespace luabind;

    TreskLuaArgs::installErrorHandler();

    module (L)
    [
        class_<ThreadBindings::ScriptScopedTryLock> ("ScopedTryLock")
            .def (constructor<const ThreadBindings::ScriptSection&>())
            .def ("isLocked", &ThreadBindings::ScriptScopedTryLock::isLocked),
        class_<ThreadBindings::ScriptScopedUnlock> ("ScopedUnlock")
            .def (constructor<const ThreadBindings::ScriptSection&>()),
        class_<ThreadBindings::ScriptScopedLock> ("ScopedLock")
            .def (constructor<lua_State*, const ThreadBindings::ScriptSection&>()),
        class_<ThreadBindings::ScriptSection> ("CriticalSection")
            .def (constructor<>())
            .def ("enter", &ThreadBindings::enter)
            .def ("tryEnter", &ThreadBindings::tryEnter)
            .def ("exit", &ThreadBindings::exitSection),
        class_<LThread> ("Thread")
            .def (constructor<const juce::String&>())
            .def ("setThreadFunction", &ThreadBindings::setThreadFunction)
            .def ("startThread", &ThreadBindings::startThread)
            .def ("startThread", &ThreadBindings::startThreadAt)
            .def ("isThreadRunning", &ThreadBindings::isThreadRunning)
            .def ("signalThreadShouldExit", &ThreadBindings::signalThreadShouldExit)
            .def ("threadShoudExit", &ThreadBindings::threadShouldExit)
            .def ("waitForThreadToExit", &ThreadBindings::waitForThreadToExit)
            .def ("setPriority", &ThreadBindings::setPriority)
            .def ("setAffinityMask", &ThreadBindings::setAffinityMask)
            .def ("wait", &ThreadBindings::waitForNotify)
            .def ("notify", &ThreadBindings::notifyThread)
            .def ("getThreadId", &ThreadBindings::getThreadId)
            .def ("getThreadName", &ThreadBindings::getThreadName)
    ];
}
