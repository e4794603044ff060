// A string-library call that backtracks runs in C for ages, where the count
// hook of the watch never fires: ("a*"):rep (40) .. "b" against forty a's.
// The matching reaches the watch itself: on the message thread the run is
// stopped at the limit (a short one here) or at once by a quit, and on a
// script thread the match hands the script lock over while it goes on and
// ends when its engine closes. Lua's own functions hang each of these.

#include "TreskLuaTestSupport.h"
#include "TreskScriptedDialogs.h"

#include "foundation/TreskScriptRun.h"
#include "lua/TreskLuaRunWatch.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace
{
    /** The backtracking calls: each would take longer than the universe. */
    const char* const patternWatchBacktrackingCalls[] =
    {
        "string.find (('a'):rep (40), ('a*'):rep (40) .. 'b')",
        "string.match (('a'):rep (40), ('a*'):rep (40) .. 'b')",
        "for x in string.gmatch (('a'):rep (40), ('a*'):rep (40) .. 'b') do end",
        "string.gsub (('a'):rep (40), ('a*'):rep (40) .. 'b', '')",
        "for x in string.gfind (('a'):rep (40), ('a-'):rep (40) .. 'b') do end",
        "local s = ('a'):rep (40) s:find (('a?'):rep (40) .. ('a'):rep (40) .. 'b')",
        "local s = ('a'):rep (40) string.gsub ('x', 'x', function () return s:match (('a*'):rep (40) .. 'b') end)",
        "while true do pcall (string.find, ('a'):rep (40), ('a*'):rep (40) .. 'b') end",
    };

    bool patternWorkerExists (const std::string& id)
    {
        return juce::File ("/proc/self/task/" + juce::String (id)).exists();
    }
}

class TreskLuaPatternsWatchTest : public TreskPanelTest
{
protected:
    void SetUp() override
    {
        TreskPanelTest::SetUp();
        TreskLuaRunWatch::setLimitMs (limitMs);
        TreskScriptedDialogs::get().records.clear();
        panel = &makePanel ("Patterns");
        lua = panel->getLuaManager();
        registerTestStep (*lua, "step", &step);
    }

    void TearDown() override
    {
        step = nullptr;
        TreskLuaRunWatch::setLimitMs (0);
        TreskPanelTest::TearDown();
    }

    std::string eval (const std::string& expression) { return evalLua (*lua, expression); }

    void expectScriptsRunOn()
    {
        EXPECT_TRUE (lua->runCode ("after = string.find ('abc', 'b+') + 1")) << lua->getLastError();
        EXPECT_EQ (eval ("after"), "3");
    }

    static constexpr int limitMs = 300;

    TreskPanel* panel = nullptr;
    TreskLuaManager* lua = nullptr;
    std::function<void()> step;
};

TEST_F (TreskLuaPatternsWatchTest, ABacktrackingMatchOnTheMessageThreadIsStoppedAtTheLimit)
{
    for (auto* code : patternWatchBacktrackingCalls)
    {
        SCOPED_TRACE (code);

        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE (lua->runCode (code, "typed"));
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

        const auto error = lua->getLastError();
        EXPECT_TRUE (error.contains (TreskLuaRunWatch::limitWords)) << error;
        EXPECT_TRUE (error.contains ("typed\"]:1:")) << error;
        EXPECT_GE (seconds, limitMs / 1000.0 * 0.9);
        EXPECT_LT (seconds, 30.0);

        expectScriptsRunOn();
    }

    EXPECT_TRUE (TreskScriptedDialogs::get().records.empty());
}

TEST_F (TreskLuaPatternsWatchTest, AQuitStopsABacktrackingMatchAtOnce)
{
    TreskLuaRunWatch::setLimitMs (60000);
    step = [] { TreskScriptRun::askAllToEnd(); };

    for (auto* code : { "step () string.find (('a'):rep (40), ('a*'):rep (40) .. 'b')",
                        "step () for x in string.gmatch (('a'):rep (40), ('a*'):rep (40) .. 'b') do end" })
    {
        SCOPED_TRACE (code);
        EXPECT_FALSE (lua->runCode (code, "quits"));
        EXPECT_TRUE (lua->getLastError().contains (TreskLuaRunWatch::quitWords)) << lua->getLastError();
    }

    step = nullptr;
    expectScriptsRunOn();
}

TEST_F (TreskLuaPatternsWatchTest, OnScriptThreadsAMatchHandsTheLockOverAndEndsWithItsEngine)
{
    // One thread for each of the four functions, all in the matcher at once.
    const char* const threaded[] =
    {
        "string.find (s, p)",
        "string.match (s, p)",
        "for x in string.gmatch (s, p) do end",
        "string.gsub (s, p, '')",
    };

    ASSERT_TRUE (lua->runCode ("s = ('a'):rep (40) p = ('a*'):rep (40) .. 'b' started = 0 finished = 0 workers = {}"));

    for (auto* code : threaded)
    {
        const auto script = juce::String ("local t = Thread ('matcher') workers[#workers + 1] = t "
                                          "t:setThreadFunction (function () started = started + 1 ")
                            + code + " finished = finished + 1 end) t:startThread ()";
        ASSERT_TRUE (lua->runCode (script)) << lua->getLastError();
    }

    // The message thread gets the lock again and again while they match.
    ASSERT_TRUE (luaBecomes (*lua, "started == 4"));

    std::vector<std::string> ids;
    for (int i = 1; i <= 4; ++i)
    {
        ids.push_back (eval ("workers[" + std::to_string (i) + "]:getThreadId ()"));
        EXPECT_TRUE (patternWorkerExists (ids.back())) << ids.back();
    }

    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (eval ("finished .. '/' .. tostring (workers[1]:isThreadRunning ())"), "0/true");

    // The close ends them in the matcher and returns once they are joined.
    lua = nullptr;
    panels.clear();

    for (auto& id : ids)
        EXPECT_FALSE (patternWorkerExists (id)) << id;
}
