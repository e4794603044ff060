/*
 * Runs script timers on a real panel and watches what their callbacks do. Scripts register
 * functions and start timers through the Lua object timer; pumping the message loop lets them
 * fire, and results are read back from Lua globals, recorded dialog boxes or the captured log. The
 * tests cover registration against running state, failing callbacks, callbacks set inside
 * coroutines, and timers while scripting is disabled or after the panel is gone. A registered
 * function and a running timer are separate things, and either can exist without the other.
 */
#include "TreskLuaTestSupport.h"
#include "TreskScriptedDialogs.h"

#include <luabind/luabind.hpp>

#include <atomic>
#include <thread>

namespace
{
    // Kept on the C++ side so that it can still be read after the panel and its Lua state are
    // gone.
    std::atomic<int> ticks { 0 };
    void tick() { ++ticks; }
}

/** A panel's script timers, with recorded boxes and the log captured. */
class TreskLuaMultiTimerTest : public TreskPanelTest
{
protected:
    void SetUp() override
    {
        TreskPanelTest::SetUp();
        // The dialog recorder and the tick counter outlive a single test, so both are reset before
        // the panel is made.
        dialogs().records.clear();
        dialogs().onModal = nullptr;
        ticks = 0;
        panel = &makePanel ("Timers");
        lua = panel->getLuaManager();
        luabind::module (lua->getLuaState()) [ luabind::def ("tick", &tick) ];
    }

    void TearDown() override
    {
        // A hook may capture locals of the finished test, so it is dropped before the base class
        // tears anything down.
        dialogs().onModal = nullptr;
        TreskPanelTest::TearDown();
    }

    static TreskScriptedDialogs& dialogs() { return TreskScriptedDialogs::get(); }

    std::string eval (const std::string& expression) { return evalLua (*lua, expression); }
    // std::stoi throws if the expression gives no number, so the global must be set before it is
    // polled.
    int number (const std::string& expression) { return std::stoi (eval (expression)); }
    // A failed ASSERT here returns from run only; the test is marked as failed but carries on with
    // its next line.
    void run (const std::string& code) { ASSERT_TRUE (lua->runCode (code)) << code << ": " << lua->getLastError(); }

    /** Lets timer 9 (every 5 ms, counting in `beats`) fire n more times. */
    bool letTimersRun (int n = 5)
    {
        // Timer 9 is set up on first use only, and later calls count on from the current beats.
        // Tests must leave id 9 and the global beats to this helper.
        if (eval ("timer:isTimerRunning(9)") != "true")
            run ("beats = 0 timer:setCallback(9, function() beats = beats + 1 end) timer:startTimer(9, 5)");

        const auto target = number ("beats") + n;
        return pumpUntil ([&] { return number ("beats") >= target; });
    }

    TreskLog log;
    // Declared after log because it is built from it, and therefore destroyed before it.
    TreskLogCapture capture { log };
    TreskPanel* panel = nullptr;
    TreskLuaManager* lua = nullptr;
};

TEST_F (TreskLuaMultiTimerTest, TimersCallTheFunctionOfTheirId)
{
    run ("calls = {} timer:setCallback(1, function(id) calls[#calls + 1] = id end) "
         "timer:startTimer(1, 100) timer:startTimer(2, 50)");

    ASSERT_TRUE (pumpUntil ([this] { return number ("#calls") >= 3; }));
    // Timer 2 runs twice as often but has no function, so only the id 1 is ever recorded.
    EXPECT_EQ (eval ("table.concat(calls, ',', 1, 3)"), "1,1,1");

    struct Case { const char* expression; const char* result; };
    // Timer 1 has both a function and a running timer, timer 2 runs without a function, and 7 was
    // never used and has neither.
    const Case running[] =
    {
        { "timer:isRegistered(1)",     "true" },
        { "timer:isTimerRunning(1)",   "true" },
        { "timer:getTimerInterval(1)", "100" },
        { "timer:isRegistered(2)",     "false" },
        { "timer:isTimerRunning(2)",   "true" },
        { "timer:getTimerInterval(2)", "50" },
        { "timer:isRegistered(7)",     "false" },
        { "timer:isTimerRunning(7)",   "false" },
        { "timer:getTimerInterval(7)", "0" },
    };
    for (auto& c : running)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;

    // Stopping timer 1 keeps its function registered, and its interval then reads 0. Stopping the
    // unknown id 7 must not raise.
    run ("timer:stopTimer(1) timer:stopTimer(7)");
    const Case stopped[] =
    {
        { "timer:isTimerRunning(1)",   "false" },
        { "timer:getTimerInterval(1)", "0" },
        { "timer:isRegistered(1)",     "true" },
    };
    for (auto& c : stopped)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;

    // A second function for an id replaces the first.
    run ("seen = '' timer:setCallback(3, function() seen = seen .. 'g' end) "
         "timer:setCallback(3, function() seen = seen .. 'h' end) timer:startTimer(3, 5)");
    ASSERT_TRUE (pumpUntil ([this] { return number ("#seen") >= 3; }));
    EXPECT_EQ (eval ("seen:sub(1, 3)"), "hhh");
    EXPECT_TRUE (dialogs().records.empty());
}

