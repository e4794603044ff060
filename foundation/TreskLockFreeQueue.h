#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

/** A bounded queue that any number of threads push to without a lock or an
    allocation, and one thread pops from. Each slot carries a sequence number
    that says whose turn it is: a pusher claims a slot by moving the write
    position on, fills it and then publishes it; the popper takes it once it
    is published. A full queue refuses the push.

    T must be trivially copyable in practice (plain values). */
template <typename T>
class TreskLockFreeQueue
{
public:
    /** The capacity is rounded up to a power of two. */
    explicit TreskLockFreeQueue (size_t minimumCapacity)
    {
        size_t capacity = 2;
        while (capacity < minimumCapacity)
            capacity <<= 1;

        mask = capacity - 1;
        slots = std::make_unique<Slot[]> (capacity);

        for (size_t i = 0; i < capacity; ++i)
            slots[i].sequence.store (i, std::memory_order_relaxed);
    }

    size_t getCapacity() const noexcept { return mask + 1; }

    /** False when the queue is full. Any thread. */
    bool push (const T& value) noexcept
    {
        auto position = writePosition.load (std::memory_order_relaxed);

        for (;;)
        {
            auto& slot = slots[position & mask];
            const auto sequence = slot.sequence.load (std::memory_order_acquire);
            const auto difference = (std::ptrdiff_t) sequence - (std::ptrdiff_t) position;

            if (difference == 0)
            {
                if (writePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    slot.value = value;
                    slot.sequence.store (position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (difference < 0)
            {
                return false;   // the slot still holds what was pushed one round ago
            }
            else
            {
                position = writePosition.load (std::memory_order_relaxed);
            }
        }
    }

    /** Whether a pushed value is published for the popper to take. The one
        popping thread only. */
    bool hasPublished() const noexcept
    {
        const auto sequence = slots[readPosition & mask].sequence.load (std::memory_order_acquire);
        return (std::ptrdiff_t) sequence - (std::ptrdiff_t) (readPosition + 1) >= 0;
    }

    /** False when nothing is published. The one popping thread only. */
    bool pop (T& value) noexcept
    {
        auto& slot = slots[readPosition & mask];
        const auto sequence = slot.sequence.load (std::memory_order_acquire);

        if ((std::ptrdiff_t) sequence - (std::ptrdiff_t) (readPosition + 1) < 0)
            return false;

        value = slot.value;
        slot.sequence.store (readPosition + mask + 1, std::memory_order_release);
        ++readPosition;
        return true;
    }

private:
    struct Slot
    {
        std::atomic<size_t> sequence { 0 };
        T value {};
    };

    size_t mask = 0;
    std::unique_ptr<Slot[]> slots;
    alignas (64) std::atomic<size_t> writePosition { 0 };
    alignas (64) size_t readPosition = 0;
};
