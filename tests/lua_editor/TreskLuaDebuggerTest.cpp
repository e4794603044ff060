/*
 * Drives the script debugger from both of its ends: by writing texts to the debugger link and
 * reading commands from it, and by running scripts that stop at pause (). A read or a wait does
 * not return until a command is sent or the modal state ends, so a test arms the user's answer
 * first and then makes the call that needs it. The outcome is checked in the pane's text, the
 * queue of commands, the captured warnings and the values a script leaves behind.
 */
#include "TreskLuaDebuggerFixture.h"

#include "foundation/TreskText.h"
#include "lua/TreskLuaMethodManager.h"
#include "lua/TreskLuaRunWatch.h"
#include "lua_editor/TreskLuaConsole.h"

namespace
{
    // With none the answer must come without a wait. Each other value makes the scenario loop arm
    // one way of ending the wait before it reads.
    enum class User { none, command, endWithZero, closeWindow };

    /** One exchange with the link: a write, or a read answered as the
        user does during its wait (none: the read must not wait). */
    struct Step
    {
        // Non-null marks the step as a write. The loop tests this field first and then skips the
        // rest of the step, so the other fields do not matter for a write.
        const char* write;
        User user;
        // Sent through the pane during the wait; null unless user is command.
        const char* command;
        // What the read must return; null for a write, which has no result to compare.
        const char* expected;
    };

    Step write (const char* text)                  { return { text, User::none, nullptr, nullptr }; }
    Step read (const char* expected)                { return { nullptr, User::none, nullptr, expected }; }
    // The command serves as the expected answer too: a read must hand on what the user sent,
    // unchanged.
    Step readAfter (const char* command)            { return { nullptr, User::command, command, command }; }
    // A wait that ends without a command is answered with "run", so the script continues instead
    // of standing still with nobody to release it.
    Step readEndedWith (User user)                  { return { nullptr, user, nullptr, "run" }; }

    struct Scenario
    {
        const char* name;
        // When false the loop clears given, and reads and writes have to manage without a script
        // editor.
        bool editorGiven;
        std::vector<Step> steps;
        // The expected log of the whole scenario, in order. There is one entry for each "run" that
        // a read had to make up itself; a "run" the user sent adds none.
        std::vector<const char*> warnings;
    };
}