TEST_F (TreskLuaMultiTimerTest, AFailingFunctionIsReportedOnceAndSwitchedOff)
{
    // The box opens with the state's lock free: another thread can take it.
    bool lockFreeWhileOpen = false;
    dialogs().onModal = [this, &lockFreeWhileOpen] (const TreskScriptedDialogs::Record&)
    {
        // The attempt is made from a second thread, since a re-entrant lock would let the thread
        // that already holds it in again and prove nothing.
        std::thread other ([this, &lockFreeWhileOpen]
        {
            lockFreeWhileOpen = lua->getLock().tryEnter();
            if (lockFreeWhileOpen)
                lua->getLock().exit();
        });
        // Joining before the hook returns keeps the captured references valid and the result ready
        // for the check.
        other.join();
    };

    run ("n = 0 timer:setCallback(1, function() n = n + 1 error('boom') end) timer:startTimer(1, 5)");
    ASSERT_TRUE (pumpUntil ([] { return dialogs().count ("modal") > 0; }));
    // Ten beats of timer 9 at 5 ms give timer 1, which has the same interval, ample time to fail
    // again if it were still active.
    ASSERT_TRUE (letTimersRun (10));

    ASSERT_EQ (dialogs().records.size(), 1u);
    const auto& box = dialogs().records.front();
    EXPECT_EQ (box.kind, "modal");
    EXPECT_EQ (box.title, "Timer callback error, timer id that failed was: 1");
    EXPECT_TRUE (box.message.startsWith ("lua runtime error\n")) << box.message;
    EXPECT_TRUE (box.message.contains ("boom")) << box.message;
    EXPECT_TRUE (box.message.endsWith ("\n\nCallback disabled")) << box.message;
    EXPECT_EQ (box.buttons, juce::StringArray ("OK"));
    EXPECT_TRUE (lockFreeWhileOpen);

    // Once the marker has arrived, entries logged before it are taken to have arrived too, so the
    // loop below does not pass merely by looking too early.
    TreskLog::log ("marker", TreskLog::Info);
    ASSERT_TRUE (pumpUntil ([this] { return countLogged (capture, TreskLog::Info, "marker") > 0; }));
    for (auto& m : capture.messages)
        EXPECT_FALSE (m.message.contains ("boom") || m.level == TreskLog::LuaError || m.level == TreskLog::Error) << m.message;

    // Only the function is switched off after its single run: the timer goes on running and the id
    // stays registered.
    EXPECT_EQ (eval ("n"), "1");
    EXPECT_EQ (eval ("timer:isTimerRunning(1)"), "true");
    EXPECT_EQ (eval ("timer:isRegistered(1)"), "true");

    // Setting a new function brings the id back to life without another startTimer: n goes from 1
    // to 11, and no second box appears.
    run ("timer:setCallback(1, function() n = n + 10 end)");
    ASSERT_TRUE (pumpUntil ([this] { return number ("n") >= 11; }));
    EXPECT_EQ (dialogs().records.size(), 1u);
}

