#include "TreskLuaMethodEditorFixture.h"

#include <atomic>
#include <thread>

/** Failing script calls on other threads reach the output pane only through
    the message thread. */
using TreskOutputPaneThreadTest = TreskLuaMethodEditorTest;

TEST_F (TreskOutputPaneThreadTest, ErrorOfACallOnAnotherThreadArrivesAfterAPump)
{
    auto& failing = add ("fails", "function fails() error('broken on a worker') end");
    auto* log = manager().getLog();
    ASSERT_NE (log, nullptr);

    std::atomic<bool> result { true };
    std::thread worker ([&]
    {
        result = methods().call (&failing);
        log->logMessage ("from the worker", TreskLog::LuaRuntimeError);
    });
    worker.join();

    // The worker is gone and nothing has reached the pane yet.
    EXPECT_FALSE (result.load());
    EXPECT_TRUE (outputText (*scriptEditor).isEmpty());

    const auto error = methods().getLastError();
    ASSERT_TRUE (error.contains ("broken on a worker")) << error;
    ASSERT_TRUE (pumpUntil ([&]
    {
        return outputCount (*scriptEditor, error) == 1 && outputText (*scriptEditor).contains ("RUNTIME ERROR>> from the worker\n");
    }));

    EXPECT_EQ (outputCount (*scriptEditor, error), 1);
    EXPECT_TRUE (outputShowsColour (*scriptEditor, juce::Colour (0xffff0000)));
}
