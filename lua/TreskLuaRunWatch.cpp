#include "lua/TreskLuaRunWatch.h"

extern "C"
{
#include <lua.h>
}

#include <juce_events/juce_events.h>

#include <mutex>

#include "foundation/TreskLog.h"
#include "foundation/TreskScriptRun.h"
#include "lua/TreskLuaScriptThreads.h"
#include "lua/TreskLuaWatchedCode.h"
#include "lua_api/TreskLuaArguments.h"

std::atomic<int> TreskLuaRunWatch::limitMs { defaultLimitMs };
std::atomic<juce::int64> TreskLuaRunWatch::lastBeatMs { 0 };

namespace
{
    /** The level of a run that was stopped: the holds of the run and how
        many it had taken when the stop came. While it lasts every check gives
        the stop again without a new log line; a new hold (a call the program
        makes while it reports the stop) or leaving the level ends it, and the
        run is judged afresh: what goes on of it past the limit is stopped
        again. */
    struct Stop
    {
        bool active = false;
        int holds = 0;
        std::uint64_t taken = 0;
        bool quit = false;
    };

    thread_local Stop stop;

    /** True while the thread closes a state (TreskLuaRunWatch::ClosingRun). */
    thread_local bool closing = false;

    int currentLimitMs() noexcept
    {
        const int limit = TreskLuaRunWatch::getLimitMs();
        return closing ? juce::jmin (limit, TreskLuaRunWatch::closingLimitMs) : limit;
    }

    /** The beat while it runs: the framework deletes it at its shutdown, and
        a framework started again in the same process (a plug-in host) gets a
        new one. */
    std::mutex beatLock;
    bool beatRuns = false;

    bool isCurrent (const Stop& s) noexcept
    {
        return s.active && TreskScriptRun::holds() == s.holds && TreskScriptRun::holdsTaken() == s.taken;
    }
}

//==============================================================================
/** Notes the time whenever the message loop runs while a script runs on the
    message thread: the loop runs inside the boxes, menus and debugger waits a
    script opens. A thread of its own posts the notes, one at a time, only
    while a run goes on; it ends before the framework does. */
class TreskLuaRunWatch::Beat : private juce::Thread, private juce::DeletedAtShutdown
{
public:
    Beat() : juce::Thread ("Script run beat")
    {
        pending.store (false);   // a note posted before a shutdown is never delivered
        startThread (juce::Thread::Priority::low);
    }

    ~Beat() override
    {
        stopThread (1000);
        const std::lock_guard<std::mutex> guard (beatLock);
        beatRuns = false;
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            wait (beatIntervalMs);

            if (TreskScriptRun::isMessageThreadInRun() && ! pending.exchange (true))
                juce::MessageManager::callAsync ([]
                {
                    loopRuns();
                    pending.store (false);
                });
        }
    }

    static std::atomic<bool> pending;
};

std::atomic<bool> TreskLuaRunWatch::Beat::pending { false };

//==============================================================================
void TreskLuaRunWatch::setLimitMs (int milliseconds) noexcept
{
    limitMs.store (milliseconds > 0 ? milliseconds : defaultLimitMs);
}

int TreskLuaRunWatch::getLimitMs() noexcept
{
    return limitMs.load();
}

void TreskLuaRunWatch::startBeat()
{
    const std::lock_guard<std::mutex> guard (beatLock);

    if (! beatRuns && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        beatRuns = true;
        new Beat();   // deleted at the framework's shutdown
    }
}

void TreskLuaRunWatch::loopRuns() noexcept
{
    lastBeatMs.store (TreskScriptRun::nowMs());
}

TreskLuaRunWatch::ClosingRun::ClosingRun() noexcept
    : outer (closing)
{
    closing = true;
    TreskScriptRun::began();
}

TreskLuaRunWatch::ClosingRun::~ClosingRun()
{
    TreskScriptRun::ended();
    closing = outer;
}

juce::String TreskLuaRunWatch::limitText()
{
    const int ms = currentLimitMs();
    const auto seconds = ms % 1000 == 0 ? juce::String (ms / 1000)
                                        : juce::String (ms / 1000.0, 3).trimCharactersAtEnd ("0");
    return juce::String (limitWords) + " " + seconds + " s";
}

juce::String TreskLuaRunWatch::whereText (lua_State* L)
{
    if (L == nullptr)
        return {};

    lua_Debug record;

    for (int level = 0; lua_getstack (L, level, &record) != 0; ++level)
        if (lua_getinfo (L, "Sl", &record) != 0 && record.currentline >= 0)
            return juce::String (record.short_src) + ":" + juce::String (record.currentline);

    return {};
}

juce::String TreskLuaRunWatch::messageAt (lua_State* L, const juce::String& text)
{
    const auto where = whereText (L);
    return (where.isNotEmpty() ? where + ": " : juce::String()) + text;
}

void TreskLuaRunWatch::raise (lua_State* L, const juce::String& text)
{
    if (L != nullptr)
        TreskLuaWatchedCode::disarmHandlers (L);

    TreskLuaArgs::installErrorHandler();
    throw TreskLuaArgumentError (messageAt (L, text).toStdString());
}

bool TreskLuaRunWatch::isQuitting() noexcept
{
    return TreskScriptRun::askedToEnd();
}

bool TreskLuaRunWatch::isStopped() noexcept
{
    return isCurrent (stop);
}

juce::String TreskLuaRunWatch::check (lua_State* L)
{
    const int holds = TreskScriptRun::holds();
    if (holds == 0)
        return {};   // Lua the program does not run (a bare state)

    if (isCurrent (stop))
        return stop.quit ? juce::String (quitWords) : limitText();

    stop.active = false;
    const bool quit = TreskScriptRun::askedToEnd();

    if (! quit)
    {
        const auto now = TreskScriptRun::nowMs();
        auto since = TreskScriptRun::startMs();

        if (juce::MessageManager::existsAndIsCurrentThread())
            since = juce::jmax (since, lastBeatMs.load());

        if (now - since <= currentLimitMs())
            return {};
    }

    stop.active = true;
    stop.holds = holds;
    stop.taken = TreskScriptRun::holdsTaken();
    stop.quit = quit;

    const auto text = quit ? juce::String (quitWords) : limitText();
    const auto where = whereText (L);
    TreskLog::log ("TreskLuaRunWatch: " + text + (where.isNotEmpty() ? " (at " + where + ")" : juce::String())
                       + (quit ? "" : "; work that takes this long belongs on a script Thread"),
                   TreskLog::LuaError);
    return text;
}

void TreskLuaRunWatch::sleep (lua_State* L, int milliseconds)
{
    milliseconds = juce::jmax (0, milliseconds);

    if (TreskScriptRun::holds() == 0 || TreskLuaScriptThreads::onScriptThread())
    {
        juce::Thread::sleep (milliseconds);
        return;
    }

    const auto end = TreskScriptRun::nowMs() + milliseconds;

    for (;;)
    {
        if (const auto text = check (L); text.isNotEmpty())
            raise (L, text);

        const auto left = end - TreskScriptRun::nowMs();
        if (left <= 0)
            return;

        juce::Thread::sleep ((int) juce::jmin<juce::int64> (left, 10));
    }
}