TEST_F (TreskLuaDebuggerTest, ReadsAnswerFromTheQueueThenFromTheWaitingPane)
{
    // A text with this in it queues vars and trace. Both are queued at most once, so a second
    // report before they are read adds nothing.
    const char* const report = "Paused at file m line 9 (level 1)\n";
    // Take the third scenario: the read returns "over" and leaves vars and trace queued for the
    // coming stop. The report of that stop finds them there and adds none. The two reads take
    // them, so the following read has to wait and gets "step". Were they queued twice, that read
    // would return "vars" without a wait.
    const Scenario scenarios[] = {
        { "a pause report inside other text queues vars, then trace", true,
          { write ("heading\nthe script Paused at file m line 9 (level 1) here\n"), read ("vars"), read ("trace"),
            readEndedWith (User::endWithZero) },
          { debuggerUiWarning } },
        { "the pane's command, then the views without a wait, then a wait", true,
          { readAfter ("over"), read ("vars"), read ("trace"), readAfter ("step"), read ("vars") },
          {} },
        { "a stop after the pane's command reads the views once", true,
          { readAfter ("over"), write (report), read ("vars"), read ("trace"), readAfter ("step"), write (report),
            read ("vars"), read ("trace"), readAfter ("run") },
          {} },
        { "two pause reports in a row read the views once", true,
          { write (report), write (report), read ("vars"), read ("trace"), readAfter ("run") },
          {} },
        { "the views left queued by run serve the next stop once", true,
          { readAfter ("run"), write (report), read ("vars"), read ("trace"), readAfter ("over") },
          {} },
        { "a wait ended with 0 continues", true,
          { readEndedWith (User::endWithZero), readAfter ("out") },
          { debuggerUiWarning } },
        { "exit drops the commands queued for the stop", true,
          { readAfter ("exit"), readAfter ("over"), read ("vars"), read ("trace"), readAfter ("run") },
          {} },
        { "without a script editor reads continue and writes still queue", false,
          { read ("run"), write (report), read ("vars"), read ("trace"), read ("run") },
          { debuggerWindowWarning, debuggerWindowWarning } },
        { "closing the editor's window during a wait continues, then no editor is left", true,
          { readEndedWith (User::closeWindow), read ("run") },
          { debuggerUiWarning, debuggerWindowWarning } },
    };

    for (const auto& scenario : scenarios)
    {
        SCOPED_TRACE (scenario.name);
        // The test framework has already called SetUp and will call TearDown at the end, so this
        // order keeps the calls paired. It gives each scenario a fresh queue, log and editor, also
        // after one that deleted its editor.
        TearDown();
        SetUp();
        // Has to come after SetUp, which gives the editor back for the next scenario.
        if (! scenario.editorGiven)
            given = nullptr;

        for (const auto& step : scenario.steps)
        {
            if (step.write != nullptr)
            {
                link().write (step.write);
                continue;
            }

            // The counter runs on through the steps, so a read is judged by its change and not by
            // its value.
            const int waitsBefore = unexpectedWaits;
            switch (step.user)
            {
                case User::none:        expectNoWait(); break;
                case User::command:     answerWith (step.command); break;
                // A modal result of 0 stands for a wait that ended without a command; an accepted
                // command ends it with 1.
                case User::endWithZero: onNextWait ([this] { holder->exitModalState (0); }); break;
                // Deletes the component that is modal while its wait is still running, then the
                // editor itself, so the next read finds no editor.
                case User::closeWindow: onNextWait ([this] { holder.reset(); scriptEditor.reset(); }); break;
            }

            // As juce::String both sides are compared by their text; two char pointers would be
            // compared by address.
            EXPECT_EQ (juce::String (link().read()), juce::String (step.expected));
            EXPECT_EQ (unexpectedWaits, waitsBefore) << "a read waited that had a queued answer";
            // Called after each read, so that an answer armed for this step cannot be left over
            // for a later one.
            cancelAnswer();
        }

        juce::StringArray expected;
        for (auto* w : scenario.warnings)
            expected.add (w);
        EXPECT_EQ (warnings (expected.size()), expected);
    }
}

TEST_F (TreskLuaDebuggerTest, EveryWriteShowsTheEditorOnTheDebuggerOutput)
{
    for (const char* text : { "Script debugger: the script stopped\n", "[DEBUG]> " })
    {
        // Moves away from the debugger tab first; otherwise the check of the selected tab would
        // pass even if the write did not switch it.
        scriptEditor->selectLowerTab (TreskLuaMethodEditArea::consoleTab);
        const int showsBefore = shows;
        // The pane keeps the text of the round before, so the new text is looked for from the old
        // end on.
        const int start = prompt().getOutput().getTotalNumChars();

        link().write (text);

        EXPECT_EQ (shows, showsBefore + 1);
        EXPECT_EQ (scriptEditor->getSelectedLowerTab(), (int) TreskLuaMethodEditArea::debuggerTab);
        EXPECT_EQ (paneText().substring (start), text);
        // Debugger output is grey, while a command the user sent is echoed in black.
        EXPECT_EQ (prompt().getOutput().getColourAt (start), juce::Colour (0xff5c5c5c));
    }

    // Writes without a pause report queue nothing.
    EXPECT_TRUE (link().getQueuedCommands().isEmpty());
}

