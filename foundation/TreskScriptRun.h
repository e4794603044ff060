#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

/** The script run of the calling thread: from the first script-method lock
    it takes until it has let go of the last one. A wait that gives a lock up
    and takes it back stays inside the run. The locks mark it (TreskScriptLock
    built with marksRuns); what watches scripts reads it.

    A quit asks every run that goes on at that moment to end (askAllToEnd);
    runs that begin later are not asked. A quit that is asked for and has
    not begun yet asks the runs that begin until it does as well
    (askAllToEndUntilQuitBegins): a timer's script that comes before the quit
    would hold it up. */
class TreskScriptRun
{
public:
    /** By a marking lock, each time the thread takes it (not when it takes it
        back after a wait). */
    static void began() noexcept;

    /** By a marking lock, each time the thread lets go of one of its holds. */
    static void ended() noexcept;

    /** How many holds of marking locks the thread has (0: no run). */
    static int holds() noexcept;

    /** How many holds the thread has taken so far, over all its runs. */
    static std::uint64_t holdsTaken() noexcept;

    /** When the thread's run began, in milliseconds of nowMs. */
    static juce::int64 startMs() noexcept;

    /** True when the thread's run began before the last askAllToEnd. */
    static bool askedToEnd() noexcept;

    /** Asks every run that goes on now to end; any thread, and a signal
        handler too (it only counts up an atomic). */
    static void askAllToEnd() noexcept;

    /** Asks every run that goes on now, and every run that begins before
        quitBegins, to end; any thread, and a signal handler too. */
    static void askAllToEndUntilQuitBegins() noexcept;

    /** The quit has begun: the runs that go on now stay asked to end, and
        the runs that begin later (the quit's own) are not asked. */
    static void quitBegins() noexcept;

    /** A steady clock in milliseconds. */
    static juce::int64 nowMs() noexcept;

    /** True while the message thread is inside a run; any thread. */
    static bool isMessageThreadInRun() noexcept { return messageThreadInRun.load(); }

private:
    static std::atomic<std::uint64_t> endRequests;
    static std::atomic<bool> messageThreadInRun;
    static std::atomic<bool> quitAskedFor;
    static_assert (std::atomic<std::uint64_t>::is_always_lock_free, "askAllToEnd runs in signal handlers");
    static_assert (std::atomic<bool>::is_always_lock_free, "askAllToEndUntilQuitBegins runs in signal handlers");
};
