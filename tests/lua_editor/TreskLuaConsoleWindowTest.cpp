/*
 * Opens the Lua console through the program's command and drives it with key presses on the
 * window's peer, so keys take the route through focus and the window before code runs in the
 * panel's Lua state. The checks then read the result back from the Lua globals, the console's
 * output and history, and a panel property. A second test follows one failing thread function to
 * the log, the console and the script editor, pumping messages until each has it.
 */
#include "TreskLuaConsoleFixture.h"
#include "../lua/TreskLuaTestSupport.h"

#include "app/TreskChildWindow.h"
#include "app/TreskChildWindowContainer.h"
#include "app/TreskPanelWindowManager.h"

#include "TreskTypedKeys.h"
#include "TreskXErrors.h"

/** The console in its tool window, opened by the program's command and
    typed into through the window, on a display. */
class TreskLuaConsoleWindowTest : public TreskLuaConsoleTest
{
protected:
    void SetUp() override
    {
        TreskLuaConsoleTest::SetUp();
        TRESK_NEEDS_WINDOWS();
        mainEditor();
    }

    void TearDown() override
    {
        // The test framework calls this even when set-up ended early, so the panel may not exist.
        // The windows go first because their manager is looked up through the panel.
        if (panel != nullptr)
            TreskPanelWindowManager::of (*panel).deleteAllWindows();
        TreskLuaConsoleTest::TearDown();
    }
};

TEST_F (TreskLuaConsoleWindowTest, TheCommandOpensTheConsoleWindowWithItsMenusAndTheKeysRunCode)
{
    invoke (0x3017);   // "LUA Console" of the main menu

    auto& windows = TreskPanelWindowManager::of (*panel);
    auto* window = windows.getWindow (TreskPanelWindowManager::LuaConsole);
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getName(), "Drums/LUA Console");
    EXPECT_EQ (window->getType(), 0);

    auto* console = dynamic_cast<TreskLuaConsole*> (window->getContent());
    ASSERT_NE (console, nullptr);
    EXPECT_EQ (window->getContainer()->getMenuBarNames(), juce::StringArray ({ "File", "View" }));

    // The console hands the focus on to its input.
    console->grabKeyboardFocus();
    ASSERT_TRUE (pumpUntil ([console] { return console->getInputEditor().hasKeyboardFocus (false); }));

    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);
    typeKeys (*peer, "v = 6");
    // Control+Return only breaks the line. The plain Return below runs both lines as one chunk,
    // giving 6 * 7 = 42 and a single history entry.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0));
    typeKeys (*peer, "v = v * 7");
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));

    EXPECT_EQ (global ("v"), "42");
    EXPECT_EQ (outputOf (*console), "\n>>> v = 6\nv = v * 7\n");
    EXPECT_EQ (console->getHistory(), juce::StringArray ({ "v = 6\nv = v * 7" }));

    // Control+Up typed into the window brings the run back.
    type (*console, "");
    // The input was set to empty text just before, so what appears now can only come from the
    // history.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (inputOf (*console), "v = 6\nv = v * 7");

    // A plain Up moves the caret in the input, as in any code editor.
    console->getInputEditor().moveCaretToEnd (false);
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_EQ (console->getInputEditor().getCaretPos().getLineNumber(), 0);
    EXPECT_EQ (inputOf (*console), "v = 6\nv = v * 7");

    // The window's menu bar hands its items to the console.
    type (*console, "w = 1");
    window->getContainer()->menuItemSelected (TreskLuaConsole::addInputToSnipsId, 0);
    EXPECT_EQ (panel->getProperty (TreskIds::uiLuaConsoleSnips).toString(), "w = 1");
}

TEST_F (TreskLuaConsoleWindowTest, AFailingThreadFunctionShowsItsErrorInTheLogTheConsoleAndTheScriptEditor)
{
    TreskLogCapture capture (*TreskLog::getInstance());
    auto& console = makeConsole();

    struct Road { const char* what; const char* code; const char* firstLine; };
    const Road roads[] =
    {
        { "a thread", "t = Thread('worker') t:setThreadFunction(function() local x = nil\nx.broken = 1 end) t:startThread()",
          "LThread::run [worker]: the thread function failed" },
        { "a progress window", "w = ThreadWithProgressWindow('Working', true, true, 1000, 'Stop') "
                               "w:setThreadFunction(function() local x = nil\nx.broken = 1 end) w:runThread(5)",
          "LThreadWithProgressWindow::run [Working]: the thread function failed" },
    };

    for (auto& road : roads)
    {
        SCOPED_TRACE (road.what);
        capture.messages.clear();
        // The run itself succeeds, since the error is raised inside the thread function and
        // reported through the log.
        ASSERT_TRUE (panel->getLuaManager()->runCode (road.code));

        ASSERT_TRUE (pumpUntil ([&] { return countLogged (capture, TreskLog::LuaError, road.firstLine) == 1; }));
        juce::String line;
        for (auto& m : capture.messages)
            if (m.level == TreskLog::LuaError)
                line = m.message;

        // The Lua error with its line and what it was doing.
        EXPECT_TRUE (line.contains ("At line [2]")) << line;
        EXPECT_TRUE (line.contains ("attempt to index local 'x'")) << line;

        EXPECT_TRUE (pumpUntil ([&] { return outputOf (console).contains (road.firstLine); }));
        // The console is not cleared between rounds, so the search starts after this round's own
        // first line, where an earlier error cannot match.
        EXPECT_TRUE (outputOf (console).fromFirstOccurrenceOf (road.firstLine, false, false).contains ("attempt to index local 'x'"));
        EXPECT_TRUE (pumpUntil ([&] { return outputCount (*scriptEditor, "attempt to index local 'x'") == 1; }));

        // Both rounds produce the same error text, so without this the second round would count
        // two.
        scriptEditor->getEditArea().clearOutput();
    }
}