TEST_F (TreskLuaDebuggerTest, TheWaitMarksTheScriptsPausedAndTakesTheCommandAsTyped)
{
    auto& methods = panel->getLuaManager()->getMethodManager();
    bool pausedDuringWait = false;
    // The flag is read inside the wait, as it is set for just that time and is already cleared
    // when waitForDebuggerCommand returns.
    onNextWait ([&]
    {
        pausedDuringWait = methods.isDebuggerPaused();
        prompt().sendCommand ("  over  ");
    });

    const int outputBefore = prompt().getOutput().getTotalNumChars();
    // The result 1 tells that a command was sent, and getDebuggerCommand then has it.
    EXPECT_EQ (scriptEditor->waitForDebuggerCommand(), 1);
    EXPECT_TRUE (pausedDuringWait);
    EXPECT_FALSE (methods.isDebuggerPaused());

    // The echo is trimmed and ends its line, but the command itself keeps its spaces.
    EXPECT_EQ (paneText().substring (outputBefore), "over\n");
    EXPECT_EQ (prompt().getOutput().getColourAt (outputBefore), juce::Colour (0xff000000));
    EXPECT_EQ (scriptEditor->getDebuggerCommand(), "  over  ");
    // Fetching the command empties it, so one command cannot answer two reads.
    EXPECT_EQ (scriptEditor->getDebuggerCommand(), "");
}

TEST_F (TreskLuaDebuggerTest, CommandsWhileNothingWaitsAreRefused)
{
    // Not waiting at all, and another modal component on top of the wait.
    prompt().sendCommand ("over");

    juce::Component other;
    onNextWait ([&]
    {
        // With this component on top, the editor's holder is no longer the current modal
        // component, and the pane has to refuse the command although a wait is running beneath.
        other.enterModalState (false);
        prompt().sendCommand ("step");
        other.exitModalState (0);
        // The refused "step" did not end the wait, so it is ended here, after the upper component
        // has left its modal state.
        holder->exitModalState (0);
    });
    EXPECT_EQ (scriptEditor->waitForDebuggerCommand(), 0);

    // A refused command is neither echoed nor kept for a later wait.
    EXPECT_EQ (paneText(), "");
    EXPECT_EQ (scriptEditor->getDebuggerCommand(), "");
    const juce::String refused ("TreskLuaMethodDebuggerPrompt::sendCommand debugger is not active");
    EXPECT_EQ (warnings (2), juce::StringArray (refused, refused));
}

TEST_F (TreskLuaDebuggerTest, ReturnInTheInputSendsItsWholeTextAndEmptiesIt)
{
    auto& input = prompt().getInput();
    // Calls the input's key handler directly, so the test does not depend on keyboard focus.
    auto pressReturn = [&] { return input.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); };

    input.setText ("step 2");
    // The Return message is delivered by the message loop of the wait itself, so nothing needs
    // pumping here.
    onNextWait ([&] { pressReturn(); });
    EXPECT_EQ (scriptEditor->waitForDebuggerCommand(), 1);
    EXPECT_EQ (input.getText(), "");
    EXPECT_EQ (scriptEditor->getDebuggerCommand(), "step 2");

    // Refused while nothing waits, and emptied all the same.
    // The editor tells its listeners of Return by a message.
    input.setText ("over");
    pressReturn();
    EXPECT_TRUE (pumpUntil ([&] { return input.getText().isEmpty(); }));
    EXPECT_EQ (scriptEditor->getDebuggerCommand(), "");
}

TEST_F (TreskLuaDebuggerTest, APausedScriptWalksOnWithThePanesCommands)
{
    auto& lua = *panel->getLuaManager();
    onNextWait ([&]
    {
        EXPECT_TRUE (paneText().contains ("Paused at file walk line 2"));
        answerWith ("run");            // the wait after the step over
        prompt().sendCommand ("over");
    });

    EXPECT_TRUE (lua.runCode ("pause ()\n"
                              "walked = 1\n"
                              "walked = walked + 1\n"
                              "hooked = debug.gethook () ~= nil\n", "walk"))
        << lua.getLastError();

    EXPECT_TRUE (paneText().contains ("Paused at file walk line 3"));
    EXPECT_TRUE (lua.runCode ("assert (walked == 2 and hooked == false)")) << lua.getLastError();

    // "run" leaves the views' commands for the next stop.
    EXPECT_EQ (link().getQueuedCommands(), juce::StringArray ("trace", "vars"));
}

