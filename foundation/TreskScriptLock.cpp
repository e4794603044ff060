#include "foundation/TreskScriptLock.h"

#include <chrono>

bool TreskScriptLock::isHeldByCurrentThread() const noexcept
{
    return owner.load (std::memory_order_relaxed) == std::this_thread::get_id();
}

int TreskScriptLock::getDepth() const noexcept
{
    return isHeldByCurrentThread() ? depth : 0;
}

bool TreskScriptLock::takeInTurn (std::thread::id me, const Waiter* waiter) const noexcept
{
    if (first != waiter)
        return false;

    auto none = std::thread::id();
    if (! owner.compare_exchange_strong (none, me))
        return false;

    depth = 1;
    return true;
}

void TreskScriptLock::wakeFirst() const noexcept
{
    // Under the mutex: a waiter that gives up leaves the queue, and its
    // stack, only under the mutex too.
    if (first != nullptr && owner.load() == std::thread::id())
        first->wake.notify_one();
}

bool TreskScriptLock::wait (std::unique_lock<std::mutex>& guard, std::thread::id me, int milliseconds) const
{
    Waiter waiter;
    waiter.previous = last;
    (last != nullptr ? last->next : first) = &waiter;
    last = &waiter;
    waitingCount.fetch_add (1, std::memory_order_relaxed);
    restricted.store (true);

    const auto ready = [&] { return takeInTurn (me, &waiter); };
    bool got = true;

    if (milliseconds < 0)
        waiter.wake.wait (guard, ready);
    else
        got = waiter.wake.wait_for (guard, std::chrono::milliseconds (milliseconds), ready);

    (waiter.previous != nullptr ? waiter.previous->next : first) = waiter.next;
    (waiter.next != nullptr ? waiter.next->previous : last) = waiter.previous;
    waitingCount.fetch_sub (1, std::memory_order_relaxed);
    restricted.store (first != nullptr);

    // One that gives up while it is free hands its turn to the next.
    if (! got)
        wakeFirst();

    return got;
}

bool TreskScriptLock::enterWithin (int milliseconds) const noexcept
{
    if (! take (milliseconds))
        return false;

    if (marking)
        TreskScriptRun::began();

    return true;
}

bool TreskScriptLock::take (int milliseconds) const noexcept
{
    if (enterAtOnce())
        return true;

    const auto me = std::this_thread::get_id();
    std::unique_lock<std::mutex> guard (mutex);

    if (takeInTurn (me, nullptr))
        return true;

    return milliseconds != 0 && wait (guard, me, milliseconds);
}

void TreskScriptLock::letGo() const noexcept
{
    depth = 0;

    if (! restricted.load())
    {
        owner.store ({});

        // A thread that began to wait meanwhile may have seen it held: once
        // the mutex is had, it waits for the signal or has seen it free.
        if (! restricted.load())
            return;

        const std::lock_guard<std::mutex> guard (mutex);
        wakeFirst();
        return;
    }

    const std::lock_guard<std::mutex> guard (mutex);
    owner.store ({});
    wakeFirst();
}

int TreskScriptLock::releaseAll() const noexcept
{
    if (! isHeldByCurrentThread())
        return 0;

    const int held = depth;
    letGo();
    return held;
}

void TreskScriptLock::reenter (int heldDepth) const noexcept
{
    if (heldDepth <= 0)
        return;

    if (! enterAtOnce())
        take (-1);

    depth = heldDepth;
}

void TreskScriptLock::handOver() const noexcept
{
    if (! hasWaiters() || ! isHeldByCurrentThread())
        return;

    // The waiting are ahead of this thread when it comes back.
    const int held = depth;
    letGo();
    reenter (held);
}
