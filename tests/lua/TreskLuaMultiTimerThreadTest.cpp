/*
 * Checks that increments made to one Lua state from two threads are not lost. The test thread
 * pumps while a timer callback raises fired and shared; a worker calls the stored method, which
 * raises shared as well, and after the join the counters must agree.
 */
#include "TreskLuaTestSupport.h"
#include "TreskScriptedDialogs.h"

#include <atomic>
#include <thread>

/** Script timers on the message thread and stored-method calls from another
    thread use one Lua state. */
class TreskLuaMultiTimerThreadTest : public TreskPanelTest
{
protected:
    void SetUp() override
    {
        TreskPanelTest::SetUp();
        TreskScriptedDialogs::get().records.clear();
        lua = makePanel ("Timers").getLuaManager();
    }

    TreskLuaManager* lua = nullptr;
};

TEST_F (TreskLuaMultiTimerThreadTest, TimersAndStoredMethodCallsShareTheStateSafely)
{
    auto& methods = lua->getMethodManager();
    methods.addMethod ({}, "work", "function work() shared = (shared or 0) + 1 local t = {} for i = 1, 50 do t[i] = i end end",
                       {}, juce::Uuid(), false);
    auto* work = methods.getMethod ("work");
    ASSERT_NE (work, nullptr);

    ASSERT_TRUE (lua->runCode ("fired = 0 timer:setCallback(1, function() fired = fired + 1 shared = (shared or 0) + 1 end) "
                               "timer:startTimer(1, 1)"));

    std::atomic<bool> done { false };
    std::atomic<int> failed { 0 };
    std::thread worker ([&]
    {
        for (int i = 0; i < 300; ++i)
            if (! methods.call (work))
                ++failed;
        done = true;
    });

    // Waits for the worker to finish and for at least 20 firings, so that both sides have used the
    // state.
    EXPECT_TRUE (pumpUntil ([&] { return done.load() && std::stoi (evalLua (*lua, "fired")) >= 20; }, 20000));
    worker.join();

    EXPECT_EQ (failed, 0);
    // Each call and each firing adds one: 25 firings must give 325.
    EXPECT_EQ (std::stoi (evalLua (*lua, "shared")), 300 + std::stoi (evalLua (*lua, "fired")));
    EXPECT_TRUE (TreskScriptedDialogs::get().records.empty());
}
