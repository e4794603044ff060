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

bool TreskScriptLock::canTake (std::thread::id me, bool counted) const noexcept
{
    // The thread that handed the lock over waits until another one has had
    // it, or until nobody else waits any more.
    const int others = waiting - (counted ? 1 : 0);
    return holder == std::thread::id() && (yielder != me || others == 0);
}

void TreskScriptLock::take (std::thread::id me) const noexcept
{
    holder = me;
    yielder = {};
    owner.store (me, std::memory_order_relaxed);
    depth = 1;
}

bool TreskScriptLock::wait (std::unique_lock<std::mutex>& guard, std::thread::id me, int milliseconds) const
{
    ++waiting;
    waitingCount.store (waiting, std::memory_order_relaxed);

    const auto ready = [&] { return canTake (me, true); };
    bool got = true;

    if (milliseconds < 0)
        changed.wait (guard, ready);
    else
        got = changed.wait_for (guard, std::chrono::milliseconds (milliseconds), ready);

    --waiting;
    waitingCount.store (waiting, std::memory_order_relaxed);

    // A thread that handed the lock over may be waiting for this one to go.
    if (! got)
        changed.notify_all();

    return got;
}

void TreskScriptLock::enter() const noexcept
{
    enterWithin (-1);
}

bool TreskScriptLock::enterWithin (int milliseconds) const noexcept
{
    const auto me = std::this_thread::get_id();

    if (owner.load (std::memory_order_relaxed) == me)
    {
        ++depth;
        return true;
    }

    std::unique_lock<std::mutex> guard (mutex);

    if (! canTake (me, false) && (milliseconds == 0 || ! wait (guard, me, milliseconds)))
        return false;

    take (me);
    return true;
}

bool TreskScriptLock::tryEnter() const noexcept
{
    return enterWithin (0);
}

void TreskScriptLock::letGo (bool yielding) const noexcept
{
    const auto me = std::this_thread::get_id();
    depth = 0;

    {
        const std::lock_guard<std::mutex> guard (mutex);
        holder = {};
        owner.store ({}, std::memory_order_relaxed);
        yielder = yielding ? me : std::thread::id();
    }

    changed.notify_all();
}

void TreskScriptLock::exit() const noexcept
{
    if (! isHeldByCurrentThread())
        return;

    if (--depth == 0)
        letGo (false);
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

    enter();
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
