// Progress-window threads, alert windows and bubbles that scripts make, in
// the framework's real modal loops on a display; timers act as the user.

#include "TreskScriptBindingsFixture.h"
#include "TreskXErrors.h"

#include "lua_api/LAlertWindow.h"
#include "lua_api/LThreadWithProgressWindow.h"
#include "widgets/LookAndFeelBase.h"

namespace
{
    // Looks at direct children only and needs the exact text. Null means that there is no such
    // button, or not yet.
    juce::TextButton* buttonOf (juce::Component& window, const juce::String& text)
    {
        for (auto* child : window.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
                return button;

        return nullptr;
    }

    /** The text the window shows as its message. */
    juce::String messageOf (juce::Component& window)
    {
        // The first label among the direct children is taken as the message; without one the
        // result is an empty string.
        for (auto* child : window.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label->getText();

        return {};
    }

    /** Acts on the topmost modal alert window once the step says it may;
        the step is true once it has done what it came for. */
    struct ModalActor : juce::Timer
    {
        // The timer starts with the object and fires inside the modal loop that a script opens. An
        // actor therefore has to exist before the script runs, as runThread and runModalLoop
        // return only once the window is done.
        explicit ModalActor (std::function<bool (juce::AlertWindow&)> s) : step (std::move (s)) { startTimer (10); }

        void timerCallback() override
        {
            // With no modal component, or one that is not an alert window, the tick does nothing
            // and the next one looks again.
            if (auto* window = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()))
                if (step (*window))
                {
                    // The step is not called again after it succeeded, so each actor acts once.
                    // Tests read the flag to see that it did.
                    done = true;
                    stopTimer();
                }
        }

        std::function<bool (juce::AlertWindow&)> step;
        bool done = false;
    };

    /** Presses the button of that text in the next modal alert window. */
    std::unique_ptr<ModalActor> press (const juce::String& text)
    {
        // The text is captured by value, as the step runs long after this function has returned.
        return std::make_unique<ModalActor> ([text] (juce::AlertWindow& window)
        {
            // A missing button is no failure: the step reports false and is tried again at the
            // next tick.
            auto* button = buttonOf (window, text);
            if (button == nullptr)
                return false;

            // The click is posted and not carried out here, so the window closes only after this
            // callback has returned.
            button->triggerClick();
            return true;
        });
    }

    // Adds a polling helper to the bindings fixture; the tests share its panel and Lua state.
    class TreskScriptWindowsGuiTest : public TreskScriptBindingsTest
    {
    protected:
        void SetUp() override
        {
            TRESK_NEEDS_WINDOWS();
            TreskScriptBindingsTest::SetUp();
        }

        bool becomes (const std::string& expression) { return luaBecomes (*lua, expression); }
    };
}

//==============================================================================
TEST_F (TreskScriptWindowsGuiTest, AProgressWindowRunsItsFunctionToTheEnd)
{
    // runThread holds the script in a modal loop while the worker moves the progress from 0.1 to
    // 1.0. It returns once the window is done, so the results can be read without polling.
    ASSERT_TRUE (run ("w = ThreadWithProgressWindow('Working', true, true, 1000, 'Stop') "
                      "w:setThreadFunction(function() for i = 1, 10 do w:setProgress(i / 10) w:wait(5) end done = true end) "
                      "r = w:runThread(5)"));
    // True stands for a function that came to its own end; the cancelled runs in the tests below
    // give false.
    EXPECT_EQ (eval ("r"), "true");
    EXPECT_EQ (eval ("done"), "true");
    // The window has to leave the modal state, or it would go on blocking the other windows.
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
}

TEST_F (TreskScriptWindowsGuiTest, TheCancelButtonAsksTheFunctionToEnd)
{
    // Made before the script, which does not return until the button has been pressed.
    const auto cancel = press ("Stop");
    // The press sets the exit flag, the loop sees it within about 10 ms and 'sawExit' is set. The
    // 5000 ms leave ample time for that, so the function ends by itself and is not broken off.
    ASSERT_TRUE (run ("w = ThreadWithProgressWindow('Working', true, true, 5000, 'Stop') "
                      "w:setThreadFunction(function() while not w:threadShoudExit() do w:wait(10) end sawExit = true end) "
                      "r = w:runThread(5)"));
    EXPECT_TRUE (cancel->done);
    // The function returned normally, yet the run reads as false because it was cancelled.
    EXPECT_EQ (eval ("r"), "false");
    EXPECT_EQ (eval ("sawExit"), "true");
}

TEST_F (TreskScriptWindowsGuiTest, ACancelledFunctionThatGoesOnIsEndedAfterTheTimeOut)
{
    TreskLog log;
    TreskLogCapture capture (log);

    const auto cancel = press ("Stop");
    // The function ignores the exit flag, so only the time-out of 100 ms after the cancel can end
    // it.
    ASSERT_TRUE (run ("w = ThreadWithProgressWindow('Busy', false, true, 100, 'Stop') "
                      "w:setThreadFunction(function() started = true while true do end end) "
                      "r = w:runThread(5)"));
    EXPECT_EQ (eval ("r"), "false");
    EXPECT_EQ (eval ("started"), "true");

    // The engine ended it: no failure to report, and it can run again.
    pumpUntil ([] { return false; }, 50);
    // The 50 ms before this give a late report the time to arrive, so a count of 0 means
    // something.
    EXPECT_EQ (countLogged (capture, TreskLog::Error), 0);

    // The same window object gets a new function, which shows that the forced end left it fit for
    // use.
    ASSERT_TRUE (run ("w:setThreadFunction(function() again = true end) r = w:runThread(5)"));
    // In Lua 'r and again' yields 'again' only if r is true, so one check covers both.
    EXPECT_EQ (eval ("r and again"), "true");
}

TEST_F (TreskScriptWindowsGuiTest, ACancelWhileAScriptWaitsInABoxStillEndsTheThread)
{
    // The framework waits for the cancelled thread inside whatever loop its
    // timer fires in: here the box of a timer script, which holds the lock.
    ASSERT_TRUE (run ("w = ThreadWithProgressWindow('Busy', false, true, 100, 'Stop') "
                      "w:setThreadFunction(function() while true do end end) "
                      "timer:setCallback(4, function() timer:stopTimer(4) AlertWindow.showMessageBox(0, 'Nested', 'm', 'OK') end)"));
    // The C++ object behind the Lua global 'w' is needed, as the callback below asks it directly
    // while a script waits in the box.
    auto* window = global<LThreadWithProgressWindow> ("w");
    ASSERT_NE (window, nullptr);

    bool endedInBox = false;
    auto& dialogs = TreskScriptedDialogs::get();
    // Called for a box while the script that opened it is still waiting. Pumping here stands for
    // the time a user leaves the box open, and lasts until the worker has ended or 10 seconds are
    // over.
    dialogs.onModal = [&] (const TreskScriptedDialogs::Record& record)
    {
        if (record.title == "Nested")
            endedInBox = pumpUntil ([&] { return ! window->isThreadRunning(); }, 10000);
    };

    // The click is only queued, then timer 4 is set to fire 1 ms later. The cancel and the box
    // thus fall together, and the wait for the thread can happen inside the box's loop.
    ModalActor cancel ([this] (juce::AlertWindow& w)
    {
        buttonOf (w, "Stop")->triggerClick();
        lua->runCode ("timer:startTimer(4, 1)");
        return true;
    });

    ASSERT_TRUE (run ("r = w:runThread(5)"));
    // The callback refers to locals of this test, and the dialogs object outlives them.
    dialogs.onModal = nullptr;

    EXPECT_TRUE (cancel.done);
    EXPECT_TRUE (endedInBox);
    EXPECT_EQ (eval ("r"), "false");
    // Runs, timers and boxes were nested here, and each of them has to give back the lock it took;
    // a depth above 0 would mean that one did not.
    EXPECT_EQ (lua->getLock().getDepth(), 0);
}

TEST_F (TreskScriptWindowsGuiTest, AQuitWhileAProgressWindowRunsEndsItsFunctionAndItsLoop)
{
    // A quit ends the framework's dispatch loops of the process for good, so
    // it runs in a process of its own.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // The exit code carries the result out of the child process: 0 only if the run ended as a
    // cancelled one, its window was gone and a second run did not start.
    EXPECT_EXIT (
    {
        // No cancel time-out: only the quit ends the function.
        run ("w = ThreadWithProgressWindow('Working', true, true, -1, 'Stop') "
             "w:setThreadFunction(function() while not w:threadShoudExit() do w:wait(10) end end)");
        auto* window = global<LThreadWithProgressWindow> ("w");

        struct Quitter : juce::Timer
        {
            // Polls from inside the progress window's own modal loop, as runThread blocks the code
            // around it.
            explicit Quitter (LThreadWithProgressWindow& w) : watched (w) { startTimer (10); }
            void timerCallback() override
            {
                // Both conditions are needed for the quit to fall in the middle of a run: the
                // worker is going and the window is up.
                if (watched.isThreadRunning() && juce::Component::getCurrentlyModalComponent() != nullptr)
                {
                    // Stopped first, so that the quit is asked for only once.
                    stopTimer();
                    juce::MessageManager::getInstance()->stopDispatchLoop();
                }
            }
            LThreadWithProgressWindow& watched;
        } quitter (*window);

        const bool ran = run ("r = w:runThread(5)");
        const bool ended = ran && eval ("r") == "false" && ! window->isThreadRunning()
                           && juce::Component::getNumCurrentlyModalComponents() == 0
                           && ! window->getAlertWindow()->isVisible();
        const bool notAgain = eval ("w:runThread(5)") == "false" && ! window->isThreadRunning();

        std::_Exit (ended && notAgain ? 0 : 1);
    }, ::testing::ExitedWithCode (0), "");
}

TEST_F (TreskScriptWindowsGuiTest, TheStatusMessageFromTheWorkerShowsInTheWindow)
{
    // The text is copied out while the window is open and checked after the script has returned.
    juce::String shown;
    ModalActor watcher ([&] (juce::AlertWindow& window)
    {
        // The window may be up before the worker's text has reached it. Until then the step
        // reports false and looks again.
        if (! messageOf (window).contains ("step two"))
            return false;

        shown = messageOf (window);
        // The worker loops until it is asked to end, so this press is what finishes the run, and
        // the reason why r is false below.
        buttonOf (window, "Stop")->triggerClick();
        return true;
    });

    ASSERT_TRUE (run ("w = ThreadWithProgressWindow('Working', true, true, 5000, 'Stop') "
                      "w:setThreadFunction(function() w:setStatusMessage('step two') "
                      "  while not w:threadShoudExit() do w:wait(10) end end) "
                      "r = w:runThread(5)"));
    EXPECT_TRUE (watcher.done);
    EXPECT_TRUE (shown.contains ("step two")) << shown;
    EXPECT_EQ (eval ("r"), "false");
}

TEST_F (TreskScriptWindowsGuiTest, AFailingFunctionIsLoggedOnceAndTheRunCounts)
{
    TreskLog log;
    TreskLogCapture capture (log);

    // The function fails at once, and no button is pressed in this test.
    ASSERT_TRUE (run ("w = ThreadWithProgressWindow('Working', true, true, 1000, 'Stop') "
                      "w:setThreadFunction(function() error('broken') end) r = w:runThread(5)"));
    // An error counts as an end of its own, not as a cancel, so the run returns true.
    EXPECT_EQ (eval ("r"), "true");

    // The report may reach the log only after runThread has returned, so the message loop is run
    // until it is there.
    ASSERT_TRUE (pumpUntil ([&] { return countLogged (capture, TreskLog::Error) > 0; }));
    // Gives a second report the time to appear; without it the count of one could be read too
    // early.
    pumpUntil ([] { return false; }, 50);

    ASSERT_EQ (countLogged (capture, TreskLog::Error), 1);
    // The same count with the text given shows that the one error logged is this failure and not
    // another.
    EXPECT_EQ (countLogged (capture, TreskLog::Error, LThreadWithProgressWindow::failureText), 1);
    // Pins the wording, so a change to the constant has to be made here too.
    EXPECT_EQ (juce::String (LThreadWithProgressWindow::failureText),
               "ThreadWithProgressWindow function set to run inside thread causes problems [lua runtime error]");

    auto& records = TreskScriptedDialogs::get().records;
    // A failure under a progress window also brings up a box, unlike one in a plain thread.
    EXPECT_EQ (std::count_if (records.begin(), records.end(), [] (auto& r) { return r.title == "WARNING"; }), 1);
}

TEST_F (TreskScriptWindowsGuiTest, ModalMembersRunOnlyFromTheMessageThread)
{
    // The objects are made on the message thread and only the three calls under test run on the
    // worker. A call that went through would store 'ran' in place of its error, and the check of
    // the texts would fail.
    ASSERT_TRUE (run ("w = ThreadWithProgressWindow('Working', true, true, 1000, 'Stop') "
                      "a = AlertWindow('Ask', 'm', 0) a:addButton('OK', 1, KeyPress(), KeyPress()) "
                      "target = Component('target') target:setSize(30, 20) b = BubbleMessageComponent(0) "
                      "errors = {} "
                      "t = Thread('t') t:setThreadFunction(function() "
                      "  for _, f in ipairs { function() return w:runThread(5) end, function() return a:runModalLoop() end, "
                      "                       function() b:showAt(target, 'x', 10, false, false) end } do "
                      "    local ok, e = pcall(f) errors[#errors + 1] = ok and 'ran' or e "
                      "  end "
                      "end) "
                      "t:startThread() t:waitForThreadToExit(-1)"));
    // Three entries show that each failed call was caught and the loop went on to the next.
    EXPECT_EQ (eval ("#errors"), "3");
    // Lua lists count from 1, so the indexes are 1 to 3.
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE (textContains (eval ("errors[" + std::to_string (i) + "]"), "must be called on the message thread"))
            << eval ("errors[" + std::to_string (i) + "]");

    // A refused call must not have opened anything halfway: no modal window is left and the bubble
    // never reached the desktop.
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    EXPECT_EQ (eval ("b:isOnDesktop()"), "false");
}

TEST_F (TreskScriptWindowsGuiTest, MessageThreadScriptsGoOnWhileAProgressWindowRuns)
{
    // The function ends only when the timer script has ticked five more times: from a start of 2
    // it waits for 7. There is no cancel button in this window, so if the timer stood still the
    // run would not come to its end.
    ASSERT_TRUE (run ("ticks = 0 timer:setCallback(3, function() ticks = ticks + 1 end) timer:startTimer(3, 5) "
                      "w = ThreadWithProgressWindow('Working', false, false, 1000, '') "
                      "w:setThreadFunction(function() local start = ticks while ticks < start + 5 do w:wait(5) end end) "
                      "r = w:runThread(5) timer:stopTimer(3)"));
    // True also says that the loop was left through the ticks and not through a cancel.
    EXPECT_EQ (eval ("r"), "true");
    EXPECT_EQ (eval ("ticks >= 5"), "true");
}

//==============================================================================
TEST_F (TreskScriptWindowsGuiTest, AnAlertWindowRunsItsModalLoopAndHandler)
{
    const auto yes = press ("Yes");
    // Each button carries the number that runModalLoop returns, 1 for Yes and 0 for No. The
    // handler compares its window with rawequal, which looks at the identity of the Lua objects
    // and calls no metamethod.
    ASSERT_TRUE (run ("w = AlertWindow('Ask', 'Pick one', AlertWindow.QuestionIcon) "
                      "w:addButton('Yes', 1, KeyPress(), KeyPress()) w:addButton('No', 0, KeyPress(), KeyPress()) "
                      "w:setModalHandler(function(result, window) gotResult = result sameWindow = rawequal(window, w) end) "
                      "r = w:runModalLoop()"));
    EXPECT_TRUE (yes->done);
    EXPECT_EQ (eval ("r"), "1");
    EXPECT_EQ (eval ("gotResult"), "1");
    // The handler has to be given the script's own object and not a second wrapper for the same
    // window.
    EXPECT_EQ (eval ("sameWindow"), "true");
    // The buttons stay after the loop, so the same window can be run a second time below.
    EXPECT_EQ (eval ("w:getNumButtons()"), "2");
    EXPECT_EQ (eval ("w:isVisible()"), "false");

    // A second handler replaces the first.
    const auto no = press ("No");
    ASSERT_TRUE (run ("w:setModalHandler(function() first = true end) "
                      "w:setModalHandler(function(result) second = result end) r = w:runModalLoop()"));
    // No carries 0, so a result of 0 here is a pressed button; the handler below receives the same
    // number.
    EXPECT_EQ (eval ("r"), "0");
    // Still nil, as the first handler was replaced before the loop ran.
    EXPECT_EQ (eval ("first"), "nil");
    EXPECT_EQ (eval ("second"), "0");
}

TEST_F (TreskScriptWindowsGuiTest, AFailingHandlerFailsTheLoopOnceTheWindowIsClosed)
{
    // The handler notes whether the window is still visible before it raises the error, as this
    // could not be seen from outside.
    ASSERT_TRUE (run ("w = AlertWindow('Ask', 'Pick', 0) w:addButton('Yes', 1, KeyPress(), KeyPress()) "
                      "w:setModalHandler(function() shownDuring = w:isVisible() error('handler failed') end)"));

    // The second round shows that a failed handler leaves the window fit to run again.
    for (int round = 0; round < 2; ++round)
    {
        const auto yes = press ("Yes");
        // The error has to come out of runModalLoop itself, where the script's own pcall can catch
        // it.
        ASSERT_TRUE (run ("ok, e = pcall(function() return w:runModalLoop() end)"));
        EXPECT_EQ (eval ("ok"), "false");
        EXPECT_TRUE (textContains (eval ("e"), "handler failed")) << eval ("e");
        // The text also carries the place in the script, not just the words given to error().
        EXPECT_TRUE (textContains (eval ("e"), "At line")) << eval ("e");
        // The window is closed before the handler runs, so a failing handler cannot leave it on
        // the screen.
        EXPECT_EQ (eval ("shownDuring"), "false");
        EXPECT_EQ (eval ("w:isCurrentlyModal(false)"), "false");
    }
}

TEST_F (TreskScriptWindowsGuiTest, AnAlertWindowsFieldsAndLists)
{
    ASSERT_TRUE (run ("w = AlertWindow('Fill', 'In', AlertWindow.InfoIcon)"));
    // Asking for a name that was not added gives nil and no error.
    EXPECT_EQ (eval ("w:getComboBoxComponent('x')"), "nil");
    ASSERT_TRUE (run ("w:addComboBox('x', StringArray(), 'l')"));
    // The box has to reach the script as a full ComboBox, with that class's members, and not as a
    // plain component.
    EXPECT_EQ (eval ("class_info(w:getComboBoxComponent('x')).name"), "ComboBox");

    ASSERT_TRUE (run ("w:addTextEditor('n', 'v', 'L', false)"));
    EXPECT_EQ (eval ("w:getTextEditorContents('n')"), "v");
    EXPECT_EQ (eval ("class_info(w:getTextEditor('n')).name"), "TextEditor");
    // The number of the InfoIcon that the window was made with.
    EXPECT_EQ (eval ("w:getAlertType()"), "3");
    EXPECT_EQ (eval ("w:containsAnyExtraComponents()"), "true");
    EXPECT_EQ (eval ("class_info(w).name"), "AlertWindow");

    // What the window hands out goes with it.
    ASSERT_TRUE (run ("box = w:getComboBoxComponent('x') w = nil collectgarbage() collectgarbage()"));
    // The deletion may need a turn of the message loop, so the call is repeated until it fails.
    // The pcall turns the error into a text that can be compared.
    EXPECT_TRUE (pumpUntil ([&] { return textContains (eval ("select(2, pcall(function() return box:getNumItems() end))"),
                                                   "the object was deleted"); }));
}

TEST_F (TreskScriptWindowsGuiTest, CustomComponentsStayWithTheWindow)
{
    // The local 'c' ends with the block, so after the collections only the window can keep the
    // component alive.
    ASSERT_TRUE (run ("w = AlertWindow('Custom', '', 0) "
                      "do local c = Component('kept') c:setComponentID('kept') c:setSize(40, 20) w:addCustomComponent(c) end "
                      "collectgarbage() collectgarbage()"));
    // A deletion that was only posted would happen here, before the component is looked for.
    emptyMessageQueue();
    EXPECT_EQ (eval ("w:getNumCustomComponents()"), "1");
    EXPECT_EQ (eval ("w:getCustomComponent(0):getComponentID()"), "kept");
    // Asking twice gives the same Lua object, so a script may compare the components it gets back.
    EXPECT_EQ (eval ("rawequal(w:getCustomComponent(0), w:getCustomComponent(0))"), "true");

    // Only the script's own: not one the window made.
    ASSERT_TRUE (run ("w:addComboBox('list', StringArray(), 'l') "
                      "okForeign, foreignError = pcall(function() w:addCustomComponent(w:getComboBoxComponent('list')) end)"));
    // The combo box belongs to the window already; adding it as a custom component would give it a
    // second owner.
    EXPECT_EQ (eval ("okForeign"), "false");
    EXPECT_TRUE (textContains (eval ("foreignError"), "only a component that the script made")) << eval ("foreignError");

    // The component is handed back to the script and can still be used, as the ID read below
    // shows.
    ASSERT_TRUE (run ("removed = w:removeCustomComponent(0)"));
    EXPECT_EQ (eval ("w:getNumCustomComponents()"), "0");
    EXPECT_EQ (eval ("removed:getComponentID()"), "kept");
    // With the list empty, index 0 is out of range and gives nil, not an error.
    EXPECT_EQ (eval ("w:removeCustomComponent(0)"), "nil");

    // A custom component deleted elsewhere leaves the window's lists.
    ASSERT_TRUE (run ("target = Component('target') target:setSize(30, 20) target:addToDesktop(0) "
                      "b = BubbleMessageComponent(0) w:addCustomComponent(b) b:showAt(target, 'gone soon', 50, false, true)"));
    // The bubble is shown for 50 ms and then deletes itself, as the last argument of showAt asks.
    // The window has to drop it from its count, or it would keep a pointer to a deleted component.
    EXPECT_TRUE (becomes ("w:getNumCustomComponents() == 0"));
}

//==============================================================================
TEST_F (TreskScriptWindowsGuiTest, ABubbleDeletedAfterUseIsFreedOnce)
{
    ASSERT_TRUE (run ("target = Component('target') target:setSize(60, 20) target:addToDesktop(0) "
                      "b = BubbleMessageComponent(50)"));
    // A safe pointer turns null when its component is deleted, so the test can see the deletion
    // without touching freed memory.
    juce::Component::SafePointer<juce::Component> bubble (global<juce::Component> ("b"));
    ASSERT_NE (bubble, nullptr);

    // Handed to the framework: collecting its Lua object frees nothing.
    ASSERT_TRUE (run ("b:showAt(target, 'hi', 200, true, true) b = nil collectgarbage() collectgarbage()"));
    // Runs what the collection may have posted, so the next check would notice a bubble that went
    // with its Lua object.
    emptyMessageQueue();
    ASSERT_NE (bubble, nullptr);
    EXPECT_TRUE (bubble->isOnDesktop());
    EXPECT_TRUE (bubble->isVisible());
    // The 200 ms given to showAt have to pass first; then the framework deletes the bubble by
    // itself.
    EXPECT_TRUE (pumpUntil ([&] { return bubble == nullptr; }));

    // One the script still holds reads as deleted once it is gone.
    ASSERT_TRUE (run ("kept = BubbleMessageComponent(0) kept:showAt(target, 'again', 50, false, true)"));
    // getContentSize returns width and height as two values, and select('#') counts them.
    EXPECT_EQ (eval ("select('#', kept:getContentSize())"), "2");
    EXPECT_EQ (eval ("select(1, kept:getContentSize()) > 20"), "true");
    // After its 50 ms the bubble is deleted although 'kept' still refers to it, so the next use
    // has to be a Lua error.
    EXPECT_TRUE (pumpUntil ([&] { return textContains (eval ("select(2, pcall(function() return kept:getContentSize() end))"),
                                                   "the object was deleted"); }));
    // Collecting the object of a bubble that is already gone must not free it a second time.
    ASSERT_TRUE (run ("kept = nil collectgarbage() collectgarbage()"));
    emptyMessageQueue();
}

TEST_F (TreskScriptWindowsGuiTest, ABubbleLuaKeepsHidesAndGoesWithItsObject)
{
    // The last argument is false here, so the bubble stays with its Lua object and is only hidden
    // when its time is up.
    ASSERT_TRUE (run ("target = Component('target') target:setSize(60, 20) target:addToDesktop(0) "
                      "b = BubbleMessageComponent(0) b:showAt(target, 'stays', 50, false, false)"));
    juce::Component::SafePointer<juce::Component> bubble (global<juce::Component> ("b"));
    ASSERT_NE (bubble, nullptr);

    // Hidden but not null: the end of the time must not delete what the script still owns.
    EXPECT_TRUE (pumpUntil ([&] { return bubble != nullptr && ! bubble->isVisible(); }));
    ASSERT_NE (bubble, nullptr);

    ASSERT_TRUE (run ("b = nil collectgarbage() collectgarbage()"));
    // With the last reference gone the collection deletes the bubble, perhaps only after a turn of
    // the message loop.
    EXPECT_TRUE (pumpUntil ([&] { return bubble == nullptr; }));

    // A nil target is refused with a message of its own; there would be nothing to point at.
    EXPECT_TRUE (textContains (eval ("select(2, pcall(function() BubbleMessageComponent(0):showAt(nil, 'x', 10, false, false) end))"),
                           "a component to point at is needed"));
}

TEST_F (TreskScriptWindowsGuiTest, ABubblePointsAtAComponentOrAnAreaWithEitherText)
{
    // The target has the same bounds as the rectangles below, so both ways of pointing can be
    // compared on the screen.
    ASSERT_TRUE (run ("target = Component('target') target:setBounds(400, 300, 60, 20) target:addToDesktop(0) "
                      "big = AttributedString() big:append('hello', Font(40, Font.plain))"));

    // Both fields are pieces of Lua code that are put into the call to showAt.
    struct Form { const char* where; const char* text; };
    // The two forms with the target have to come first, as they fill in the positions that the two
    // with the rectangle are compared with.
    const Form forms[] = { { "target", "'hello'" }, { "target", "big" },
                           { "Rectangle(400, 300, 60, 20)", "'hello'" }, { "Rectangle(400, 300, 60, 20)", "big" } };

    // One place for each text, 0 for the plain and 1 for the large one: the size of the bubble
    // depends on its text, and its centre may change with it.
    juce::Point<int> atTarget[2];

    for (auto& form : forms)
    {
        SCOPED_TRACE (std::string (form.where) + ", " + form.text);
        ASSERT_TRUE (run (std::string ("b = BubbleMessageComponent(0) b:showAt(") + form.where + ", " + form.text
                          + ", 0, false, false) w, h = b:getContentSize()"))
            << lua->getLastError();

        auto* bubble = global<juce::Component> ("b");
        ASSERT_NE (bubble, nullptr);
        EXPECT_TRUE (bubble->isOnDesktop());
        EXPECT_TRUE (bubble->isVisible());

        // The text was laid out: the attributed one in its own large font.
        const bool bigText = std::string (form.text) == "big";
        EXPECT_EQ (eval ("w > 20 and h > 14"), "true");
        // The limit lies between the two texts: one line in the 40-high font exceeds 45 together
        // with the bubble's margins, and the plain text stays below.
        EXPECT_EQ (eval ("h > 45"), bigText ? "true" : "false");

        // Both roads point at the same place on the screen.
        const auto centre = bubble->getScreenBounds().getCentre();
        const bool area = std::string (form.where) != "target";
        // The rectangle forms compare with the centre stored earlier, the target forms store it.
        if (area)
            EXPECT_EQ (centre, atTarget[bigText ? 1 : 0]);
        else
            atTarget[bigText ? 1 : 0] = centre;

        // Each bubble is hidden and collected before the next one, so that only one is shown at a
        // time.
        ASSERT_TRUE (run ("b:setVisible(false) b = nil collectgarbage() collectgarbage()"));
    }

    // The area moves the bubble with it.
    ASSERT_TRUE (run ("b = BubbleMessageComponent(0) b:showAt(Rectangle(500, 400, 60, 20), 'hello', 0, false, false)"));
    auto* moved = global<juce::Component> ("b");
    ASSERT_NE (moved, nullptr);
    // The rectangle lies 100 to the right and 100 below the first one, from (400, 300) to (500,
    // 400). Size and text are the same, so the centre has to move by exactly that much.
    EXPECT_EQ (moved->getScreenBounds().getCentre(), atTarget[0] + juce::Point<int> (100, 100));
    ASSERT_TRUE (run ("b:setVisible(false) b = nil collectgarbage() collectgarbage()"));
}

//==============================================================================
TEST_F (TreskScriptWindowsGuiTest, FrameworkAlertWindowsReachScriptsAsJAlertWindow)
{
    // This window lives on the stack and belongs to the test, so Lua may refer to it but must not
    // delete it.
    juce::AlertWindow framework ("Framework", "m", juce::MessageBoxIconType::NoIcon);
    setGlobal ("framework", &framework);
    ASSERT_TRUE (run ("own = AlertWindow('Own', 'm', 0)"));

    EXPECT_EQ (eval ("class_info(framework).name"), "JAlertWindow");
    EXPECT_EQ (eval ("class_info(own).name"), "AlertWindow");
    // A member of the script's own AlertWindow class is missing here, which shows that the two
    // classes are kept apart.
    EXPECT_EQ (eval ("framework.addButton"), "nil");

    // A window the script owns is not the framework's to take: a look that
    // offers one makes the framework make its own.
    ASSERT_TRUE (run ("lf = LookAndFeel() lf:setMethod('createAlertWindow', function() return own end)"))
        << lua->getLastError();
    auto* look = global<LookAndFeelBase> ("lf");
    ASSERT_NE (look, nullptr);

    // The caller owns what createAlertWindow returns, as the unique_ptr here does. Had the look
    // passed on the script's window, both this pointer and Lua would delete it.
    std::unique_ptr<juce::AlertWindow> made (look->createAlertWindow ("T", "M", "OK", {}, {}, juce::MessageBoxIconType::NoIcon,
                                                                      1, nullptr));
    ASSERT_NE (made, nullptr);
    // The cast gives null for a window that is not of the script's class, so this one was newly
    // made.
    EXPECT_EQ (dynamic_cast<LAlertWindow*> (made.get()), nullptr);
    // The OK button went to the new window; the script's own one was left as it was.
    EXPECT_EQ (eval ("own:getNumButtons()"), "0");

    // The global is cleared while the window still exists, as the local object goes when the test
    // returns.
    ASSERT_TRUE (run ("framework = nil"));
}

TEST_F (TreskScriptWindowsGuiTest, ABubbleStillShownWhenTheProgramEndsIsFreedThen)
{
    // Handed to the framework and not yet timed out: the framework's end
    // deletes it (the leak check of the sanitized run sees to that).
    ASSERT_TRUE (run ("target = Component('target') target:setSize(60, 20) target:addToDesktop(0) "
                      "do local b = BubbleMessageComponent(0) b:showAt(target, 'long', 600000, false, true) end "
                      "collectgarbage() collectgarbage()"));
    // Deletions that the collections may have posted are carried out now, so the count below sees
    // only what stays.
    emptyMessageQueue();
    // At least the target and the bubble are still on the desktop. The bubble was given 600000 ms,
    // ten minutes, so it cannot time out before the test is over.
    EXPECT_GE (juce::Desktop::getInstance().getNumComponents(), 2);
}
