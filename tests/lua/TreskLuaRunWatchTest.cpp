// Scripts that the program's own threads run and that do not end: they are
// stopped at the run limit (a short one here), or at once when a quit comes,
// with an error where they stand; the program goes on.

#include "TreskLuaTestSupport.h"
#include "TreskScriptedDialogs.h"

#include "foundation/TreskScriptRun.h"
#include "lua/TreskLuaMethodManager.h"
#include "lua/TreskLuaRunWatch.h"

#include <functional>

class TreskLuaRunWatchTest : public TreskPanelTest
{
protected:
    void SetUp() override
    {
        TreskPanelTest::SetUp();
        TreskLuaRunWatch::setLimitMs (limitMs);
        dialogs().records.clear();
        dialogs().onModal = nullptr;
        panel = &makePanel ("Runaway");
        lua = panel->getLuaManager();
        registerTestStep (*lua, "step", &step);
    }

    void TearDown() override
    {
        dialogs().onModal = nullptr;
        step = nullptr;
        TreskLuaRunWatch::setLimitMs (0);
        TreskPanelTest::TearDown();
    }

    static TreskScriptedDialogs& dialogs() { return TreskScriptedDialogs::get(); }

    std::string eval (const std::string& expression) { return evalLua (*lua, expression); }

    TreskLuaMethod& addMethod (const juce::String& name, const juce::String& code)
    {
        auto& methods = lua->getMethodManager();
        methods.addMethod ({}, name, code, {}, juce::Uuid(), false);
        auto* method = methods.getMethod (name);
        EXPECT_TRUE (method != nullptr && method->isValid()) << lua->getLastError();
        return *method;
    }

    /** The program still runs scripts afterwards. */
    void expectScriptsRunOn()
    {
        EXPECT_TRUE (lua->runCode ("after = 1 + 1")) << lua->getLastError();
        EXPECT_EQ (eval ("after"), "2");
    }

    /** The LUA ERR lines of the watch that hold the words. */
    int stopLines (const char* words)
    {
        pumpUntil ([] { return false; }, 20);   // the log delivers on the message loop
        int n = 0;
        for (auto& m : capture.messages)
            if (m.level == TreskLog::LuaError && m.message.startsWith ("TreskLuaRunWatch: ") && m.message.contains (words))
                ++n;
        return n;
    }

    static constexpr int limitMs = 300;

    TreskLog log;
    TreskLogCapture capture { log };
    TreskPanel* panel = nullptr;
    TreskLuaManager* lua = nullptr;
    std::function<void()> step;
};

TEST_F (TreskLuaRunWatchTest, EndlessCodeInTheConsoleIsStoppedAtTheLimitWhereItStands)
{
    // The console runs its input as the engine's runCode; each of these
    // would hold the message thread for ever. A pcall inside, or a coroutine
    // that the loop resumes again and again, does not keep it going.
    struct Case { const char* name; const char* code; };
    const Case cases[] =
    {
        { "a bare loop",                "while true do end" },
        { "a loop of pcalls",           "while true do pcall (function () while true do end end) end" },
        { "pcall around the whole",     "local function spin () while true do end end\n"
                                        "while true do local ok = pcall (spin) end" },
        { "a coroutine resumed anew",   "local co = coroutine.create (function () while true do end end)\n"
                                        "while true do coroutine.resume (co) end" },
        { "a coroutine made earlier",   "kept ()" },
        // Lua runs message handlers and finalizers with its hooks off.
        { "a handler that loops",       "xpcall (function () while true do end end, function (e) while true do end end)" },
        { "a handler after an error",   "xpcall (function () error ('x') end, function (e) while true do end end)" },
        { "handlers one in another",    "xpcall (function ()\n"
                                        "  xpcall (function () while true do end end, function (e) while true do end end)\n"
                                        "end, function (e) while true do end end)" },
        { "xpcall again and again",     "while true do xpcall (function () while true do end end, function (e) return e end) end" },
        { "a proxy's finalizer",        "local p = newproxy (true) getmetatable (p).__gc = function () while true do end end\n"
                                        "p = nil collectgarbage ()" },
        { "a collection of its own",    "local p = newproxy (true) getmetatable (p).__gc = function () while true do end end\n"
                                        "p = nil local t = {} for i = 1, 1e9 do t[i % 64] = { i } end" },
        { "a file handle's finalizer",  "local f = io.tmpfile () debug.getmetatable (f).__gc = function () while true do end end\n"
                                        "f = nil collectgarbage ()" },
        { "a metatable set by debug",   "local p = newproxy (false) debug.setmetatable (p, { __gc = function () while true do end end })\n"
                                        "p = nil collectgarbage ()" },
        { "a class's __finalize",       "class 'Spinning'\n"
                                        "function Spinning:__init () end\n"
                                        "function Spinning:__finalize () while true do end end\n"
                                        "local s = Spinning () s = nil collectgarbage ()" },
    };

    ASSERT_TRUE (lua->runCode ("kept = coroutine.wrap (function () while true do end end)"));

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        capture.messages.clear();

        EXPECT_FALSE (lua->runCode (c.code, "typed"));
        const auto error = lua->getLastError();
        EXPECT_TRUE (error.contains (TreskLuaRunWatch::limitWords)) << error;
        EXPECT_TRUE (error.contains ("0.3 s")) << error;
        EXPECT_TRUE (error.contains ("typed\"]:")) << error;
        EXPECT_EQ (stopLines (TreskLuaRunWatch::limitWords), 1);

        expectScriptsRunOn();
    }

    EXPECT_TRUE (dialogs().records.empty());
}

