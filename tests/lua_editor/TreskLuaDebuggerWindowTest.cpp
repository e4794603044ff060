/*
 * Runs the debugger link against a script editor in a real tool window, opened by the panel's
 * window manager. A write opens the window or brings it back, and a read waits there with the
 * editor's parent as the modal component. Tests close that window and let the link open it again,
 * so the fixture looks up window and editor on every call instead of keeping pointers. The
 * answerer acts as the user once isWaiting tells it that a wait is on, so its action is set before
 * the read.
 */
#include "TreskLuaDebuggerFixture.h"

#include "app/TreskChildWindow.h"
#include "app/TreskPanelWindowManager.h"
#include "TreskTestWindowContent.h"
#include "TreskTypedKeys.h"
#include "TreskXErrors.h"

/** The debugger link of a panel reaching the panel's script editor in its
    own tool window, on a display. */
class TreskLuaDebuggerWindowTest : public TreskEditorCommandTest
{
protected:
    void SetUp() override
    {
        TreskEditorCommandTest::SetUp();
        // What follows needs a display. If SetUp ends here, panel stays null, and TearDown allows
        // for that.
        TRESK_NEEDS_WINDOWS();
        panel = &addPanel();
        ASSERT_NE (TreskLog::getInstance(), nullptr);
        capture = std::make_unique<TreskLogCapture> (*TreskLog::getInstance());
        // The answerer asks this whenever it needs to know, so the lookup must hold up while no
        // window is open.
        answerer = std::make_unique<TreskDebuggerAnswerer> ([this] { return isWaiting(); });
    }

    void TearDown() override
    {
        // Goes first, since its condition looks into the panel's windows, which are deleted below.
        answerer.reset();
        capture.reset();
        if (panel != nullptr)
            windows().deleteAllWindows();
        TreskEditorCommandTest::TearDown();
    }

    TreskPanelWindowManager& windows() { return TreskPanelWindowManager::of (*panel); }

    /** The script editor's window when it is open. */
    TreskChildWindow* editorWindow() const
    {
        auto& manager = TreskPanelWindowManager::of (*panel);
        for (int i = 0; i < manager.getNumWindows(); ++i)
            if (auto* window = manager.getWindowAt (i))
                if (window->getContent() != nullptr && window->getContent()->getType() == TreskPanelWindowManager::LuaMethodEditor)
                    return window;
        return nullptr;
    }

    // Null both when no window is open and when the window has some other content, as with the
    // replaced content factory below.
    TreskLuaMethodEditor* scriptEditor() const
    {
        auto* window = editorWindow();
        return window != nullptr ? dynamic_cast<TreskLuaMethodEditor*> (window->getContent()) : nullptr;
    }

    // Only the editor's own wait counts. Some other modal component gives false, and so does an
    // editor that is not open.
    bool isWaiting() const
    {
        auto* editor = scriptEditor();
        auto* modal = juce::Component::getCurrentlyModalComponent();
        return editor != nullptr && modal != nullptr && modal == editor->getParentComponent();
    }

    TreskPanel* panel = nullptr;
    std::unique_ptr<TreskLogCapture> capture;
    std::unique_ptr<TreskDebuggerAnswerer> answerer;
};

TEST_F (TreskLuaDebuggerWindowTest, EveryWriteShowsTheEditorsWindowOnTheDebuggerOutput)
{
    for (const char* text : { "Script debugger: the script stopped\n", "[DEBUG]> " })
    {
        // Each time from a closed window.
        if (auto* window = editorWindow())
            window->closeButtonPressed();
        // Without this a window left open by the first round would make the second prove nothing.
        ASSERT_EQ (editorWindow(), nullptr);

        debuggerLinkOf (*panel).write (text);

        auto* window = editorWindow();
        ASSERT_NE (window, nullptr);
        EXPECT_TRUE (window->isVisible());
        EXPECT_EQ (window->getName(), "Drums/LUA Editor");
        ASSERT_NE (scriptEditor(), nullptr);
        EXPECT_EQ (scriptEditor()->getSelectedLowerTab(), (int) TreskLuaMethodEditArea::debuggerTab);
        // Compared as a whole: the second round must not show the text written to the window that
        // was closed.
        EXPECT_EQ (scriptEditor()->getEditArea().getDebuggerPrompt (false)->getOutput().getText(), text);
    }
}

