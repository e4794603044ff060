// The re-entrant lock that knows its depth (also under ThreadSanitizer).

#include <gtest/gtest.h>

#include "foundation/TreskScriptLock.h"

#include <atomic>
#include <thread>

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