TEST_F (TreskLuaRunWatchTest, AStoppedMethodOrTimerIsDisabledAndReportedAsAFailingOneIs)
{
    // A stored method (a value change, a paint, a load) goes the way every
    // failing call goes: disabled, its box, its log line.
    auto& spin = addMethod ("spin", "function spin () local n = 0 while true do n = n + 1 end end");
    auto& methods = lua->getMethodManager();

    EXPECT_FALSE (methods.call (&spin));
    EXPECT_FALSE (spin.isValid());
    ASSERT_EQ (dialogs().records.size(), 1u);
    EXPECT_EQ (dialogs().records[0].title, "Callback error: spin");
    EXPECT_TRUE (dialogs().records[0].message.contains (TreskLuaRunWatch::limitWords));
    EXPECT_EQ (stopLines (TreskLuaRunWatch::limitWords), 1);
    EXPECT_EQ (countLogged (capture, TreskLog::LuaError, "Callback error: [spin]"), 1);
    EXPECT_TRUE (methods.call (&spin));   // disabled: not run again
    expectScriptsRunOn();

    // A timer's function: disabled with the timer's box; the timer runs on.
    dialogs().records.clear();
    ASSERT_TRUE (lua->runCode ("ticks = 0 timer:setCallback (4, function () ticks = ticks + 1 while true do end end) "
                               "timer:startTimer (4, 5)"));
    ASSERT_TRUE (pumpUntil ([] { return dialogs().count ("modal") > 0; }, 20000));
    EXPECT_EQ (dialogs().records[0].title, "Timer callback error, timer id that failed was: 4");
    EXPECT_TRUE (dialogs().records[0].message.contains (TreskLuaRunWatch::limitWords));
    pumpUntil ([] { return false; }, 100);
    EXPECT_EQ (eval ("ticks"), "1");
    EXPECT_EQ (eval ("timer:isTimerRunning (4)"), "true");
    expectScriptsRunOn();
}

TEST_F (TreskLuaRunWatchTest, WhatTheBoxOfAStoppedMethodDeliversIsACallOfItsOwn)
{
    // The box runs the message loop inside the stopped run: a call that was
    // queued while the method spun (a value change, a timer) comes out of it
    // and is not judged by the spinning method's time.
    auto& spin = addMethod ("spin", "function spin () while true do end end");
    auto& quick = addMethod ("quick", "function quick () quickRan = true end");
    auto& methods = lua->getMethodManager();
    bool delivered = false, quickOk = false;
    juce::MessageManager::callAsync ([&] { delivered = true; quickOk = methods.call (&quick); });
    dialogs().onModal = [&] (const TreskScriptedDialogs::Record&) { pumpUntil ([&] { return delivered; }, 5000); };

    EXPECT_FALSE (methods.call (&spin));
    ASSERT_TRUE (delivered);
    EXPECT_TRUE (quickOk) << lua->getLastError();
    EXPECT_TRUE (quick.isValid());
    EXPECT_EQ (eval ("quickRan"), "true");
    EXPECT_EQ (dialogs().count ("modal"), 1);
}

