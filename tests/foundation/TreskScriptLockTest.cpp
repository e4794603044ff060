// The re-entrant lock that knows its depth (also under ThreadSanitizer).

#include <gtest/gtest.h>

#include "foundation/TreskScriptLock.h"

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    /** Whether another thread gets the lock at once. */
    bool freeForAnotherThread (const TreskScriptLock& lock)
    {
        bool got = false;
        std::thread ([&]
        {
            got = lock.tryEnter();
            if (got)
                lock.exit();
        }).join();
        return got;
    }
}

TEST (TreskScriptLockTest, DepthReleaseAndReenter)
{
    TreskScriptLock lock;
    EXPECT_EQ (lock.getDepth(), 0);
    EXPECT_EQ (lock.releaseAll(), 0);

    lock.enter();
    EXPECT_TRUE (lock.tryEnter());
    lock.enter();
    EXPECT_EQ (lock.getDepth(), 3);
    EXPECT_FALSE (freeForAnotherThread (lock));

    {
        const TreskScriptLock::ScopedRelease released (&lock);
        EXPECT_EQ (released.getDepth(), 3);
        EXPECT_EQ (lock.getDepth(), 0);
        EXPECT_TRUE (freeForAnotherThread (lock));
    }

    EXPECT_EQ (lock.getDepth(), 3);

    // An exit by a thread that does not hold it changes nothing.
    std::thread ([&] { lock.exit(); lock.exit(); }).join();
    EXPECT_EQ (lock.getDepth(), 3);

    for (int i = 0; i < 3; ++i)
        lock.exit();

    EXPECT_EQ (lock.getDepth(), 0);
    EXPECT_TRUE (freeForAnotherThread (lock));
}

TEST (TreskScriptLockTest, ATimedEnterGivesUpAndLeavesTheLockUsable)
{
    TreskScriptLock lock;
    std::atomic<bool> held { false }, release { false };

    std::thread holder ([&]
    {
        lock.enter();
        held = true;
        while (! release)
            std::this_thread::yield();
        lock.exit();
    });

    while (! held)
        std::this_thread::yield();

    EXPECT_FALSE (lock.enterWithin (20));
    EXPECT_FALSE (lock.tryEnter());
    release = true;
    holder.join();

    EXPECT_TRUE (lock.enterWithin (1000));
    lock.exit();
}

TEST (TreskScriptLockTest, AThreadThatKeepsTakingItLetsAWaiterIn)
{
    // One thread takes the lock again right after it lets it go, many times;
    // another waits for it, and gets it while the first goes on.
    TreskScriptLock lock;
    std::atomic<bool> stop { false }, waiterDone { false };
    std::atomic<int> rounds { 0 };

    std::thread hog ([&]
    {
        while (! stop)
        {
            const TreskScriptLock::ScopedLockType sl (lock);
            ++rounds;
        }
    });

    while (rounds < 100)
        std::this_thread::yield();

    std::thread waiter ([&]
    {
        for (int i = 0; i < 50; ++i)
        {
            const TreskScriptLock::ScopedLockType sl (lock);
        }
        waiterDone = true;
    });

    waiter.join();
    EXPECT_TRUE (waiterDone);
    stop = true;
    hog.join();
}

TEST (TreskScriptLockTest, HandOverLetsTheWaitingInAndKeepsTheDepth)
{
    TreskScriptLock lock;
    lock.enter();
    lock.enter();

    lock.handOver();   // nobody waits: nothing happens
    EXPECT_EQ (lock.getDepth(), 2);

    std::atomic<bool> entered { false };
    std::thread waiter ([&]
    {
        const TreskScriptLock::ScopedLockType sl (lock);
        entered = true;
    });

    while (! lock.hasWaiters())
        std::this_thread::yield();

    lock.handOver();
    EXPECT_TRUE (entered);   // the waiter had it before this thread took it back
    EXPECT_EQ (lock.getDepth(), 2);

    waiter.join();
    lock.exit();
    lock.exit();
    EXPECT_TRUE (freeForAnotherThread (lock));
}

