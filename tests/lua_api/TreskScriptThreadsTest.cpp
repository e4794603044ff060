// Script threads and critical sections in a panel's Lua state (also under
// ThreadSanitizer): one thread in the state at a time, the hand-over of the
// script lock, waits that give it up, and a close that ends every thread.

#include "../lua/TreskLuaTestSupport.h"
#include "TreskScriptedDialogs.h"

#include "lua/TreskLuaMethodManager.h"
#include "lua/TreskLuaOutputTarget.h"

#include <atomic>
#include <thread>

namespace
{
    /** Whether the process still has a thread of that system id. */
    bool threadExists (const std::string& id)
    {
        // Linux keeps one directory per live thread under /proc/self/task, named by its id. Tests
        // check for true before the close as well, since a wrong id would also read as false.
        return juce::File ("/proc/self/task/" + juce::String (id)).exists();
    }

    // Holds one panel and a plain pointer to its Lua manager. The manager goes with the panel, so
    // tests that clear the panels set the pointer to null first.
    class TreskScriptThreadsTest : public TreskPanelTest
    {
    protected:
        void SetUp() override
        {
            TreskPanelTest::SetUp();
            // The dialog records live in a shared object, so boxes from earlier tests would
            // otherwise be counted here.
            TreskScriptedDialogs::get().records.clear();
            panel = &makePanel ("Threads");
            lua = panel->getLuaManager();
            ASSERT_NE (lua, nullptr);
        }

        std::string eval (const std::string& expression) { return evalLua (*lua, expression); }
        bool run (const std::string& code) { return lua->runCode (code); }

        bool becomes (const std::string& expression) { return luaBecomes (*lua, expression); }

        // The method is looked up again by name after it is added, and callers check the result
        // for null before they use it.
        TreskLuaMethod* addScript (const juce::String& name, const juce::String& code)
        {
            auto& methods = lua->getMethodManager();
            methods.addMethod ({}, name, code, {}, juce::Uuid(), false);
            return methods.getMethod (name);
        }

        TreskPanel* panel = nullptr;
        TreskLuaManager* lua = nullptr;
    };
}

