#include "TreskLuaDebuggerFixture.h"

#include <thread>

TEST_F (TreskLuaDebuggerTest, AReadOnAnotherThreadFailsTheCallAndLeavesTheDebugger)
{
    auto& lua = *panel->getLuaManager();

    // Left over from an earlier stop.
    link().write ("Paused at file earlier line 1 (level 1)\n");
    ASSERT_EQ (link().getQueuedCommands().size(), 2);
    const int showsBefore = shows;

    bool ran = true;
    juce::String error;
    std::thread worker ([&]
    {
        ran = lua.runCode ("pause ()\nreached = 1\n", "worker");
        error = lua.getLastError();
    });
    worker.join();

    EXPECT_FALSE (ran);
    EXPECT_TRUE (error.contains ("must be called on the message thread")) << error;
    EXPECT_TRUE (link().getQueuedCommands().isEmpty());

    // The script's output reaches the editor that is open; none was shown.
    EXPECT_TRUE (pumpUntil ([&] { return paneText().contains ("Paused at file worker line 2"); }));
    EXPECT_EQ (shows, showsBefore);

    // Later calls run undebugged.
    EXPECT_TRUE (lua.runCode ("assert (debug.gethook () == nil and reached == nil)\n")) << lua.getLastError();
}
