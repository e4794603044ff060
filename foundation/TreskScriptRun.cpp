/*
 * Tracks, for each thread, how many marking locks it holds, and lets other threads ask its run to
 * end. The per-thread record needs no locking; requests travel through shared atomics. Nothing is
 * interrupted: a run learns of a request only when askedToEnd is called on its own thread.
 */
#include "foundation/TreskScriptRun.h"

#include <juce_events/juce_events.h>

#include <chrono>

std::atomic<std::uint64_t> TreskScriptRun::endRequests { 0 };
std::atomic<bool> TreskScriptRun::messageThreadInRun { false };
std::atomic<bool> TreskScriptRun::quitAskedFor { false };

namespace
{
    struct Run
    {
        int holds = 0;
        std::uint64_t taken = 0;
        juce::int64 start = 0;
        // Snapshot for askedToEnd: a run that began at 4 is asked once the counter reads 5, while
        // one beginning at 5 is not.
        std::uint64_t endRequestsAtStart = 0;
        bool onMessageThread = false;
    };

    thread_local Run run;
}

void TreskScriptRun::began() noexcept
{
    // Only the outermost hold starts a run; nested ones keep its start time and snapshot.
    if (run.holds++ == 0)
    {
        run.start = nowMs();
        run.endRequestsAtStart = endRequests.load();
        run.onMessageThread = juce::MessageManager::existsAndIsCurrentThread();

        if (run.onMessageThread)
            messageThreadInRun.store (true);
    }

    ++run.taken;
}

void TreskScriptRun::ended() noexcept
{
    // The check above zero keeps an unmatched call from driving the count negative.
    if (run.holds > 0 && --run.holds == 0 && run.onMessageThread)
        messageThreadInRun.store (false);
}

int TreskScriptRun::holds() noexcept                { return run.holds; }
std::uint64_t TreskScriptRun::holdsTaken() noexcept { return run.taken; }
juce::int64 TreskScriptRun::startMs() noexcept      { return run.start; }

bool TreskScriptRun::askedToEnd() noexcept
{
    return run.holds > 0 && (quitAskedFor.load() || endRequests.load() != run.endRequestsAtStart);
}

void TreskScriptRun::askAllToEnd() noexcept
{
    endRequests.fetch_add (1);
}

void TreskScriptRun::askAllToEndUntilQuitBegins() noexcept
{
    quitAskedFor.store (true);
    endRequests.fetch_add (1);
}

void TreskScriptRun::quitBegins() noexcept
{
    // Counted up first, so that a run that began while the quit was asked
    // for is never seen unasked.
    if (quitAskedFor.load())
    {
        endRequests.fetch_add (1);
        quitAskedFor.store (false);
    }
}

juce::int64 TreskScriptRun::nowMs() noexcept
{
    using namespace std::chrono;
    return (juce::int64) duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
}