TEST_F (TreskScriptThreadsTest, ThreadMembers)
{
    // The code runs once on the message thread, then the condition is polled until it holds or the
    // wait gives up.
    struct Case { const char* what; const char* code; const char* condition; };
    // Each script leaves its thread in the global 't', which the clean-up at the end of the loop
    // relies on.
    const Case cases[] =
    {
        { "no function: ends at once",
          "t = Thread('t') t:startThread()",
          "not t:isThreadRunning()" },
        { "the exit flag",
          "t = Thread('t') before = t:threadShoudExit() t:signalThreadShouldExit() after = t:threadShoudExit()",
          "before == false and after == true" },
        { "only the name as spelled",
          "t = Thread('t')",
          "t.threadShouldExit == nil and type(t.threadShoudExit) == 'function'" },
        { "the name",
          "t = Thread('t')",
          "t:getThreadName() == 't'" },
        { "the id: 0 before the start, the system's while the function waits",
          "t = Thread('t') idBefore = t:getThreadId() t:setThreadFunction(function() waiting = true t:wait(-1) end) t:startThread()",
          "idBefore == 0 and waiting == true and t:getThreadId() ~= 0" },
        { "a priority for the next start: not while it runs",
          "t = Thread('t') early = t:setPriority(7) t:setThreadFunction(function() t:wait(-1) end) t:startThread(7) "
          "late = t:setPriority(3)",
          "early == true and late == false" },
        { "wait without notify times out",
          "t = Thread('t') woke = t:wait(100)",
          "woke == false" },
        { "wait ends once another thread notifies",
          "t = Thread('t') n = Thread('n') n:setThreadFunction(function() t:notify() end) n:startThread() woke = t:wait(10000)",
          "woke == true" },
        { "waitForThreadToExit gives the lock up to the worker it waits for",
          "t = Thread('t') t:setThreadFunction(function() for i = 1, 20000 do counted = i end end) t:startThread() "
          "ended = t:waitForThreadToExit(-1)",
          "ended == true and counted == 20000 and not t:isThreadRunning()" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (run (c.code)) << lua->getLastError();
        // Polled and not read once, as a worker may still be on its way when the script that
        // started it returns.
        EXPECT_TRUE (becomes (c.condition)) << c.condition;

        // Whatever still waits is woken; the next case starts clean.
        ASSERT_TRUE (run ("t:notify() t:signalThreadShouldExit() t:waitForThreadToExit(-1)"));
    }

    // The id belongs to the object and not to the name: threads called 't' have run by now, yet a
    // new one reads 0 until it is started.
    EXPECT_EQ (eval ("Thread('t'):getThreadId()"), "0");
}

TEST_F (TreskScriptThreadsTest, AFailingFunctionOfAPlainThreadIsReportedWithItsErrorAndNoBox)
{
    TreskLog log;
    // The capture is in place before the script runs, so that the report of the failure cannot be
    // missed.
    TreskLogCapture capture (log);

    // Takes the place of the method editor and keeps each text with its colour.
    struct Output : TreskLuaOutputTarget
    {
        void insertOutput (const juce::String& text, juce::Colour colour) override { texts.add (text); colours.add (colour); }
        juce::StringArray texts;
        juce::Array<juce::Colour> colours;
    } output;
    // The manager is given the address of a local object, so the test sets it back to null at its
    // end.
    lua->getMethodManager().setMethodEditor (&output);

    // 'ran' is set just before the error, so the check below can tell a function that failed from
    // one that never began.
    ASSERT_TRUE (run ("t = Thread('t') t:setThreadFunction(function() ran = true error('boom') end) t:startThread()"));
    ASSERT_TRUE (becomes ("ran == true and not t:isThreadRunning()"));
    ASSERT_TRUE (pumpUntil ([&] { return output.texts.size() == 1; }));
    // One report has arrived; a second one, if there were any, gets 50 ms to show up before the
    // counts are checked.
    pumpUntil ([] { return false; }, 50);

    ASSERT_EQ (capture.messages.size(), 1u);
    const auto& line = capture.messages.front();
    EXPECT_EQ (line.level, TreskLog::LuaError);
    // The thread's name stands in the brackets and the position of the error follows on a new
    // line. Only the start and the end of the text are compared, so the line number may change.
    EXPECT_TRUE (line.message.startsWith ("LThread::run [t]: the thread function failed\nAt line [")) << line.message;
    EXPECT_TRUE (line.message.endsWith ("boom")) << line.message;

    EXPECT_EQ (output.texts.size(), 1);
    EXPECT_TRUE (output.texts[0].contains ("Error message: ") && output.texts[0].endsWith ("boom")) << output.texts[0];
    // The colour is written as alpha, red, green, blue: opaque red.
    EXPECT_EQ (output.colours[0], juce::Colour (0xffff0000));
    EXPECT_TRUE (TreskScriptedDialogs::get().records.empty());

    lua->getMethodManager().setMethodEditor (nullptr);
}

// The worker adds to 'a' while the message thread adds to 'b'. Each addition reads, adds and
// writes back in separate Lua instructions, so the exact totals show that the hand-over between
// threads disturbs neither side.
TEST_F (TreskScriptThreadsTest, AWorkerAndStoredCallsShareTheStateExactly)
{
    // The worker is started before addB is defined, so defining the script may already have to
    // share the state with the loop.
    ASSERT_TRUE (run ("a = 0 b = 0 w = Thread('w') "
                      "w:setThreadFunction(function() for i = 1, 100000 do a = a + 1 end end) w:startThread()"));
    auto* addB = addScript ("addB", "function addB() b = b + 1 end");
    ASSERT_NE (addB, nullptr);

    auto& methods = lua->getMethodManager();
    int failed = 0;
    // Failures are counted and checked once after the loop, so one failed call does not cut the
    // run short.
    for (int i = 0; i < 1000; ++i)
        if (! methods.call (addB))
            ++failed;

    // The total of 'a' is final only once the worker has ended, so this comes before it is read.
    ASSERT_TRUE (becomes ("not w:isThreadRunning()"));
    EXPECT_EQ (failed, 0);
    EXPECT_EQ (eval ("a"), "100000");
    EXPECT_EQ (eval ("b"), "1000");
}

TEST_F (TreskScriptThreadsTest, AWorkerThatNeverEndsLeavesCallsGoingAndTheCloseJoinsIt)
{
    // The function never looks at its exit flag, so asking it to end would not help: the close has
    // to break the loop itself.
    ASSERT_TRUE (run ("spin = Thread('spin') spin:setThreadFunction(function() spinning = true while true do end end) "
                      "spin:startThread()"));
    ASSERT_TRUE (becomes ("spinning == true"));
    // The id is read now, as there is no Lua state left to ask after the close.
    const auto id = eval ("spin:getThreadId()");
    ASSERT_NE (id, "0");
    // Without this check the last expectation could hold just because the id was never found.
    ASSERT_TRUE (threadExists (id));

    auto* mark = addScript ("mark", "function mark() marked = (marked or 0) + 1 end");
    ASSERT_NE (mark, nullptr);
    // Both calls have to get the script lock from a worker that never pauses by itself. The
    // counter starts at nil, so they take it to 1 and then to 2.
    EXPECT_TRUE (lua->getMethodManager().call (mark));
    EXPECT_TRUE (lua->getMethodManager().call (mark));
    EXPECT_EQ (eval ("marked"), "2");
    EXPECT_EQ (eval ("spin:isThreadRunning()"), "true");

    // The pointer is dropped before its manager is destroyed, so nothing in the fixture can use it
    // afterwards.
    lua = nullptr;
    panels.clear();   // returns only once the worker is joined

    EXPECT_FALSE (threadExists (id));
}

TEST_F (TreskScriptThreadsTest, AWorkerLoopingWhereHooksAreOffIsEndedByTheCloseToo)
{
    // Lua runs message handlers met by the end's error, and finalizers, with
    // its hooks off: the close's end reaches them all the same.
    struct Case { const char* name; const char* function; };
    // In the first case the handler starts looping only when the close's error ends the main loop;
    // in the second the worker is already inside a handler when the close comes. In the third,
    // dropping the proxy and collecting runs its __gc function on the worker.
    const Case cases[] =
    {
        { "a handler of the end",    "xpcall (function () spinning = true while true do end end, "
                                     "function (e) while true do end end)" },
        { "a handler of an error",   "xpcall (function () error ('x') end, "
                                     "function (e) spinning = true while true do end end)" },
        { "a finalizer",             "local p = newproxy (true) "
                                     "getmetatable (p).__gc = function () spinning = true while true do end end "
                                     "p = nil collectgarbage () after = true" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case needs a panel of its own, as the one before was closed with its Lua state.
        lua = makePanel (c.name).getLuaManager();
        // The case's text becomes the body of the thread function. All of them set 'spinning' just
        // before the endless loop, so the wait below ends when the worker is in place.
        ASSERT_TRUE (run (std::string ("spin = Thread('spin') spin:setThreadFunction(function() ") + c.function
                          + " end) spin:startThread()"));
        ASSERT_TRUE (becomes ("spinning == true"));
        const auto id = eval ("spin:getThreadId()");
        ASSERT_TRUE (threadExists (id));

        lua = nullptr;
        panels.clear();   // returns only once the worker is joined
        EXPECT_FALSE (threadExists (id));
    }
}

TEST_F (TreskScriptThreadsTest, AWorkerMayNotTouchTheHooks)
{
    lua->restoreState ({});   // the built-in debugger script brings pause()
    ASSERT_EQ (eval ("type(pause)"), "function");

    // Each pcall keeps its result in globals, which the message thread reads once the worker has
    // ended. The coroutine is kept in 'co' too, so it outlives the thread that made it.
    ASSERT_TRUE (run ("w = Thread('w') w:setThreadFunction(function() "
                      "  okHook, hookError = pcall(debug.sethook) "
                      "  okPause, pauseError = pcall(pause) "
                      "  co = coroutine.create(function() end) "
                      "end) w:startThread()"));
    ASSERT_TRUE (becomes ("not w:isThreadRunning()"));

    // The list holds names of Lua globals, so the same name is evaluated and printed on a failure.
    for (auto* error : { "hookError", "pauseError" })
        EXPECT_TRUE (textContains (eval (error), "must be called on the message thread")) << error << ": " << eval (error);

    EXPECT_EQ (eval ("okHook"), "false");
    EXPECT_EQ (eval ("okPause"), "false");

    // A coroutine a worker made keeps the hand-over, from anywhere.
    EXPECT_TRUE (textContains (eval ("select(2, pcall(debug.sethook, co, function() end, 'l'))"),
                           "must be called on the message thread"));

    // The message thread's own hook stays the script's.
    auto* mark = addScript ("mark", "function mark() debug.sethook(function() end, 'l') debug.sethook() marked = true end");
    ASSERT_NE (mark, nullptr);
    EXPECT_TRUE (lua->getMethodManager().call (mark));
    // 'marked' is set after both sethook calls, so it stays nil if either of them raises an error.
    EXPECT_EQ (eval ("marked"), "true");
}

TEST_F (TreskScriptThreadsTest, ARunningThreadDroppedAndCollectedRunsToItsEnd)
{
    // The local 't' is the only reference to the thread object, and it is gone at the end of the
    // block. The collections then run while the worker most likely still counts, so the object's
    // end must not take the running function with it.
    ASSERT_TRUE (run ("finished = false "
                      "do local t = Thread('dropped') "
                      "   t:setThreadFunction(function() for i = 1, 200000 do local x = i end finished = true end) "
                      "   t:startThread() end "
                      "collectgarbage() collectgarbage()"));
    // 'finished' turns true only after all 200000 steps, so a worker cut short would leave it
    // false.
    EXPECT_TRUE (becomes ("finished == true"));
    // Collecting again after the worker's end shows that what it leaves behind can be cleaned up
    // without an error.
    ASSERT_TRUE (run ("collectgarbage() collectgarbage()"));
}

TEST_F (TreskScriptThreadsTest, CriticalSections)
{
    // A message-thread script holds the section; a worker waits for it while
    // timer scripts go on, and goes on once the section is left.
    ASSERT_TRUE (run ("cs = CriticalSection() cs:enter() ticks = 0 "
                      "timer:setCallback(7, function() ticks = ticks + 1 end) timer:startTimer(7, 5) "
                      "w = Thread('w') w:setThreadFunction(function() waiting = true cs:enter() entered = true cs:exit() end) "
                      "w:startThread()"));
    // The flag is set right before cs:enter(), so from here on the worker is at the section or
    // about to reach it.
    ASSERT_TRUE (becomes ("waiting == true"));
    ASSERT_TRUE (run ("ticksThen = ticks"));
    // Five more ticks can come only if the blocked worker gives up the script lock while it waits.
    EXPECT_TRUE (becomes ("ticks >= ticksThen + 5"));
    // Reading nil here shows that the timer scripts went on while the section still kept the
    // worker out.
    EXPECT_EQ (eval ("entered"), "nil");

    ASSERT_TRUE (run ("cs:exit()"));
    EXPECT_TRUE (becomes ("entered == true and not w:isThreadRunning()"));
    ASSERT_TRUE (run ("timer:stopTimer(7)"));

    // A try-lock on a section another thread holds does not get it.
    ASSERT_TRUE (run ("held = CriticalSection() h = Thread('h') "
                      "h:setThreadFunction(function() held:enter() holding = true h:wait(-1) held:exit() end) h:startThread()"));
    // h now holds the section and waits without a time limit, so it keeps it until it is notified.
    ASSERT_TRUE (becomes ("holding == true"));
    EXPECT_EQ (eval ("ScopedTryLock(held):isLocked()"), "false");
    EXPECT_EQ (eval ("held:tryEnter()"), "false");
    // The notify ends the wait and lets h leave the section. Waiting for its exit makes sure the
    // section is free before the next try.
    ASSERT_TRUE (run ("h:notify() h:waitForThreadToExit(-1)"));
    EXPECT_EQ (eval ("ScopedTryLock(held):isLocked()"), "true");

    // A scoped lock holds until Lua collects it.
    ASSERT_TRUE (run ("s = CriticalSection() sl = ScopedLock(s) "
                      "probe = function(name) local p = Thread(name) "
                      "  p:setThreadFunction(function() got = s:tryEnter() if got then s:exit() end end) "
                      "  p:startThread() p:waitForThreadToExit(-1) return got end"));
    // The probe tries from a thread of its own, as the question is whether others can get the
    // section. 'got' is a global, read only after that thread has ended.
    EXPECT_EQ (eval ("probe('p1')"), "false");
    // 'sl' was the only reference to the lock, so collecting it has to release the section.
    ASSERT_TRUE (run ("sl = nil collectgarbage() collectgarbage()"));
    EXPECT_EQ (eval ("probe('p2')"), "true");

    // A scoped unlock leaves the section to others until it is collected.
    ASSERT_TRUE (run ("s:enter() su = ScopedUnlock(s)"));
    // The message thread entered the section just before, so the probe gets in only because of the
    // scoped unlock.
    EXPECT_EQ (eval ("probe('p3')"), "true");
    ASSERT_TRUE (run ("su = nil collectgarbage() collectgarbage()"));
    // Collecting the unlock takes the section back for the message thread, so the probe fails
    // again.
    EXPECT_EQ (eval ("probe('p4')"), "false");
    // Pairs with the s:enter() made before the unlock, and leaves the section free for the last
    // probe.
    ASSERT_TRUE (run ("s:exit()"));
    EXPECT_EQ (eval ("probe('p5')"), "true");
}

TEST_F (TreskScriptThreadsTest, AWorkerWaitingForASectionIsEndedByTheClose)
{
    // The message thread never leaves 'cs' and nobody notifies n, so neither worker can end by
    // itself: one is stuck in a section, the other in an endless wait.
    ASSERT_TRUE (run ("cs = CriticalSection() cs:enter() "
                      "w = Thread('w') w:setThreadFunction(function() waiting = true cs:enter() end) w:startThread() "
                      "n = Thread('n') n:setThreadFunction(function() n:wait(-1) end) n:startThread()"));
    // n sets no flag, so its id, which is 0 before the start, tells that it runs.
    ASSERT_TRUE (becomes ("waiting == true and n:getThreadId() ~= 0"));
    const auto ids = std::vector<std::string> { eval ("w:getThreadId()"), eval ("n:getThreadId()") };

    lua = nullptr;
    panels.clear();

    for (auto& id : ids)
        EXPECT_FALSE (threadExists (id)) << id;
}

TEST_F (TreskScriptThreadsTest, CallsFromOtherThreadsWaitForTheWorkersTurn)
{
    // This worker spins without a pause but does look at its exit flag, so the test can end it
    // without closing the panel.
    ASSERT_TRUE (run ("spin = Thread('spin') spin:setThreadFunction(function() spinning = true "
                      "  while not spin:threadShoudExit() do end end) spin:startThread()"));
    ASSERT_TRUE (becomes ("spinning == true"));

    auto* count = addScript ("count", "function count() counted = (counted or 0) + 1 end");
    ASSERT_NE (count, nullptr);

    std::atomic<int> failed { 0 };
    // The caller is neither the message thread nor a script's own thread, so its calls compete
    // with the worker from outside.
    std::thread caller ([&]
    {
        for (int i = 0; i < 200; ++i)
            if (! lua->getMethodManager().call (count))
                ++failed;
    });
    // The join blocks the message thread, so all 200 calls have to get their turn without any help
    // from the message loop.
    caller.join();

    EXPECT_EQ (failed.load(), 0);
    EXPECT_EQ (eval ("counted"), "200");
    // The wait has to give up the script lock, or the worker could never reach its next look at
    // the flag.
    ASSERT_TRUE (run ("spin:signalThreadShouldExit() spin:waitForThreadToExit(-1)"));
    EXPECT_EQ (eval ("spin:isThreadRunning()"), "false");
}