TEST_F (TreskLuaRunWatchTest, WaitsThatHoldTheMessageThreadAreStoppedToo)
{
    // Waiting for a script thread that never ends, or sleeping, holds the
    // message thread as a loop does. The wait for the thread gives the lock
    // up, so the thread runs on; the sleep keeps it.
    ASSERT_TRUE (lua->runCode ("t = Thread ('forever') "
                               "t:setThreadFunction (function () while not t:threadShoudExit () do t:wait (5) end end) "
                               "t:startThread ()"));

    struct Case { const char* name; const char* code; };
    const Case cases[] =
    {
        { "the end of a thread", "t:waitForThreadToExit (-1)" },
        { "a sleep",             "sleep (600000)" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_FALSE (lua->runCode (c.code, "waits"));
        EXPECT_TRUE (lua->getLastError().contains (TreskLuaRunWatch::limitWords)) << lua->getLastError();
        EXPECT_TRUE (lua->getLastError().contains ("waits\"]:1:")) << lua->getLastError();
        EXPECT_EQ (eval ("t:isThreadRunning ()"), "true");
    }

    ASSERT_TRUE (lua->runCode ("t:signalThreadShouldExit () t:notify ()"));
    ASSERT_TRUE (luaBecomes (*lua, "not t:isThreadRunning ()"));

    // A short sleep sleeps.
    EXPECT_TRUE (lua->runCode ("local t = Time.getMillisecondCounter () sleep (50) slept = Time.getMillisecondCounter () - t"));
    EXPECT_EQ (eval ("slept >= 50"), "true");
}

TEST_F (TreskLuaRunWatchTest, WhatRunsLongButEndsIsNotStopped)
{
    // Counted only while the script runs: a box it opens (the user reads
    // it) and the message loop that runs meanwhile do not count, and the
    // threads scripts start are not watched. Each part stays well under the
    // limit that the whole passes.
    TreskLuaRunWatch::setLimitMs (1500);
    const char* const runFor = "function runFor (ms) local t = Time.getMillisecondCounter () "
                               "while Time.getMillisecondCounter () - t < ms do end end";
    ASSERT_TRUE (lua->runCode (runFor)) << lua->getLastError();

    dialogs().onModal = [] (const TreskScriptedDialogs::Record&) { pumpUntil ([] { return false; }, 1800); };
    EXPECT_TRUE (lua->runCode ("runFor (300) AlertWindow.showMessageBox (AlertWindow.InfoIcon, 'Read me', 'text', 'OK') "
                               "runFor (300) done = true", "reads")) << lua->getLastError();
    EXPECT_EQ (eval ("done"), "true");
    dialogs().onModal = nullptr;

    // A script thread runs past the limit.
    TreskLuaRunWatch::setLimitMs (limitMs);
    ASSERT_TRUE (lua->runCode ("w = Thread ('long') w:setThreadFunction (function () runFor (600) finished = true end) "
                               "w:startThread ()"));
    ASSERT_TRUE (luaBecomes (*lua, "finished == true"));
    EXPECT_EQ (stopLines (TreskLuaRunWatch::limitWords), 0);
}

TEST_F (TreskLuaRunWatchTest, AQuitStopsTheScriptThatRunsThenWithoutABox)
{
    // A quit (a signal, the close button) asks the runs going on to end. The
    // step stands for the signal arriving while the script runs.
    TreskLuaRunWatch::setLimitMs (60000);
    auto& methods = lua->getMethodManager();
    auto& loops = addMethod ("loops", "function loops () step () while true do pcall (function () while true do end end) end end");

    step = [] { TreskScriptRun::askAllToEnd(); };
    EXPECT_FALSE (methods.call (&loops));
    EXPECT_FALSE (loops.isValid());
    EXPECT_TRUE (dialogs().records.empty());
    EXPECT_EQ (stopLines (TreskLuaRunWatch::quitWords), 1);
    EXPECT_EQ (countLogged (capture, TreskLog::LuaError, "Callback error: [loops]"), 1);

    // A timer's function, the same way.
    ASSERT_TRUE (lua->runCode ("timer:setCallback (5, function () step () while true do end end) timer:startTimer (5, 5)"));
    ASSERT_TRUE (pumpUntil ([this] { return stopLines (TreskLuaRunWatch::quitWords) == 2; }, 20000));
    EXPECT_TRUE (dialogs().records.empty());

    // What runs after the quit came (saving the state) is not stopped.
    step = nullptr;
    ASSERT_TRUE (lua->runCode ("timer:stopTimer (5)"));
    expectScriptsRunOn();
    EXPECT_TRUE (lua->runCode ("local n = 0 for i = 1, 100000 do n = n + i end"));
}

TEST_F (TreskLuaRunWatchTest, HooksOfScriptsRunBesideTheWatch)
{
    // A script's own hook works as the debug library's always did, reads
    // back as it was set, and neither setting nor clearing it lets an
    // endless loop escape the watch.
    ASSERT_TRUE (lua->runCode ("counts = 0 function f () counts = counts + 1 end "
                               "debug.sethook (f, '', 100) "
                               "for i = 1, 10000 do end "
                               "h, mask, count = debug.gethook ()")) << lua->getLastError();
    EXPECT_NE (eval ("counts"), "0");
    EXPECT_EQ (eval ("h == f and mask == '' and count == 100"), "true");

    EXPECT_FALSE (lua->runCode ("while true do end"));
    EXPECT_TRUE (lua->getLastError().contains (TreskLuaRunWatch::limitWords));

    ASSERT_TRUE (lua->runCode ("lines = 0 debug.sethook (function () lines = lines + 1 end, 'l') x = 1\ny = 2\n"
                               "lh, lmask = debug.gethook ()"));
    EXPECT_EQ (eval ("lines >= 2 and lmask == 'l'"), "true");
    EXPECT_FALSE (lua->runCode ("while true do end"));

    ASSERT_TRUE (lua->runCode ("debug.sethook () none = debug.gethook ()"));
    EXPECT_EQ (eval ("none"), "nil");
    EXPECT_FALSE (lua->runCode ("while true do end"));
    EXPECT_TRUE (lua->getLastError().contains (TreskLuaRunWatch::limitWords));
    expectScriptsRunOn();
}
