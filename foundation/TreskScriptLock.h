#pragma once

#include <juce_core/juce_core.h>

#include "foundation/TreskScriptRun.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

/** A re-entrant lock that knows how deep the calling thread holds it, so
    that a thread can give it up completely while it waits for something else
    and take it back to the same depth afterwards.

    It has the framework's enter, tryEnter and exit, so the framework's scoped
    locks work on it. The threads that wait for it get it in the order they
    came: while any waits, a thread that comes (or comes back) waits behind
    them, so one that takes it again and again keeps nobody out, and each
    waiter gets it after at most one turn of every thread ahead of it. A
    thread that hands it over (handOver) to the threads waiting for it takes
    it back only after them.

    An exit by a thread that does not hold it does nothing.

    A panel's script-method lock marks the runs of the threads that take it
    (TreskScriptRun): each enter and exit, not the take-back after a wait. */
class TreskScriptLock
{
public:
    TreskScriptLock() = default;

    enum MarksRuns { marksRuns };
    explicit TreskScriptLock (MarksRuns) noexcept : marking (true) {}

    void enter() const noexcept
    {
        if (! enterAtOnce())
            take (-1);

        if (marking)
            TreskScriptRun::began();
    }

    bool tryEnter() const noexcept       { return enterWithin (0); }

    void exit() const noexcept
    {
        if (owner.load (std::memory_order_relaxed) != std::this_thread::get_id())
            return;

        if (marking)
            TreskScriptRun::ended();

        if (--depth == 0)
            letGo();
    }

    /** Waits at most that long for the lock (no limit when negative); true
        once it holds it. */
    bool enterWithin (int milliseconds) const noexcept;

    bool isHeldByCurrentThread() const noexcept;

    /** How many times the calling thread holds it (0 when it does not). */
    int getDepth() const noexcept;

    /** Gives the lock up completely: the depth it was held at, 0 when the
        calling thread did not hold it. */
    int releaseAll() const noexcept;

    /** Takes the lock back to that depth (nothing for 0). */
    void reenter (int depth) const noexcept;

    /** True while other threads wait for it. */
    bool hasWaiters() const noexcept { return getWaitingCount() > 0; }

    /** How many threads wait for it now. */
    int getWaitingCount() const noexcept { return waitingCount.load (std::memory_order_relaxed); }

    /** When other threads wait for it: lets one of them in, then takes it
        back to the same depth. Only by the thread that holds it. */
    void handOver() const noexcept;

    using ScopedLockType = juce::GenericScopedLock<TreskScriptLock>;
    using ScopedUnlockType = juce::GenericScopedUnlock<TreskScriptLock>;
    using ScopedTryLockType = juce::GenericScopedTryLock<TreskScriptLock>;

    /** Gives the lock up completely while it lives, when the calling thread
        holds it, and takes it back to the same depth when it goes. */
    class ScopedRelease
    {
    public:
        explicit ScopedRelease (const TreskScriptLock* l) noexcept : lock (l), depth (l != nullptr ? l->releaseAll() : 0) {}
        ~ScopedRelease() { if (lock != nullptr) lock->reenter (depth); }

        /** The depth it gave up. */
        int getDepth() const noexcept { return depth; }

    private:
        const TreskScriptLock* lock;
        const int depth;
        JUCE_DECLARE_NON_COPYABLE (ScopedRelease)
    };

private:
    /** A thread waiting for the lock, in the queue of the waiting; on its
        own stack. */
    struct Waiter
    {
        std::condition_variable wake;
        Waiter* next = nullptr;
        Waiter* previous = nullptr;
    };

    /** enterWithin without the run's mark. */
    bool take (int milliseconds) const noexcept;

    /** Takes it again, or takes it free while nobody waits, without the
        mutex; false when the way through the mutex must decide. */
    bool enterAtOnce() const noexcept
    {
        const auto me = std::this_thread::get_id();

        if (owner.load (std::memory_order_relaxed) == me)
        {
            ++depth;
            return true;
        }

        auto none = std::thread::id();
        if (restricted.load() || ! owner.compare_exchange_strong (none, me))
            return false;

        depth = 1;
        return true;
    }

    /** Takes the lock when it is free and the caller is first in the queue
        (waiter), or nobody waits (null); under the mutex. */
    bool takeInTurn (std::thread::id me, const Waiter* waiter) const noexcept;

    bool wait (std::unique_lock<std::mutex>& guard, std::thread::id me, int milliseconds) const;
    void letGo() const noexcept;

    /** Wakes the first waiter when the lock is free; under the mutex. */
    void wakeFirst() const noexcept;

    mutable std::mutex mutex;

    // The holder. Every take is a compare-and-swap from no thread, so a take
    // without the mutex and one under it never both succeed.
    mutable std::atomic<std::thread::id> owner {};

    // True while threads wait: then every take goes through the mutex, in
    // the queue's order. A waiter sets it before it looks at the owner, and a
    // holder letting go without the mutex clears the owner before it looks
    // at this, so one of the two always sees the other.
    mutable std::atomic<bool> restricted { false };

    mutable Waiter* first = nullptr;      // the queue, under the mutex
    mutable Waiter* last = nullptr;
    mutable std::atomic<int> waitingCount { 0 };
    mutable int depth = 0;                // only the holder touches it
    const bool marking = false;

    JUCE_DECLARE_NON_COPYABLE (TreskScriptLock)
};