TEST_F (TreskLuaDebuggerWindowTest, ClosingTheWindowDuringAWaitContinues)
{
    auto& link = debuggerLinkOf (*panel);
    // The report queues vars and trace. They have to be read first, for a read waits only once the
    // queue is empty.
    link.write ("Paused at file m line 2 (level 1)\n");
    EXPECT_EQ (juce::String (link.read()), "vars");
    EXPECT_EQ (juce::String (link.read()), "trace");

    auto& methods = panel->getLuaManager()->getMethodManager();
    bool paused = false;
    // Runs inside the read below. The flag is taken before the window closes, because closing ends
    // the wait and with it the paused state.
    answerer->action = [&]
    {
        paused = methods.isDebuggerPaused();
        editorWindow()->closeButtonPressed();
    };

    // Closing the window gives no command, so the read answers "run" and the script would
    // continue.
    EXPECT_EQ (juce::String (link.read()), "run");
    EXPECT_TRUE (paused);
    EXPECT_FALSE (methods.isDebuggerPaused());
    EXPECT_EQ (editorWindow(), nullptr);
    EXPECT_EQ (warningsOf (*capture, 1), juce::StringArray (debuggerUiWarning));

    // The next stop brings the window back.
    answerer->action = [&] { scriptEditor()->getEditArea().getDebuggerPrompt (false)->sendCommand ("over"); };
    EXPECT_EQ (juce::String (link.read()), "over");
    EXPECT_NE (editorWindow(), nullptr);
}

TEST_F (TreskLuaDebuggerWindowTest, AWindowWithoutAScriptEditorContinues)
{
    // Set before the first write, so that the window is made with this content. The window then
    // opens, but there is no script editor in it to wait in.
    windows().setContentFactory ([] (int type) -> std::unique_ptr<TreskChildWindowContent>
    {
        return std::make_unique<TreskTestWindowContent> (type);
    });

    auto& link = debuggerLinkOf (*panel);
    link.write ("Paused at file m line 2 (level 1)\n");   // dropped, still queued
    EXPECT_EQ (juce::String (link.read()), "vars");
    EXPECT_EQ (juce::String (link.read()), "trace");
    // No answer is armed here: with the queue empty, the read has to return at once on its own.
    EXPECT_EQ (juce::String (link.read()), "run");
    EXPECT_EQ (warningsOf (*capture, 1), juce::StringArray (debuggerWindowWarning));
}

TEST_F (TreskLuaDebuggerWindowTest, TheInputTakesTheFocusAndKeysTypedDuringTheWaitReachIt)
{
    auto& link = debuggerLinkOf (*panel);
    // Opens the window on the debugger output, which makes the input available to the test.
    link.write ("[DEBUG]> ");
    auto* editor = scriptEditor();
    ASSERT_NE (editor, nullptr);
    auto& input = editor->getEditArea().getDebuggerPrompt (false)->getInput();

    // Shown again after another tab, the pane gives its input the focus.
    editor->selectLowerTab (TreskLuaMethodEditArea::outputTab);
    // Takes the focus away first, so that finding it in the input afterwards can only come from
    // selecting the tab.
    editor->grabKeyboardFocus();
    ASSERT_TRUE (pumpUntil ([&] { return ! input.hasKeyboardFocus (false); }));
    editor->selectLowerTab (TreskLuaMethodEditArea::debuggerTab);
    ASSERT_TRUE (pumpUntil ([&] { return input.hasKeyboardFocus (false); }));

    // The wait starts with the focus there, wherever it was.
    editor->getMethodTree().grabKeyboardFocus();
    // The keys go to the window and not to the input, so they arrive there only if the wait has
    // moved the focus.
    answerer->action = [this]
    {
        auto* peer = editorWindow()->getPeer();
        typeKeys (*peer, "step");
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));

        // The input tells of Return by a message posted before the next tick:
        // a wait still there then had its keys go elsewhere.
        answerer->action = [this] { scriptEditor()->getParentComponent()->exitModalState (0); };
    };

    // Had the keys gone elsewhere, the second action would have ended the wait with 0 and this
    // read would return "run".
    EXPECT_EQ (juce::String (link.read()), "step");
    EXPECT_EQ (input.getText(), "");
}

