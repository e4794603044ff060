#pragma once

#include <juce_core/juce_core.h>

#include "foundation/TreskScriptLock.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct lua_State;

/** The threads that the scripts of one engine start.

    A Lua state is entered by one thread at a time: a script thread runs its
    function on a Lua thread of its own, holding the script lock, and a count
    hook hands the lock over every handOverInstructions instructions, so that
    the other threads (the message thread, MIDI input, other script threads)
    get their turn. Waits inside a script call (waitWithoutLock) give the lock
    up completely and take it back to the same depth.

    Closing the engine (closeAll) asks every script thread to exit, ends its
    function through its hook with a Lua error and joins it, before the state
    goes. */
class TreskLuaScriptThreads : public std::enable_shared_from_this<TreskLuaScriptThreads>
{
public:
    TreskLuaScriptThreads (TreskScriptLock& scriptLock, lua_State* mainState);
    ~TreskLuaScriptThreads();

    /** Puts the threads into the state's registry (find), sets the watch
        hook of the main state (TreskLuaRunWatch; the coroutines made from it
        inherit it) and guards debug.sethook: aimed at a script thread's Lua
        thread, or called on one, it raises "must be called on the message
        thread", so that no script removes the hand-over; elsewhere the hook
        a script sets runs beside the watch, and debug.gethook shows the
        script's own. */
    void install();

    /** The threads of the engine that built the state; null for a state no
        engine built. Under the script lock. */
    static std::shared_ptr<TreskLuaScriptThreads> find (lua_State* L);

    TreskScriptLock& getLock() noexcept { return lock; }

    static constexpr int handOverInstructions = 1000;

    /** The error with which a script thread that must end is ended. */
    static constexpr const char* stoppedText = "the script thread was stopped";

    //==============================================================================
    /** What a script thread is to the engine: the object whose Lua value is
        anchored while it runs, and the run of its function. */
    class Worker
    {
    public:
        virtual ~Worker();

        /** Raises the thread's exit flag and wakes its waits; any thread. */
        virtual void askToExit() = 0;

        /** True when its function must end now although the engine stays (a
            cancelled progress window past its time-out). */
        virtual bool mustEnd() const { return false; }

        /** The first line of the report of a failing function, which the
            Lua error follows. */
        virtual juce::String describeFailure() const = 0;

        /** Under the script lock, before the thread starts: registers it with
            the engine of the state and anchors the object (the Lua value at
            the index) until its run has left Lua. False when there is no
            engine, it is closing, or this worker is registered already. */
        bool prepareStart (lua_State* L, int objectIndex);

        /** Undoes prepareStart for a thread that did not start. Under the
            script lock. */
        void cancelStart();

        /** True between prepareStart and the end of the run. */
        bool isPrepared() const noexcept { return prepared.load(); }

        /** How a run ended. */
        enum class Outcome { notRun, ran, failed, stopped };

        /** On the worker thread: runs the object's function (setFunction) on
            a new Lua thread under the script lock, releases the anchor and
            unregisters. The error text of a failure goes to error, and where
            script errors are read: the log at LUA ERR (and so the console),
            after describeFailure, and the script editor's output. */
        Outcome runFunction (juce::String& error);

        /** The system's id of the thread while it runs its function, else 0. */
        juce::int64 getSystemId() const noexcept { return systemId.load(); }

    private:
        std::shared_ptr<TreskLuaScriptThreads> threads;   // from prepareStart on
        int anchor = -2;                                   // LUA_NOREF; under the script lock
        std::atomic<bool> prepared { false };
        std::atomic<juce::int64> systemId { 0 };
    };

    /** Keeps the Lua value at functionIndex as the function of the object at
        objectIndex, in a table weakly keyed by the object. */
    static void setFunction (lua_State* L, int objectIndex, int functionIndex);

    /** Asks every script thread to exit, ends their functions and waits for
        them; from now on none starts. The calling thread gives the script
        lock up while it waits. */
    void closeAll();

    bool isClosing() const noexcept { return closing.load(); }

    //==============================================================================
    /** True on a thread that runs a script thread's function. */
    static bool onScriptThread() noexcept;

    /** Waits with the script lock given up, when the calling thread holds it:
        step waits at most the milliseconds given (no limit when negative) and
        is true once what it waits for came; the result is step's. On a script
        thread, and inside a run of a program thread, the wait goes in short
        steps: one that must end (a closing engine; the watch's limit or a
        quit) is ended with its error once the lock is back. */
    static bool waitWithoutLock (lua_State* L, int timeoutMs, const std::function<bool (int)>& step);

    /** The turn of a long loop in a C function of the state, which the count
        hook never reaches: on a script thread it hands the lock over (the
        Lua values the function reads stay anchored on its stack) or ends the
        thread when it must end; inside a run of a program thread it stops
        the run when the watch says so. It ends the function with lua_error,
        so no C++ object with a destructor may live in the frames between the
        function's entry and this call. */
    static void checkpoint (lua_State* L);

private:
    struct Running;
    friend struct Running;

    bool add (Worker& worker);
    void remove (Worker& worker);

    /** Under the script lock, while the engine lives. */
    void reportFailure (const Worker& worker, const juce::String& error);

    static void countHook (lua_State* L, struct lua_Debug* record);
    static void watchHook (lua_State* L, struct lua_Debug* record);
    static void watchAndScriptHook (lua_State* L, struct lua_Debug* record);

    /** A script thread's turn at its count: ends it when it must end, else
        hands the lock over. */
    static void scriptThreadTurn (lua_State* L);

    /** The watch's turn on a program thread: stops the run with the error
        when it must stop, on this Lua thread and the main one every
        instruction until it has been left. */
    static void watchTurn (lua_State* L);

    static int guardedSetHook (lua_State* L);
    static int guardedGetHook (lua_State* L);
    static bool currentMustEnd() noexcept;
    [[noreturn]] static void raiseStopped (lua_State* L);

    TreskScriptLock& lock;
    lua_State* const mainState;
    std::atomic<bool> closing { false };

    std::mutex workersLock;
    std::condition_variable workerRemoved;
    std::vector<Worker*> workers;

    JUCE_DECLARE_NON_COPYABLE (TreskLuaScriptThreads)
};