TEST_F (TreskLuaDebuggerTest, TheTimeAScriptStandsPausedIsNotCountedAgainstItsRun)
{
    // The script runs less than the run limit before and after the pause,
    // and stands paused longer than it: the pause is the user's time.
    auto& lua = *panel->getLuaManager();
    // The script is busy for 300 + 300 = 600 ms, well below 1500. With the pause of 1800 ms
    // counted in, it would come to 2400 and be stopped.
    TreskLuaRunWatch::setLimitMs (1500);
    onNextWait ([&]
    {
        // The condition never holds, so this keeps the message loop going for the full 1800 ms
        // while the script stands paused.
        pumpUntil ([] { return false; }, 1800);
        prompt().sendCommand ("run");
    });

    const bool ran = lua.runCode ("local function runFor (ms) local t = Time.getMillisecondCounter ()\n"
                                  "  while Time.getMillisecondCounter () - t < ms do end end\n"
                                  "runFor (300) pause ()\n"
                                  "runFor (300) walked = true\n", "paused");
    // The limit is static and would reach into other tests. It is set back before the checks,
    // whose own script run then has no part in it.
    TreskLuaRunWatch::setLimitMs (0);

    EXPECT_TRUE (ran) << lua.getLastError();
    EXPECT_TRUE (lua.runCode ("assert (walked)")) << lua.getLastError();
}

TEST_F (TreskLuaDebuggerTest, EachStopWritesItsViewsOnceAndRunLeavesNoStopShown)
{
    const juce::String code ("pause ()\n"
                             "local walked = 1\n"
                             "walked = walked + 1\n"
                             "done = walked\n");
    // The method the stops open shows the same lines; loading it runs it,
    // so it does not pause.
    add ("walk", "-- pause ()\nlocal walked = 1\nwalked = walked + 1\nshown = walked\n");
    auto& lua = *panel->getLuaManager();

    // Counts over everything the pane has received so far, so the numbers of the second stop
    // include those of the first.
    auto count = [this] (const juce::String& marker)
    {
        int n = 0;
        for (auto from = paneText().indexOf (marker); from >= 0; from = paneText().indexOf (from + 1, marker))
            ++n;
        return n;
    };
    // The text highlighted in the open tab. "(no tab)" is kept apart from an empty text, so the
    // last check proves that a tab is still open with nothing selected.
    auto selection = [this]
    {
        auto* codeEditor = scriptEditor->getCurrentEditor();
        if (codeEditor == nullptr)
            return juce::String ("(no tab)");
        const auto range = codeEditor->getCodeComponent().getHighlightedRegion();
        auto& document = codeEditor->getDocument();
        return document.getTextBetween (juce::CodeDocument::Position (document, range.getStart()),
                                        juce::CodeDocument::Position (document, range.getEnd()));
    };

    // What the pane and the editor show at one stop, copied because the next command changes it.
    struct Stop { int dumps, traces; juce::String line; int frames, variables; };
    std::vector<Stop> stops;
    auto noteStop = [&]
    {
        stops.push_back ({ count ("::start dumpvar"), count ("::start trace"), selection(),
                           prompt().getStackTrace().getNumRows(), prompt().getVariables().getNumRows() });
    };

    // At each wait: noted once the command sent at the wait before has been
    // dealt with (a later turn of the answerer), then the next command.
    auto answerAfterNoting = [&] (const juce::String& command, std::function<void()> then)
    {
        // Works in two turns: the wait itself arms a second action, and that one notes the views
        // and sends the command. The captures are copies, as both actions run after this call has
        // returned.
        onNextWait ([this, noteStop, command, then]
        {
            answerer->action = [this, noteStop, command, then]
            {
                noteStop();
                // Arms the answer for the following wait before this command lets the script go on
                // to it.
                if (then)
                    then();
                prompt().sendCommand (command);
            };
        });
    };
    // The first stop is answered with "over" and the second with "run", which makes exactly two
    // stops to note.
    answerAfterNoting ("over", [&] { answerAfterNoting ("run", nullptr); });

    EXPECT_TRUE (lua.runCode (code, "walk")) << lua.getLastError();
    EXPECT_TRUE (lua.runCode ("assert (done == 2)")) << lua.getLastError();

    // An assertion, since the checks below index both stops.
    ASSERT_EQ (stops.size(), (size_t) 2);
    EXPECT_EQ (stops[0].dumps, 1);
    EXPECT_EQ (stops[0].traces, 1);
    EXPECT_EQ (stops[0].line, "local walked = 1");
    EXPECT_GT (stops[0].frames, 0);
    EXPECT_EQ (stops[1].dumps, 2) << "the step wrote its variables more than once";
    EXPECT_EQ (stops[1].traces, 2) << "the step wrote its stack more than once";
    EXPECT_EQ (stops[1].line, "walked = walked + 1");
    EXPECT_GT (stops[1].frames, 0);
    EXPECT_EQ (stops[1].variables, 1);

    // Run: the stop's stack, variables and line go.
    EXPECT_TRUE (pumpUntil ([this] { return prompt().getStackTrace().getNumRows() == 0; }));
    EXPECT_EQ (prompt().getVariables().getNumRows(), 0);
    EXPECT_EQ (selection(), "");
    EXPECT_EQ (count ("::start dumpvar"), 2);
}

