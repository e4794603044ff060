#include "lua_api/TreskScriptTarget.h"

TreskScriptTarget::Life& TreskScriptTarget::ended() noexcept
{
    // It keeps one count of its own, so it is never freed.
    static Life over (false);
    return over;
}

void TreskScriptTarget::Life::release() noexcept
{
    if (count.fetch_sub (1, std::memory_order_acq_rel) == 1)
        delete this;
}

TreskScriptTarget::Life& TreskScriptTarget::getScriptLife() const
{
    if (auto* existing = life.load (std::memory_order_acquire))
        return *existing;

    auto* made = new Life (true);
    Life* expected = nullptr;

    if (life.compare_exchange_strong (expected, made, std::memory_order_acq_rel))
        return *made;

    delete made;
    return *expected;
}

void TreskScriptTarget::releaseScriptHandles() noexcept
{
    auto* current = life.load (std::memory_order_acquire);

    if (current == nullptr)
    {
        // No handle was ever made: share the one life that is over.
        auto& over = ended();
        over.retain();

        if (life.compare_exchange_strong (current, &over, std::memory_order_acq_rel))
            return;

        over.release();
    }

    current->alive.store (false, std::memory_order_release);
}

TreskScriptTarget::~TreskScriptTarget()
{
    releaseScriptHandles();

    if (auto* current = life.load (std::memory_order_acquire))
        current->release();
}