TEST (TreskScriptLockTest, ThreadsTakingItEveryWayNeverHoldItTogether)
{
    // Every way in and out at once, from several threads: plain and nested
    // enters, tries, timed enters, hand-overs and full releases. One thread
    // at a time is inside, and no thread waits for ever (a lost wake-up
    // would hang the test).
    TreskScriptLock lock;
    std::atomic<int> inside { 0 }, overlaps { 0 }, counted { 0 }, taken { 0 };
    int unguarded = 0;   // counted only under the lock

    const auto work = [&]
    {
        if (inside.fetch_add (1) != 0)
            ++overlaps;
        ++unguarded;
        ++counted;
        inside.fetch_sub (1);
    };

    constexpr int numThreads = 4, rounds = 4000;
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
    {
        threads.emplace_back ([&, t]
        {
            for (int i = 0; i < rounds; ++i)
            {
                switch ((i + t) % 5)
                {
                    case 0:
                    {
                        const TreskScriptLock::ScopedLockType sl (lock);
                        work();
                        break;
                    }
                    case 1:
                    {
                        if (lock.tryEnter())
                        {
                            lock.enter();   // nested
                            work();
                            lock.exit();
                            lock.exit();
                        }
                        break;
                    }
                    case 2:
                    {
                        if (lock.enterWithin (50))
                        {
                            work();
                            lock.exit();
                        }
                        break;
                    }
                    case 3:
                    {
                        const TreskScriptLock::ScopedLockType sl (lock);
                        work();
                        lock.handOver();
                        work();
                        break;
                    }
                    default:
                    {
                        lock.enter();
                        lock.enter();
                        work();
                        {
                            const TreskScriptLock::ScopedRelease released (&lock);
                        }
                        work();
                        lock.exit();
                        lock.exit();
                        break;
                    }
                }

                ++taken;
            }
        });
    }

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (overlaps.load(), 0);
    EXPECT_EQ (taken.load(), numThreads * rounds);
    EXPECT_EQ (lock.getDepth(), 0);
    EXPECT_TRUE (freeForAnotherThread (lock));
    EXPECT_EQ (unguarded, counted.load());
    EXPECT_GT (counted.load(), numThreads * rounds / 2);
}

TEST (TreskScriptLockTest, TheWaitingGetItInTheOrderTheyCame)
{
    // Each thread starts waiting once the one before it waits; let go, the
    // lock goes to them in that order, also when a thread that had it comes
    // back at once and when one of them gives up.
    TreskScriptLock lock;
    constexpr int numThreads = 8;
    std::vector<int> order;   // under the lock
    std::vector<std::thread> threads;

    lock.enter();

    for (int t = 0; t < numThreads; ++t)
    {
        threads.emplace_back ([&, t]
        {
            if (t == 3)
            {
                EXPECT_FALSE (lock.enterWithin (1));   // gives up its place
                return;
            }

            const TreskScriptLock::ScopedLockType sl (lock);
            order.push_back (t);

            if (t == 0)
            {
                // Back at once, it comes after every thread that waits.
                {
                    const TreskScriptLock::ScopedUnlockType unlocked (lock);
                }
                order.push_back (t);
            }
        });

        if (t == 3)
        {
            threads.back().join();   // gave up: gone from the queue
            ASSERT_EQ (lock.getWaitingCount(), 3);
            continue;
        }

        const int waiting = t < 3 ? t + 1 : t;
        while (lock.getWaitingCount() < waiting)
            std::this_thread::yield();
    }

    lock.exit();

    for (auto& thread : threads)
        if (thread.joinable())
            thread.join();

    EXPECT_EQ (order, (std::vector<int> { 0, 1, 2, 4, 5, 6, 7, 0 }));
}

TEST (TreskScriptLockTest, AWaiterGetsItAfterAtMostOneTurnOfEveryOtherThread)
{
    // As many busy threads as the machine has cores take the lock again and
    // again, hand it over and give it up to wait, as script threads do. A
    // thread that wants it now and then, as the message thread does, gets it
    // after at most one take of each of them (and the few that come between
    // its going and its coming back).
    TreskScriptLock lock;
    const int numBusy = juce::jmax (4, (int) std::thread::hardware_concurrency());
    std::atomic<bool> stop { false };
    std::atomic<int> started { 0 };
    std::uint64_t takes = 0;   // under the lock: every time a busy thread gets it

    std::vector<std::thread> busy;
    for (int t = 0; t < numBusy; ++t)
    {
        busy.emplace_back ([&, t]
        {
            ++started;
            for (int i = 0; ! stop; ++i)
            {
                const TreskScriptLock::ScopedLockType sl (lock);
                ++takes;

                if ((i + t) % 3 == 0 && lock.hasWaiters())
                {
                    lock.handOver();
                    ++takes;
                }
                else if ((i + t) % 3 == 1)
                {
                    {
                        const TreskScriptLock::ScopedRelease released (&lock);
                        std::this_thread::yield();
                    }
                    ++takes;
                }
            }
        });
    }

    while (started < numBusy)
        std::this_thread::yield();

    std::uint64_t worst = 0;

    for (int round = 0; round < 300; ++round)
    {
        std::uint64_t before;
        {
            const TreskScriptLock::ScopedLockType sl (lock);
            before = takes;
        }

        const TreskScriptLock::ScopedLockType sl (lock);
        worst = juce::jmax (worst, takes - before);
    }

    stop = true;
    for (auto& thread : busy)
        thread.join();

    EXPECT_LE (worst, (std::uint64_t) (2 * numBusy + 4)) << numBusy << " busy threads";
}