TEST_F (TreskLuaDebuggerTest, AHugeWriteReachesThePaneCutWithAWarning)
{
    // A script's value the debugger prints can be any size: one write takes
    // a bounded part, and the pane lays out a bounded line.
    const int start = prompt().getOutput().getTotalNumChars();
    const auto before = residentBytes();
    link().write (std::string (50000000, 'w'));

    const auto shown = paneText().substring (start);
    EXPECT_LE (shown.length(), TreskText::maxLaidOutLine);
    EXPECT_TRUE (shown.startsWith ("www"));
    // The growth allowed is 536870912 bytes, a little over ten times the text written.
    EXPECT_LT (residentBytes(), before + (size_t) 512 * 1024 * 1024);
    EXPECT_EQ (warnings (1), juce::StringArray ({ "TreskLuaDebugger::write cut a text of 50000000 bytes to 1048576" }));

    // Short lines of a large write go through whole.
    const int next = prompt().getOutput().getTotalNumChars();
    link().write ("line one\nline two\n");
    EXPECT_EQ (paneText().substring (next), "line one\nline two\n");
}

TEST_F (TreskLuaDebuggerTest, ConsoleCodeStopsAtTheNextLineItReaches)
{
    // The stop comes at the next line the script reaches: the rest of the
    // line that pause () stands on runs first, and code that ends on that
    // line (all of it typed on one line) ends without a stop.
    TreskLuaConsole console (*panel);

    // A null stop means that the code must end without pausing. ran names the global which the
    // code sets on the same line as pause () or after it.
    struct Case { const char* code; const char* stop; const char* ran; };
    const Case cases[] =
    {
        { "pause () one = 1",                              nullptr,                      "one" },
        { "function f () pause () two = 2 end f ()",       nullptr,                      "two" },
        { "pause ()\nthree = 3",                           "_runtime line 2 (level 1)",  "three" },
        { "function g ()\n  pause () four = 4\nend\ng ()", "_runtime line 3 (level 2)",  "four" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        bool stopped = false;
        juce::String where;
        onNextWait ([&]
        {
            stopped = true;
            where = paneText().fromFirstOccurrenceOf ("Paused at file ", false, false).upToFirstOccurrenceOf ("\n", false, false);
            prompt().sendCommand ("run");
        });

        console.runCode (c.code);

        EXPECT_EQ (stopped, c.stop != nullptr);
        if (c.stop != nullptr)
            EXPECT_EQ (where, c.stop);
        // Each case sets a global of its own, so a value left by an earlier case cannot pass for
        // this one.
        EXPECT_TRUE (panel->getLuaManager()->runCode ("assert (" + juce::String (c.ran) + " ~= nil)"))
            << panel->getLuaManager()->getLastError();

        // A case without a stop leaves its answer unused. It refers to variables of this round and
        // must not be there when the next round waits.
        onNextWait (nullptr);
        // where takes the first pause report in the pane, which would otherwise be that of an
        // earlier case.
        prompt().getOutput().clear();
    }
}
