#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

struct lua_State;

/** Watches the scripts that the program's own threads run (the message
    thread, MIDI input, snapshots; not the threads scripts start) and stops
    one that must end where it stands, with a Lua error:
    - a run that holds its thread longer than the limit: counted from the
      run's start (TreskScriptRun), and on the message thread from the last
      time the message loop ran (a box, a menu or the debugger's wait that the
      script opened runs it; a beat notes it), so that a script waiting for
      the user is not counted;
    - a run that was going on when a quit came (TreskScriptRun::askAllToEnd).
    The threads that scripts start are ended by their engine instead
    (TreskLuaScriptThreads).

    The engine's count hook calls check every checkInstructions instructions,
    and waits in C++ call it between their steps. A stopped run is stopped
    again at every check for as long as it goes on (the hook then checks at
    every instruction), so a pcall inside the script cannot keep it going. */
class TreskLuaRunWatch
{
public:
    /** Far beyond what a panel needs: its loads, saves and timers end in a
        few seconds even on a slow machine. */
    static constexpr int defaultLimitMs = 60 * 1000;

    /** A different limit (tests); 0 or less gives the default back. */
    static void setLimitMs (int milliseconds) noexcept;
    static int getLimitMs() noexcept;

    static constexpr int checkInstructions = 1000;

    /** The limit of the run in which a state is closed: what its finalizers
        do then holds up a close or a quit. */
    static constexpr int closingLimitMs = 2000;

    /** While it lives, the calling thread is in a run of its own, under the
        closing limit (or the limit, when that is shorter). */
    class ClosingRun
    {
    public:
        ClosingRun() noexcept;
        ~ClosingRun();

    private:
        const bool outer;
        JUCE_DECLARE_NON_COPYABLE (ClosingRun)
    };
    static constexpr int beatIntervalMs = 250;

    /** Starts the beat of the message loop, once for the process (it ends
        with the framework). */
    static void startBeat();

    /** Notes that the message loop runs now, inside the message thread's
        run (a box the program opens in it): the time until now is not the
        run's. */
    static void loopRuns() noexcept;

    /** The error text the calling thread's run must be stopped with now, or
        an empty text. The first time for a stop it is logged (LUA ERR) with
        the place the script stands at in L (may be null). */
    static juce::String check (lua_State* L);

    /** A script's sleep: on a program thread inside a run it goes in short
        steps and ends, with the stop's error, when the run must stop. */
    static void sleep (lua_State* L, int milliseconds);

    /** True while the calling thread's run is one that a quit asked to end:
        what fails in it is logged, not shown in a box, which would hold the
        quit up. */
    static bool isQuitting() noexcept;

    /** True while the calling thread's run is one that the watch stopped and
        the stop still stands: the run's failure is being reported. The
        watch has logged the stop with its place already. */
    static bool isStopped() noexcept;

    /** The words of the two stops; each error text holds one of them. */
    static constexpr const char* quitWords = "the script was stopped: the program quits";
    static constexpr const char* limitWords = "the script was stopped: it ran without a break for more than";

    /** The text of a limit stop, with the calling thread's limit in seconds. */
    static juce::String limitText();

    /** "source:line" of the first Lua level of the state, or an empty text. */
    static juce::String whereText (lua_State* L);

    /** The stop's text behind the place the script stands at ("source:line: "). */
    static juce::String messageAt (lua_State* L, const juce::String& text);

    /** Ends the call of the binding that stands in L with the stop's error. */
    [[noreturn]] static void raise (lua_State* L, const juce::String& text);

private:
    class Beat;
    static std::atomic<int> limitMs;
    static std::atomic<juce::int64> lastBeatMs;
};
