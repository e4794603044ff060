#pragma once

#include <juce_core/juce_core.h>

#include "lua/TreskLuaScriptThreads.h"

#include <atomic>

struct lua_State;

/** A script's worker thread (Lua "Thread"): runs the Lua function that the
    script set, on a Lua thread of its own (TreskLuaScriptThreads); a failing
    function ends the thread, and its Lua error goes where script errors are
    read. Its registration also brings the script's locks: "CriticalSection"
    and its scoped locks. */
class LThread : public juce::Thread, public TreskLuaScriptThreads::Worker
{
public:
    explicit LThread (const juce::String& name);
    ~LThread() override;

    void run() override;

    /** Raises the exit flag and wakes the thread's waits. */
    void askToExit() override;

    /** Clears the exit flag and, when the thread is not running, starts it
        at the priority recorded last. Called from the script whose object
        is the Lua value at index 1, under the script lock. */
    void start (lua_State* L);

    /** Records the priority (0 to 10) for the next start: false while the
        thread runs, where the framework cannot change it. */
    bool recordPriority (int scriptPriority);

    /** Records the priority without asking. */
    void setNextPriority (int scriptPriority) noexcept { nextPriority.store (scriptPriority); }

    /** Waits at most that long (no limit when negative) for the thread to
        end; true once it has. It wakes as soon as run returns, where the
        framework's wait looks only every few milliseconds. */
    bool waitForEnd (int milliseconds) const;

    bool shouldExit() const noexcept { return exitFlag.load(); }
    void raiseExitFlag();

    /** The framework's priority for a script's 0 to 10 (others clamped):
        0-2 background, 3-4 low, 5 normal, 6-8 high, 9-10 highest. */
    static juce::Thread::Priority priorityFor (double scriptPriority);

    /** A time-out in milliseconds from a script: -1 (no limit) for any
        negative number. */
    static int timeoutFor (double milliseconds);

    /** "ScopedTryLock", "ScopedUnlock", "ScopedLock", "CriticalSection" and
        "Thread". */
    static void wrapForLua (lua_State* L);

private:
    juce::String describeFailure() const override;

    std::atomic<bool> exitFlag { false };
    std::atomic<int> nextPriority { 5 };
    juce::WaitableEvent runEnded { true };   // reset at each start

    JUCE_DECLARE_NON_COPYABLE (LThread)
};
