#include "TreskLuaConsoleFixture.h"

#include <atomic>
#include <thread>

/** The console and other threads on one panel state: a run from the console
    holds the panel's script lock, so it waits while another thread has it. */
TEST_F (TreskLuaConsoleTest, AConsoleRunWaitsWhileAnotherThreadHoldsTheScriptLock)
{
    auto& console = makeConsole();
    auto& lua = *panel->getLuaManager();
    console.runCode ("order = ''");

    juce::WaitableEvent held, consoleStarting;
    std::atomic<bool> released { false };

    std::thread worker ([&]
    {
        const TreskScriptLock::ScopedLockType sl (lua.getLock());
        held.signal();

        // The console's run is under way on the message thread; it may not
        // enter the state before this thread has written and let go.
        consoleStarting.wait (10000);
        for (int i = 0; i < 1000; ++i)
            std::this_thread::yield();

        lua.runCode ("order = order .. 'worker '");
        released = true;
    });

    ASSERT_TRUE (held.wait (10000));
    type (console, "order = order .. 'console'");
    consoleStarting.signal();
    EXPECT_TRUE (press (console, juce::KeyPress::returnKey));

    // The run could only have ended after the worker let go.
    EXPECT_TRUE (released.load());
    worker.join();

    EXPECT_EQ (global ("order"), "worker console");
    EXPECT_TRUE (outputOf (console).endsWith ("\n>>> order = order .. 'console'\n"));
}

/** Script log lines from other threads reach the console on the message
    thread, in the order they were logged. */
TEST_F (TreskLuaConsoleTest, LinesLoggedByScriptsOnOtherThreadsArriveInOrder)
{
    auto& console = makeConsole();
    auto& lua = *panel->getLuaManager();

    std::thread worker ([&lua]
    {
        for (int i = 0; i < 20; ++i)
            lua.runCode ("console ('line " + juce::String (i) + "')");
    });
    worker.join();

    ASSERT_TRUE (pumpUntil ([&] { return outputOf (console).contains ("line 19\n"); }));
    juce::String expected;
    for (int i = 0; i < 20; ++i)
        expected << "line " << i << "\n";
    EXPECT_TRUE (outputOf (console).contains (expected));
}