TEST_F (TreskLuaMultiTimerTest, FunctionsSetInsideACoroutineOutliveIt)
{
    // The coroutine is collected before the timer fires, before the function
    // is replaced and before the panel closes.
    run ("fired = {} co = coroutine.create(function() "
         "timer:setCallback(5, function(id) fired[#fired + 1] = id end) coroutine.yield() end) "
         "coroutine.resume(co) co = nil collectgarbage() collectgarbage() timer:startTimer(5, 5)");

    ASSERT_TRUE (pumpUntil ([this] { return number ("#fired") >= 2; }));
    EXPECT_EQ (eval ("fired[1]"), "5");
    EXPECT_TRUE (dialogs().records.empty());

    // Replacing the function also releases the first one, whose coroutine is long gone. The global
    // fired turns from a table into a string, which shows that the new function ran.
    run ("co = coroutine.wrap(function() timer:setCallback(5, function() fired = 'second' end) end) co() "
         "co = nil collectgarbage() collectgarbage()");
    ASSERT_TRUE (pumpUntil ([this] { return eval ("fired") == "second"; }));
    EXPECT_TRUE (dialogs().records.empty());

    run ("co = coroutine.wrap(function() timer:setCallback(6, function() end) end) co() co = nil collectgarbage()");
    // Closes the panel while functions set by dead coroutines are still registered. There is
    // nothing to compare; the step only has to complete, and panel and lua must not be used
    // afterwards.
    panels.clear();
}

TEST_F (TreskLuaMultiTimerTest, NilAndMapChangingFunctionsFailCleanly)
{
    // Setting nil is accepted here; the error appears only when the timer fires and tries to call
    // it.
    run ("timer:setCallback(3, nil) timer:startTimer(3, 5)");
    ASSERT_TRUE (pumpUntil ([] { return dialogs().count ("modal") > 0; }));
    EXPECT_EQ (dialogs().records.back().title, "Timer callback error, timer id that failed was: 3");
    EXPECT_TRUE (dialogs().records.back().message.startsWith ("lua runtime error\n"));

    // The map grows (and rehashes) while the function runs; the right entry
    // is switched off.
    run ("k = 0 timer:setCallback(4, function() k = k + 1 for i = 100, 149 do timer:setCallback(i, function() end) end "
         "error('late') end) timer:startTimer(4, 5)");
    ASSERT_TRUE (pumpUntil ([] { return dialogs().count ("modal") > 1; }));
    ASSERT_TRUE (letTimersRun (10));

    // One box came from timer 3 and one from timer 4. Had the wrong entry been switched off, k
    // would pass 1 and more boxes would follow.
    EXPECT_EQ (dialogs().count ("modal"), 2);
    EXPECT_EQ (dialogs().records.back().title, "Timer callback error, timer id that failed was: 4");
    EXPECT_EQ (eval ("k"), "1");
    EXPECT_EQ (eval ("timer:isRegistered(149)"), "true");
    EXPECT_EQ (eval ("timer:isRegistered(4)"), "true");
}

TEST_F (TreskLuaMultiTimerTest, NothingRunsWhileScriptingIsDisabledOrAfterThePanelIsGone)
{
    run ("timer:setCallback(1, function() tick() end) timer:startTimer(1, 5)");
    ASSERT_TRUE (pumpUntil ([] { return ticks > 0; }));

    manager->getManagerTree().setProperty (TreskIds::treskLuaDisabled, true, nullptr);
    const int whileDisabled = ticks;
    // Sleeping blocks the message loop for about six intervals of the 5 ms timer; the pumping that
    // follows must not deliver them to the script.
    juce::Thread::sleep (30);   // due firings pile up meanwhile
    pumpUntil ([] { return false; }, 100);
    EXPECT_EQ (ticks, whileDisabled);

    manager->getManagerTree().setProperty (TreskIds::treskLuaDisabled, false, nullptr);
    // The timer was never stopped or started again by the script, so it resumes by itself once
    // scripting is enabled.
    ASSERT_TRUE (pumpUntil ([whileDisabled] { return ticks > whileDisabled; }));

    // Destroys the panel with its timer still running; a firing that reached the closed state
    // would raise the count or crash while the loop is pumped.
    panels.clear();
    const int afterDelete = ticks;
    pumpUntil ([] { return false; }, 100);
    EXPECT_EQ (ticks, afterDelete);
    EXPECT_TRUE (dialogs().records.empty());
}