TEST_F (TreskLuaDebuggerWindowTest, SteppingAPausedMethodFillsTheViewsAndFollowsItsLine)
{
    auto& lua = *panel->getLuaManager();
    lua.getMethodManager().addMethod ({}, "onStep",
                                      "function onStep ()\n"
                                      "    local s = \"x\"\n"
                                      "    local t = { 1, 2 }\n"
                                      "    pause ()\n"
                                      "    s = s .. \"y\"\n"
                                      "    finished = s\n"
                                      "end\n",
                                      {}, juce::Uuid::null(), false);

    struct Stop
    {
        int traceRows = 0, variableRows = 0;
        juce::String tab, selection;
        // Tells that the method itself is among the frames, which the number of rows alone would
        // not show.
        bool traceHasTheMethod = false;
    };
    std::vector<Stop> stops;

    // Looks the pane up at each use, as the window is not open yet when this is defined; the
    // script's stop opens it.
    auto pane = [this] { return scriptEditor()->getEditArea().getDebuggerPrompt (false); };
    auto note = [this, &stops, pane]
    {
        Stop stop;
        stop.traceRows = pane()->getStackTrace().getNumRows();
        stop.variableRows = pane()->getVariables().getNumRows();
        for (int i = 0; i < stop.traceRows; ++i)
            stop.traceHasTheMethod = stop.traceHasTheMethod || pane()->getStackTrace().getFrame (i).script == "onStep";

        if (auto* codeEditor = scriptEditor()->getCurrentEditor())
        {
            auto& document = codeEditor->getDocument();
            const auto range = codeEditor->getCodeComponent().getHighlightedRegion();
            stop.tab = codeEditor->getMethodName();
            stop.selection = document.getTextBetween (juce::CodeDocument::Position (document, range.getStart()),
                                                      juce::CodeDocument::Position (document, range.getEnd()));
        }
        stops.push_back (stop);
    };

    // What the user does at each stop, posted: Step Over, then Continue.
    answerer->action = [this, note, pane]
    {
        note();
        pane()->getButton (TreskLuaMethodDebuggerPrompt::stepOverButton).triggerClick();
        answerer->action = [note, pane]
        {
            note();
            pane()->getButton (TreskLuaMethodDebuggerPrompt::continueButton).triggerClick();
        };
    };

    // onStep is called from a chunk of its own, so the stack has at least two frames: the method
    // and its caller.
    EXPECT_TRUE (lua.runCode ("onStep ()", "caller")) << lua.getLastError();
    EXPECT_TRUE (lua.runCode ("assert (finished == 'xy')")) << lua.getLastError();

    ASSERT_EQ (stops.size(), 2u);
    // The highlighted text is the whole line with its indentation, but without the line break.
    const char* const pausedLines[] = { "    s = s .. \"y\"", "    finished = s" };
    for (size_t i = 0; i < stops.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_GE (stops[i].traceRows, 2);
        EXPECT_TRUE (stops[i].traceHasTheMethod);
        // s and t are the locals at both stops; finished is a global and not counted among them.
        EXPECT_EQ (stops[i].variableRows, 2);
        EXPECT_EQ (stops[i].tab, "onStep");
        EXPECT_EQ (stops[i].selection, pausedLines[i]);
    }

    // Continuing ends the paused state but leaves the window open.
    EXPECT_TRUE (editorWindow()->isVisible());
    EXPECT_FALSE (lua.getMethodManager().isDebuggerPaused());
}
