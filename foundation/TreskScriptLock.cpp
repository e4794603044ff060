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

bool TreskScriptLock::canTake (std::thread::id me, std::uint64_t ticket) const noexcept
{
    if (owner.load() != std::thread::id())
        return false;

    // Let go while others waited, it is one of theirs: a thread that comes
    // back at once does not overtake them.
    if (promiseBelow != 0 && (ticket == 0 || ticket >= promiseBelow))
        return false;

    // The thread that handed it over waits until another one has had it, or
    // nobody else waits.
    const int others = waiting - (ticket != 0 ? 1 : 0);
    return yielder != me || others == 0;
}

bool TreskScriptLock::take (std::thread::id me) const noexcept
{
    auto none = std::thread::id();
    if (! owner.compare_exchange_strong (none, me))
        return false;

    yielder = {};
    promiseBelow = 0;
    promised = 0;
    depth = 1;
    return true;
}

void TreskScriptLock::updateRestricted() const noexcept
{
    restricted.store (waiting > 0 || promiseBelow != 0 || yielder != std::thread::id());
}

bool TreskScriptLock::wait (std::unique_lock<std::mutex>& guard, std::thread::id me, int milliseconds) const
{
    const auto ticket = nextTicket++;
    ++waiting;
    waitingCount.store (waiting, std::memory_order_relaxed);
    updateRestricted();

    const auto ready = [&] { return canTake (me, ticket) && take (me); };
    bool got = true;

    if (milliseconds < 0)
        changed.wait (guard, ready);
    else
        got = changed.wait_for (guard, std::chrono::milliseconds (milliseconds), ready);

    --waiting;
    waitingCount.store (waiting, std::memory_order_relaxed);

    if (! got)
    {
        // One that it was promised to gives up: once none of them is left,
        // anyone may take it.
        if (promiseBelow != 0 && ticket < promiseBelow && --promised == 0)
            promiseBelow = 0;

        changed.notify_all();   // a thread that handed it over may wait for this one to go
    }

    updateRestricted();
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

    if (canTake (me, 0) && take (me))
    {
        updateRestricted();
        return true;
    }

    return milliseconds != 0 && wait (guard, me, milliseconds);
}

void TreskScriptLock::letGo (bool yielding) const noexcept
{
    const auto me = std::this_thread::get_id();
    depth = 0;
    bool released = false;

    if (! yielding && ! restricted.load())
    {
        owner.store ({});

        if (! restricted.load())
            return;

        // A thread began to wait meanwhile and may have seen it held: once
        // the mutex is had, it waits for the signal or sees it free.
        released = true;
    }

    {
        const std::lock_guard<std::mutex> guard (mutex);

        if (! released)
        {
            owner.store ({});
            yielder = yielding ? me : std::thread::id();
        }

        if (waiting > 0 && owner.load() == std::thread::id())
        {
            promiseBelow = nextTicket;
            promised = waiting;
        }

        updateRestricted();
    }

    changed.notify_all();
}

int TreskScriptLock::releaseAll() const noexcept
{
    if (! isHeldByCurrentThread())
        return 0;

    const int held = depth;
    letGo (false);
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

    const int held = depth;
    letGo (true);
    reenter (held);
}
