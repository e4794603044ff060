#pragma once

#include <atomic>

/** Base of the objects that scripts can hold but the user, a script or the
    panel can delete (modulators, widgets, MIDI messages, layers, resources,
    devices). Scripts hold them through weak handles (TreskScriptHandle),
    which see the deletion: every later use is a Lua error.

    Destructors of derived classes call releaseScriptHandles() first, so that
    nothing they run on the way reaches a half-destroyed object. A copy is
    another object: it starts with handles of its own. */
class TreskScriptTarget
{
public:
    /** What an object shares with the handles to it: whether it still lives.
        Counted; the last of the object and its handles frees it. */
    class Life
    {
    public:
        bool isAlive() const noexcept { return alive.load (std::memory_order_acquire); }
        void retain() noexcept { count.fetch_add (1, std::memory_order_relaxed); }
        void release() noexcept;

    private:
        friend class TreskScriptTarget;
        explicit Life (bool isAlive) noexcept : alive (isAlive) {}

        std::atomic<bool> alive;
        std::atomic<int> count { 1 };
    };

    /** The object's life, made on first use (from any thread). Once the
        handles are released it is one that reports the object deleted. */
    Life& getScriptLife() const;

    /** From now on every handle to the object reports it deleted. */
    void releaseScriptHandles() noexcept;

protected:
    TreskScriptTarget() noexcept = default;
    TreskScriptTarget (const TreskScriptTarget&) noexcept {}
    TreskScriptTarget& operator= (const TreskScriptTarget&) noexcept { return *this; }
    ~TreskScriptTarget();

private:
    /** The one life of the objects whose handles were released before any
        was made. */
    static Life& ended() noexcept;

    mutable std::atomic<Life*> life { nullptr };
};
