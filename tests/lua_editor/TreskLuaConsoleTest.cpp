/*
 * Drives a Lua console the way its user would: text is put in the input, keys go to keyPressed and
 * menu ids to menuItemSelected, and the tests then read the output, the input, the history, the
 * panel's Lua globals and its properties. A run echoes its code, keeps it in the history and
 * executes it in the Lua state of the panel, which that panel's consoles share. Log lines reach a
 * console through the message loop, so tests that wait for them pump it. Snips are stored as one
 * "$"-joined string in a panel property, which a console reads when it is made.
 */
#include "TreskLuaConsoleFixture.h"
#include "../lua/TreskLuaTestSupport.h"

#include "foundation/TreskFontManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "lua/TreskLuaRunWatch.h"

#include <climits>
#include <tuple>

namespace
{
    /** "id text" per item, "-" for a separator, "[text: ...]" for a submenu;
        a ticked item ends with " *". */
    juce::String describeMenu (const juce::PopupMenu& menu)
    {
        juce::StringArray parts;
        // Without its second argument the iterator stays on one level, so the submenus are walked
        // by the recursive call and come out nested in brackets.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
                parts.add ("-");
            else if (item.subMenu != nullptr)
                parts.add ("[" + item.text + ": " + describeMenu (*item.subMenu) + "]");
            else
                parts.add (juce::String (item.itemID) + " " + item.text + (item.isTicked ? " *" : ""));
        }
        return parts.joinIntoString ("|");
    }

    // Looks only at items that open a submenu and returns null when none has the text. The pointer
    // leads into the menu itself, so the caller has to keep that menu alive while using it.
    const juce::PopupMenu::Item* subMenuItem (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().subMenu != nullptr && it.getItem().text == text)
                return &it.getItem();
        return nullptr;
    }
}

//==============================================================================
// Running code

TEST_F (TreskLuaConsoleTest, RunEchoesTheCodeAfterThePromptAndRunsItInThePanelState)
{
    auto& console = makeConsole();
    console.runCode ("x = 1");

    // An echo is a line break, the prompt, the code and a line break. Two echoes in a row
    // therefore have one blank line between them, as the second comparison shows.
    EXPECT_EQ (outputOf (console), "\n>>> x = 1\n");
    EXPECT_EQ (global ("x"), "1");
    EXPECT_EQ (console.getHistory(), juce::StringArray ({ "x = 1" }));

    // The echo goes at the end even when the caret was moved elsewhere.
    console.getOutputEditor().moveCaretToTop (false);
    console.runCode ("y = x + 1");
    EXPECT_EQ (outputOf (console), "\n>>> x = 1\n\n>>> y = x + 1\n");
    // The second run reads the x that the first one set: both ran in the same Lua state, and
    // nothing is reset between runs.
    EXPECT_EQ (global ("y"), "2");
}

TEST_F (TreskLuaConsoleTest, HistoryKeepsOneEntryPerCodeAndNoEmptyRuns)
{
    auto& console = makeConsole();
    for (auto* code : { "a = 1", "b = 2", "a = 1", "", "b = 2" })
        console.runCode (code);

    // Five runs leave two entries: the repeated codes add none, and the empty one is not kept.
    EXPECT_EQ (console.getHistory(), juce::StringArray ({ "a = 1", "b = 2" }));

    // The empty run was still echoed.
    EXPECT_TRUE (outputOf (console).contains ("\n>>> \n"));
}

TEST_F (TreskLuaConsoleTest, ControlUpAndDownStepThroughTheHistory)
{
    struct Case
    {
        const char* name;
        const char* typed;        // the input before the first step
        const char* keys;         // U = Control+Up, D = Control+Down
        juce::StringArray shown;  // the input after each key
    };

    // With A, B and C run, the first row goes C, B, A and stays at A on the fourth step back, then
    // B, C and, one step past the newest entry, the text typed before the stepping began. That
    // text is saved at the first step back. In the last row it is empty, so stepping forward
    // leaves C in the input instead of clearing it.
    const Case cases[] = {
        { "back past the oldest, then forward to the saved input", "typed", "UUUUDDD",
          { "C", "B", "A", "A", "B", "C", "typed" } },
        { "one forward after two back",                            "typed", "UUD",     { "C", "B", "C" } },
        { "forward before any step back changes nothing",          "typed", "DU",      { "typed", "C" } },
        { "forward past the saved input stays there",              "typed", "UDDU",    { "C", "typed", "typed", "C" } },
        { "an empty saved input is not loaded",                    "",      "UDD",     { "C", "C", "C" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The history and the place in it belong to the console, so each row starts with a new
        // one.
        auto& console = makeConsole();
        for (auto* code : { "A", "B", "C" })
            console.runCode (code);

        type (console, c.typed);
        juce::StringArray shown;
        for (auto key : juce::String (c.keys))
        {
            // The key counts as handled even where the input stays as it is, at the oldest entry
            // or past the saved input.
            EXPECT_TRUE (controlPress (console, key == 'U' ? juce::KeyPress::upKey : juce::KeyPress::downKey));
            shown.add (inputOf (console));
        }
        EXPECT_EQ (shown, c.shown);
    }
}

TEST_F (TreskLuaConsoleTest, ALoadedEntryReplacesTheInputWithoutUndoAndPutsTheCaretAtTheStart)
{
    auto& console = makeConsole();

    // With no history the keys are handled and change nothing.
    type (console, "draft");
    EXPECT_TRUE (controlPress (console, juce::KeyPress::upKey));
    EXPECT_TRUE (controlPress (console, juce::KeyPress::downKey));
    EXPECT_EQ (inputOf (console), "draft");

    console.runCode ("first = 1\nsecond = 2");
    console.getInputEditor().moveCaretToEnd (false);
    EXPECT_TRUE (controlPress (console, juce::KeyPress::upKey));

    EXPECT_EQ (inputOf (console), "first = 1\nsecond = 2");
    // The caret was moved to the end before the key, so position 0 comes from the loading and not
    // from where it happened to stand.
    EXPECT_EQ (console.getInputEditor().getCaretPos().getPosition(), 0);
    // Undo cannot bring back the text that a loaded entry replaced. The way back to it is
    // Control+Down, which the end of this test uses.
    EXPECT_FALSE (console.getInputDocument().getUndoManager().canUndo());

    // A run after stepping starts the stepping anew from the newest entry.
    console.runCode ("third = 3");
    type (console, "next draft");
    // The earlier step back had stopped at the two-line entry. Had the run not reset the place,
    // this key would not give "third = 3", and the saved input would still be "draft" instead of
    // "next draft".
    EXPECT_TRUE (controlPress (console, juce::KeyPress::upKey));
    EXPECT_EQ (inputOf (console), "third = 3");
    EXPECT_TRUE (controlPress (console, juce::KeyPress::downKey));
    EXPECT_EQ (inputOf (console), "next draft");
}

TEST_F (TreskLuaConsoleTest, WithScriptingDisabledTheCodeIsEchoedAndKeptButNotRun)
{
    auto& console = makeConsole();
    settings().setProperty (TreskIds::treskLuaDisabled, true, nullptr);
    // The manager is given time on the message loop to take up the changed setting; running the
    // code at once could still find scripting enabled.
    ASSERT_TRUE (pumpUntil ([this] { return panel->getLuaManager()->isLuaDisabled(); }));

    console.runCode ("skipped = 1");
    EXPECT_EQ (outputOf (console), "\n>>> skipped = 1\n");
    EXPECT_EQ (console.getHistory(), juce::StringArray ({ "skipped = 1" }));

    settings().setProperty (TreskIds::treskLuaDisabled, false, nullptr);
    ASSERT_TRUE (pumpUntil ([this] { return ! panel->getLuaManager()->isLuaDisabled(); }));
    // Read once scripting is enabled again: the code that was echoed while it was disabled is not
    // run late either.
    EXPECT_EQ (global ("skipped"), "nil");
}

//==============================================================================
// Keys

TEST_F (TreskLuaConsoleTest, ReturnRunsTheWholeInputAndControlReturnBreaksTheLine)
{
    auto& console = makeConsole();
    type (console, "a = 40");
    // Control+Return breaks the line at the caret, so the caret has to stand at the end for the
    // input to become "a = 40\n".
    console.getInputEditor().moveCaretToEnd (false);

    EXPECT_TRUE (controlPress (console, juce::KeyPress::returnKey));
    EXPECT_EQ (inputOf (console), "a = 40\n");
    EXPECT_EQ (global ("a"), "nil");
    EXPECT_TRUE (console.getHistory().isEmpty());

    console.getInputEditor().insertTextAtCaret ("b = a + 2");
    // Both lines run as one piece of code: a is 40 when b is worked out, which gives 42, and the
    // history gets one entry of two lines rather than two entries.
    EXPECT_TRUE (press (console, juce::KeyPress::returnKey));
    EXPECT_EQ (global ("b"), "42");
    EXPECT_EQ (console.getHistory(), juce::StringArray ({ "a = 40\nb = a + 2" }));
    EXPECT_EQ (outputOf (console), "\n>>> a = 40\nb = a + 2\n");
}

TEST_F (TreskLuaConsoleTest, ReturnEmptiesTheInputWhenThePanelOrElseTheProgramSaysSo)
{
    // The program's setting (true by default) holds for a panel without one.
    struct Case { juce::var setting, programSetting; const char* inputAfter; };
    // The panel's own value decides when there is one, and the program's value only when there is
    // none: false over true keeps the input, no value over true empties it. With neither property
    // present the input stays.
    const Case cases[] = {
        { juce::var(), juce::var(), "n = n + 1" },
        { juce::var(), true, "" },
        { juce::var(), false, "n = n + 1" },
        { false, true, "n = n + 1" },
        { true, false, "" },
        { false, juce::var(), "n = n + 1" },
        { true, juce::var(), "" },
    };

    const auto& id = TreskIds::uiLuaConsoleInputRemoveAfterRun;
    auto& program = panel->getOwner().getManagerTree();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.setting.toString() + " / " + c.programSetting.toString());
        // Panel and program live on through the loop, and the toggle at the end of a row leaves a
        // value on the panel. Both properties are therefore set or removed for each row, a void
        // value meaning removal.
        for (auto [tree, value] : { std::make_pair (&panel->getObjectTree(), c.setting), std::make_pair (&program, c.programSetting) })
        {
            if (value.isVoid())
                tree->removeProperty (id, nullptr);
            else
                tree->setProperty (id, value, nullptr);
        }

        auto& console = makeConsole();
        const bool removing = juce::String (c.inputAfter).isEmpty();
        EXPECT_EQ (console.removesInputAfterRun(), removing);
        const auto view = console.getMenuForIndex (1, "View");
        EXPECT_EQ (view.getNumItems(), 1);
        for (juce::PopupMenu::MenuItemIterator it (view); it.next();)
            EXPECT_EQ (it.getItem().isTicked, removing);

        // Sets the counter back for this row, so that the 1 expected below can only come from a
        // single run by the Return key.
        console.runCode ("n = 0");
        type (console, "n = n + 1");
        EXPECT_TRUE (press (console, juce::KeyPress::returnKey));

        EXPECT_EQ (global ("n"), "1");
        EXPECT_EQ (inputOf (console), c.inputAfter);

        // The removal is an edit of the input that can be undone.
        if (juce::String (c.inputAfter).isEmpty())
        {
            console.getInputDocument().undo();
            EXPECT_EQ (inputOf (console), "n = n + 1");
        }

        // The toggle turns what held, into the panel's own setting.
        console.menuItemSelected (TreskLuaConsole::toggleInputRemovalId, 0);
        // The toggle starts from the value in force, not from the panel's own one. With nothing on
        // the panel and true on the program, the panel gets false while the program keeps true.
        EXPECT_EQ (panel->getProperty (id), juce::var (! removing));
        EXPECT_EQ (program.getProperty (id), c.programSetting);
    }
}

TEST_F (TreskLuaConsoleTest, OtherKeysAndKeysFromElsewhereAreLeftAlone)
{
    auto& console = makeConsole();
    console.runCode ("A");
    type (console, "typed");

    // Without Control the arrows are not the console's keys. Returning false lets the framework
    // offer them further, so they can still move the caret.
    EXPECT_FALSE (press (console, juce::KeyPress::upKey));
    EXPECT_FALSE (press (console, juce::KeyPress::downKey));
    EXPECT_FALSE (press (console, 'x'));
    EXPECT_FALSE (press (console, 'R', juce::ModifierKeys::ctrlModifier));

    const juce::KeyPress returnKey (juce::KeyPress::returnKey);
    const juce::KeyPress controlUp (juce::KeyPress::upKey, juce::ModifierKeys::ctrlModifier, 0);
    // The console acts on Return and Control+Up only when they come from its input editor: from
    // the output, from itself or from no component at all they are refused.
    EXPECT_FALSE (console.keyPressed (returnKey, &console.getOutputEditor()));
    EXPECT_FALSE (console.keyPressed (controlUp, &console));
    EXPECT_FALSE (console.keyPressed (returnKey, nullptr));

    EXPECT_EQ (inputOf (console), "typed");
    EXPECT_EQ (console.getHistory().size(), 1);

    // As a component it takes no key itself.
    EXPECT_FALSE (console.keyPressed (returnKey));
}

//==============================================================================
// Snips and menus

TEST_F (TreskLuaConsoleTest, SnipsAreSplitAtDollarSignsOutsideQuotes)
{
    struct Case { const char* stored; juce::StringArray snips; };
    // A quote of either kind keeps the "$" signs up to its closing partner. Outside quotes each
    // sign splits, even with nothing beside it: "a$$b" has an empty snip in the middle and "a$"
    // one at the end. An empty string gives no snips rather than one empty snip.
    const Case cases[] = {
        { "a$b",           { "a", "b" } },
        { "'a$b'$c",       { "'a$b'", "c" } },
        { "\"x$y\"$'z'",   { "\"x$y\"", "'z'" } },
        { "a$$b",          { "a", "", "b" } },
        { "a$",            { "a", "" } },
        { "",              {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        EXPECT_EQ (TreskLuaConsole::splitSnips (c.stored), c.snips);

        // A console takes them from the panel when it is made.
        panel->setProperty (TreskIds::uiLuaConsoleSnips, c.stored);
        EXPECT_EQ (makeConsole().getSnips(), c.snips);
    }
}

TEST_F (TreskLuaConsoleTest, MenusListTheSnipsAndTheInputRemovalSetting)
{
    panel->setProperty (TreskIds::uiLuaConsoleSnips, "x = 1$console (\"two\")");
    auto& console = makeConsole();

    EXPECT_EQ (console.getMenuBarNames(), juce::StringArray ({ "File", "View" }));
    // An item's id is its menu's base plus the snip's index: the second snip is 1025 for running
    // (1024 + 1) and 4097 for removing (4096 + 1).
    EXPECT_EQ (describeMenu (console.getMenuForIndex (0, "File")),
               "2 Add input to snips|[Run snip: 1024 x = 1|1025 console (\"two\")]"
               "|[Remove snip: 4096 x = 1|4097 console (\"two\")]");
    panel->setProperty (TreskIds::uiLuaConsoleInputRemoveAfterRun, false);
    EXPECT_EQ (describeMenu (console.getMenuForIndex (1, "View")), "3 Toggle input removal after run");

    // The same console shows the tick now, so the property is read each time the menu is asked
    // for, unlike the snips, which a console takes when it is made.
    panel->setProperty (TreskIds::uiLuaConsoleInputRemoveAfterRun, true);
    EXPECT_EQ (describeMenu (console.getMenuForIndex (1, "View")), "3 Toggle input removal after run *");
}

TEST_F (TreskLuaConsoleTest, SnipMenusStopBeforeTheirIdRangesMeet)
{
    juce::StringArray many;
    // Five snips more than the menus take. The list itself keeps them, as the size check after the
    // console is made shows; only the menus leave them out.
    for (int i = 0; i < TreskLuaConsole::maxSnipsInMenu + 5; ++i)
        many.add ("s" + juce::String (i));
    panel->setProperty (TreskIds::uiLuaConsoleSnips, many.joinIntoString ("$"));

    auto& console = makeConsole();
    ASSERT_EQ (console.getSnips().size(), many.size());

    // Kept in a local because run and remove point into it.
    const auto file = console.getMenuForIndex (0, "File");
    auto* run = subMenuItem (file, "Run snip");
    auto* remove = subMenuItem (file, "Remove snip");
    ASSERT_NE (run, nullptr);
    ASSERT_NE (remove, nullptr);

    auto idRange = [] (const juce::PopupMenu& menu)
    {
        // The extreme starting values make the first item set both ends of the range. An empty
        // menu would leave them as they are, with a count of 0.
        int lowest = INT_MAX, highest = INT_MIN, count = 0;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++count)
        {
            lowest = juce::jmin (lowest, it.getItem().itemID);
            highest = juce::jmax (highest, it.getItem().itemID);
        }
        return std::make_tuple (count, lowest, highest);
    };

    // The run ids begin at 1024 and the remove ids at 4096, which leaves room for 3072 items: the
    // last run id is 1024 + 3071 = 4095. One more item would get 4096, the id that removes the
    // first snip.
    EXPECT_EQ (idRange (*run->subMenu), std::make_tuple (3072, 1024, 4095));
    EXPECT_EQ (idRange (*remove->subMenu), std::make_tuple (3072, 4096, 7167));
}

TEST_F (TreskLuaConsoleTest, EachMenuCommandIsOneUndoStepOfThePanel)
{
    auto snipsProperty = [this] { return panel->getProperty (TreskIds::uiLuaConsoleSnips).toString(); };
    auto removal = [this] { return (bool) panel->getProperty (TreskIds::uiLuaConsoleInputRemoveAfterRun); };
    auto* undo = panel->getUndoManager();

    struct Case { const char* name; int id; const char* snipsAfter; bool removalAfter; };
    // With "a$b" stored, 4096 removes index 0 and leaves "b", while 4098 means index 2 of a list
    // of two and changes nothing. Running a snip (1025 is "b") leaves both properties as they
    // were.
    const Case cases[] = {
        { "add the input",            2,    "a$b$c = 3", false },
        { "remove the first",         4096, "b",         false },
        { "remove past the list",     4098, "a$b",       false },
        { "run a snip",               1025, "a$b",       false },
        { "toggle input removal",     3,    "a$b",       true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        panel->setProperty (TreskIds::uiLuaConsoleSnips, "a$b");
        panel->setProperty (TreskIds::uiLuaConsoleInputRemoveAfterRun, false);
        auto& console = makeConsole();
        // Cleared after the setup and the making of the console, so that a step found below can
        // only come from the menu command.
        undo->clearUndoHistory();

        type (console, "c = 3");
        console.menuItemSelected (c.id, 0);
        EXPECT_EQ (snipsProperty(), c.snipsAfter);
        EXPECT_EQ (removal(), c.removalAfter);

        // A command that changed nothing leaves nothing to undo.
        const bool changed = juce::String (c.snipsAfter) != "a$b" || c.removalAfter;
        // undo() returns false when there is nothing to take back. When the command did change
        // something, this one call has to restore both properties and leave no further step, so
        // all of the command's changes must be in a single transaction.
        EXPECT_EQ (undo->undo(), changed);
        EXPECT_EQ (snipsProperty(), "a$b");
        EXPECT_FALSE (removal());
        EXPECT_FALSE (undo->canUndo());
    }
}

TEST_F (TreskLuaConsoleTest, SnipRunsLeaveTheInputAloneAndRunsPastTheListRunNothing)
{
    panel->setProperty (TreskIds::uiLuaConsoleSnips, "s = 'first'$s = s .. ' second'");
    // The removal setting is on, yet "kept" is still in the input at the end: it applies to runs
    // started with Return, not to snips.
    panel->setProperty (TreskIds::uiLuaConsoleInputRemoveAfterRun, true);
    auto& console = makeConsole();
    type (console, "kept");

    console.menuItemSelected (TreskLuaConsole::runSnipBaseId, 0);
    console.menuItemSelected (TreskLuaConsole::runSnipBaseId + 1, 0);
    EXPECT_EQ (global ("s"), "first second");
    EXPECT_EQ (inputOf (console), "kept");
    // The second snip builds on the global that the first one set, and both codes enter the
    // history as typed code would.
    EXPECT_EQ (console.getHistory(), juce::StringArray ({ "s = 'first'", "s = s .. ' second'" }));

    const auto before = outputOf (console);
    console.menuItemSelected (TreskLuaConsole::runSnipBaseId + 2, 0);
    console.menuItemSelected (TreskLuaConsole::removeSnipBaseId - 1, 0);
    // Ids 1026 and 4095 lie in the run range but past the two snips. Each is taken as a run of
    // empty code: it adds the bare prompt to the output and nothing to the history.
    EXPECT_EQ (outputOf (console), before + "\n>>> \n\n>>> \n");
    EXPECT_EQ (console.getHistory().size(), 2);
    EXPECT_EQ (inputOf (console), "kept");
}

// The code a console runs may close its window (a snip that waits in the
// debugger while the window manager closes the window): the run ends there.
TEST_F (TreskLuaConsoleTest, ARunThatClosesItsConsoleEndsThereByEitherRoad)
{
    // One chunk of two statements: the console is closed by the first, and the second still counts
    // in the panel's Lua state. The counter thus shows that the script itself went on to its end.
    const juce::String code ("closeConsole() ran = (ran or 0) + 1");
    panel->setProperty (TreskIds::uiLuaConsoleSnips, code);
    // With the removal on, the Return road would still have the input to empty after the run,
    // which is work on a console that no longer exists by then.
    panel->setProperty (TreskIds::uiLuaConsoleInputRemoveAfterRun, true);
    std::function<void()> whenConsoleCloses;
    // The step gets the address of the function, so each road below can set what closing does
    // without registering the step again.
    registerTestStep (*panel->getLuaManager(), "closeConsole", &whenConsoleCloses);

    struct Road { const char* name; std::function<void (TreskLuaConsole&)> run; };
    const Road roads[] = {
        { "Return",   [&] (TreskLuaConsole& c) { type (c, code); EXPECT_TRUE (press (c, juce::KeyPress::returnKey)); } },
        { "Run snip", [] (TreskLuaConsole& c) { c.menuItemSelected (TreskLuaConsole::runSnipBaseId, 0); } },
    };

    int runs = 0;
    for (auto& road : roads)
    {
        SCOPED_TRACE (road.name);
        auto& console = makeConsole();
        // Destroys the console while its own run is still on the call stack. After the run it may
        // not touch its members, and the reference above is not to be used once road.run returns.
        whenConsoleCloses = [this] { consoles.clear(); };

        road.run (console);
        whenConsoleCloses = nullptr;

        EXPECT_TRUE (consoles.empty());
        // Read from the panel, which outlives the console. Both roads share its state, so the
        // counter is 1 after Return and 2 after the snip; a road that ran the code twice would
        // show here.
        EXPECT_EQ (global ("ran"), juce::String (++runs));
        EXPECT_EQ (panel->getProperty (TreskIds::uiLuaConsoleSnips).toString(), code);
    }
}

TEST_F (TreskLuaConsoleTest, SnipsAddedInOneConsoleComeBackSplitInTheNext)
{
    auto& first = makeConsole();
    type (first, "a = '$'$b");
    first.menuItemSelected (TreskLuaConsole::addInputToSnipsId, 0);
    // In the console that added it the input stays one snip, "$" and all. Only the joined string
    // in the panel loses the border between snips, and the next console splits that string anew.
    EXPECT_EQ (first.getSnips(), juce::StringArray ({ "a = '$'$b" }));

    // The quoted sign stays, the other one splits.
    EXPECT_EQ (makeConsole().getSnips(), juce::StringArray ({ "a = '$'", "b" }));

    // A list whose only snip is empty comes back as none.
    auto& third = makeConsole();
    // The second snip goes first: removing index 0 would move the other one down to index 0, and
    // the id for index 1 would then point past the list.
    third.menuItemSelected (TreskLuaConsole::removeSnipBaseId + 1, 0);
    third.menuItemSelected (TreskLuaConsole::removeSnipBaseId, 0);
    type (third, "");
    third.menuItemSelected (TreskLuaConsole::addInputToSnipsId, 0);
    EXPECT_EQ (third.getSnips(), juce::StringArray ({ "" }));
    EXPECT_TRUE (makeConsole().getSnips().isEmpty());
}

TEST_F (TreskLuaConsoleTest, TwoConsolesOfOnePanelKeepTheirOwnSnipsAndTheLastUsedIsStored)
{
    panel->setProperty (TreskIds::uiLuaConsoleSnips, "one");
    scriptEditor = std::make_unique<TreskLuaMethodEditor> (*panel);   // its tab's console reads them now
    auto& window = makeConsole();
    auto& tab = scriptEditor->getEditArea().getConsole();

    type (window, "two");
    window.menuItemSelected (TreskLuaConsole::addInputToSnipsId, 0);
    EXPECT_EQ (panel->getProperty (TreskIds::uiLuaConsoleSnips).toString(), "one$two");

    // The tab's console was made before: it still has its own copy.
    EXPECT_EQ (tab.getSnips(), juce::StringArray ({ "one" }));
    // The tab's console removes from its own list, which holds just "one", and stores the empty
    // result over "one$two". The window's snip is gone from the panel, though the window still has
    // it in its copy.
    tab.menuItemSelected (TreskLuaConsole::removeSnipBaseId, 0);
    EXPECT_EQ (panel->getProperty (TreskIds::uiLuaConsoleSnips).toString(), "");
    EXPECT_EQ (window.getSnips(), juce::StringArray ({ "one", "two" }));
}

//==============================================================================
// The log

TEST_F (TreskLuaConsoleTest, ScriptLinesShowInEveryConsoleOfEveryPanel)
{
    auto& other = addPanel ("Keys");
    auto& first = makeConsole();
    auto& second = makeConsole();
    auto& ofOtherPanel = makeConsole (&other);
    auto& tab = scriptEditor->getEditArea().getConsole();
    // Two consoles of the fixture's panel, one of another panel and the one in the script editor's
    // tab: lines from any script have to reach each of the four.
    std::vector<TreskLuaConsole*> all { &first, &second, &ofOtherPanel, &tab };

    first.runCode ("console (\"hi\")");
    for (auto* c : all)
        EXPECT_TRUE (pumpUntil ([c] { return outputOf (*c).contains ("hi\n"); }));

    // A failing run reports through the log, as LUA ERR, to every console.
    second.runCode ("error ('broken')");
    for (auto* c : all)
    {
        // The report comes through the log after the run has returned, so each console is waited
        // for. The text is then looked for behind "ERROR: ", because the echo in the second
        // console contains the word "broken" as well.
        EXPECT_TRUE (pumpUntil ([c] { return outputOf (*c).contains ("ERROR: "); }));
        EXPECT_TRUE (outputOf (*c).fromFirstOccurrenceOf ("ERROR: ", true, false).contains ("broken"));
    }

    // Only the console that ran the code echoes it.
    EXPECT_TRUE (outputOf (first).startsWith ("\n>>> console (\"hi\")\n"));
    // The tab's console ran nothing, so what it shows came through the log; a prompt there would
    // mean that echoes go through the log too.
    EXPECT_FALSE (outputOf (tab).contains (">>>"));
}

TEST_F (TreskLuaConsoleTest, OnlyLuaAndLuaErrorLevelsShow)
{
    auto& console = makeConsole();
    for (int level = 0; level < TreskLog::NumLevels; ++level)
        TreskLog::log ("level " + juce::String (level) + " text", level);
    // The marker is logged last and at a level that shows. Once it is there, the lines before it
    // have had their turn, so one that is missing was left out and is not merely late.
    ASSERT_TRUE (waitForLogLine (console, "marker"));

    for (int level = 0; level < TreskLog::NumLevels; ++level)
    {
        SCOPED_TRACE (level);
        const bool shown = level == TreskLog::Lua || level == TreskLog::LuaError;
        // The word after the number ends it, so that level 1 could not be found inside a two-digit
        // level.
        EXPECT_EQ (outputOf (console).contains ("level " + juce::String (level) + " text\n"), shown);
    }
}

TEST_F (TreskLuaConsoleTest, LogLinesGoInAtTheOutputCaret)
{
    auto& console = makeConsole();
    console.runCode ("x = 1");
    console.getOutputEditor().moveCaretToTop (false);

    ASSERT_TRUE (waitForLogLine (console, "first"));
    ASSERT_TRUE (waitForLogLine (console, "second"));
    // Unlike an echo, which goes at the end, a log line goes in where the caret stands, here above
    // the echo. The caret moves on behind each line, which keeps "second" after "first". Only the
    // end is compared, so other log lines may stand before it.
    EXPECT_TRUE (outputOf (console).endsWith ("first\nsecond\n\n>>> x = 1\n"));
}

TEST_F (TreskLuaConsoleTest, ABurstOfLogLinesGoesInAsOneInOrderBeforeTheNextEcho)
{
    // Notes the text of each insertion separately, which tells three lines put in at once from
    // three insertions; the document's content would look the same for both.
    struct Inserts : juce::CodeDocument::Listener
    {
        void codeDocumentTextInserted (const juce::String& text, int) override { texts.add (text); }
        void codeDocumentTextDeleted (int, int) override {}
        juce::StringArray texts;
    };

    auto line = [] (TreskLuaConsole& c, const juce::String& text)
    {
        // Handed straight to the console and not through the log, so that no line from elsewhere
        // and no other console has a part in the count.
        TreskLogMessage m;
        m.level = TreskLog::Lua;
        m.message = text;
        c.messageLogged (m);
    };

    // Nobody reads the output: the message loop brings the lines in, as one.
    auto& console = makeConsole();
    Inserts inserts;
    console.getOutputDocument().addListener (&inserts);
    for (auto* text : { "one", "two", "three" })
        line (console, text);
    // Asks the listener and not the document: getOutputDocument would itself bring in the waiting
    // lines and spoil the check.
    EXPECT_TRUE (inserts.texts.isEmpty());
    emptyMessageQueue();
    EXPECT_EQ (inserts.texts, juce::StringArray ({ "one\ntwo\nthree\n" }));

    // A run's echo and a read of the output come after every line logged.
    line (console, "four");
    console.runCode ("x = 1");
    line (console, "five");
    // No message loop has run since "four". The run put that line in before its echo, and this
    // read brought in "five".
    EXPECT_EQ (outputOf (console), "one\ntwo\nthree\nfour\n\n>>> x = 1\nfive\n");
    // The listener is a local of this test while the console lives until TearDown, so it has to be
    // taken off before it goes out of scope.
    console.getOutputDocument().removeListener (&inserts);

    // A console deleted with lines still to go in takes them with it (under
    // AddressSanitizer, nothing touches it afterwards).
    {
        TreskLuaConsole gone (*panel);
        line (gone, "lost");
    }
    emptyMessageQueue();
}

TEST_F (TreskLuaConsoleTest, AConsoleGoneFromTheLogGetsNoMoreLines)
{
    auto& kept = makeConsole();
    {
        // Registered with the log when the line is logged and destroyed before the message loop
        // runs again, so the line may still be on its way to it. The console that stays has to get
        // both lines, in order.
        TreskLuaConsole gone (*panel);
        TreskLog::log ("queued", TreskLog::Lua);
    }
    ASSERT_TRUE (waitForLogLine (kept, "after"));
    EXPECT_TRUE (outputOf (kept).contains ("queued\nafter\n"));
}

TEST_F (TreskLuaConsoleTest, AStoppedMethodsPlaceAndErrorShowOnceAndOtherFailingMethodsAsBefore)
{
    // A method the run watch stops shows where it stood and its error once,
    // after the watch's own line. A method that fails otherwise keeps its
    // line, which holds the error text twice.
    auto& console = makeConsole();
    auto& methods = panel->getLuaManager()->getMethodManager();
    // Lets the endless loop of the first case be stopped soon. The limit is set by a static call
    // and not on this panel's manager, so it would outlast the test; the last line puts it to 0.
    TreskLuaRunWatch::setLimitMs (300);

    auto count = [] (const juce::String& text, const juce::String& part)
    {
        int n = 0;
        for (int at = text.indexOf (part); at >= 0; at = text.indexOf (at + 1, part))
            ++n;
        return n;
    };

    struct Case { const char* name; const char* code; int reports; };
    // The last column is how often the place and the error text stand in the report: once for the
    // method stopped by the watch, twice for the one that raises an error.
    const Case cases[] =
    {
        { "spin", "function spin ()\n  while true do end\nend", 1 },
        { "broken", "function broken ()\n  error ('broken')\nend", 2 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        methods.addMethod ({}, c.name, c.code, {}, juce::Uuid(), false);
        auto* method = methods.getMethod (c.name);
        ASSERT_TRUE (method != nullptr && method->isValid());
        EXPECT_FALSE (methods.call (method));

        // These words close the report. Waiting for them, and not for the start, means the cut
        // below holds the whole text between the method's name and its disabling.
        ASSERT_TRUE (pumpUntil ([&] { return outputOf (console).contains ("Method disabled"); }));
        const auto report = outputOf (console).fromFirstOccurrenceOf ("Callback error: [" + juce::String (c.name) + "]", true, false)
                                              .upToFirstOccurrenceOf ("Method disabled", true, false);
        EXPECT_EQ (count (report, "\nAt line ["), c.reports) << report;
        EXPECT_EQ (count (report, "\nError message: "), c.reports) << report;
        // Counted over the whole output and not in the cut report, so that a second report after
        // the first would be noticed.
        EXPECT_EQ (count (outputOf (console), "Callback error: "), 1);
        // Emptied for the next case: otherwise its wait would end at once on this report's "Method
        // disabled", and the count of callback errors would reach 2.
        console.getOutputDocument().replaceAllContent ({});
    }

    TreskLuaRunWatch::setLimitMs (0);
}

TEST_F (TreskLuaConsoleTest, AFourMegabyteTextArrivesWholeAndByteForByte)
{
    // Lines of every byte from 32 to 255, turned a step further on each line,
    // behind a tab (kept) and a SOH (shown by its name): 18,000 lines of 236
    // bytes, each byte read as the Latin-1 character of its value.
    constexpr int lines = 18000;
    auto& console = makeConsole();
    // Each line sent has 6 digits, a tab, one control byte and the 224 bytes from 32 to 255, 232
    // in all. With the 17,999 line breaks that makes 4,193,999 bytes, just over what the script
    // asserts.
    ASSERT_TRUE (panel->getLuaManager()->runCode (
        "local all = {} for b = 32, 255 do all[#all + 1] = string.char (b) end\n"
        "local alphabet = table.concat (all)\n"
        "local t = {}\n"
        "for i = 1, " + juce::String (lines) + " do\n"
        "  local k = i % #alphabet\n"
        "  t[i] = string.format ('%06d', i) .. '\\t\\1' .. alphabet:sub (k + 1) .. alphabet:sub (1, k)\n"
        "end\n"
        "text = table.concat (t, '\\n')\n"
        "assert (#text > 4000000)\n"
        "console (text)"))
        << panel->getLuaManager()->getLastError();

    juce::Array<juce::juce_wchar> alphabet;
    for (juce::juce_wchar b = 32; b <= 255; ++b)
        alphabet.add (b);

    juce::StringArray expected;
    for (int i = 1; i <= lines; ++i)
    {
        const int k = i % alphabet.size();
        juce::String line = juce::String (i).paddedLeft ('0', 6) + "\t[SOH]";
        // Reserves room once instead of growing the string on each of the 224 appends; characters
        // up to 255 take at most two bytes in UTF-8.
        line.preallocateBytes ((size_t) alphabet.size() * 2 + 16);
        for (int j = 0; j < alphabet.size(); ++j)
            line += juce::String::charToString (alphabet[(k + j) % alphabet.size()]);
        expected.add (line);
    }
    const auto whole = expected.joinIntoString ("\n") + "\n";

    // The control byte shows as the five characters "[SOH]", so a line has 236 characters and the
    // whole, with a break after each line, 18,000 * 237 = 4,266,000. Waiting for at least that
    // many also ends on output that is too long, which the length check then reports.
    ASSERT_TRUE (pumpUntil ([&] { return console.getOutputDocument().getNumCharacters() >= whole.length(); }, 60000));
    const auto shown = outputOf (console);
    EXPECT_EQ (shown.length(), whole.length());

    // Counts the characters up to the first difference. Comparing the strings directly would make
    // a failure print both texts of over four million characters.
    int same = 0;
    for (auto a = shown.getCharPointer(), b = whole.getCharPointer(); ! a.isEmpty() && *a == *b; ++a, ++b)
        ++same;
    EXPECT_EQ (same, whole.length()) << "the first difference is at character " << same;
}

//==============================================================================
// The console as a window's content and as the script editor's tab

TEST_F (TreskLuaConsoleTest, ContentNameTypeSizeEditorsAndFont)
{
    auto& console = makeConsole();
    EXPECT_EQ (console.getContentName(), "LUA Console");
    EXPECT_EQ ((int) console.getType(), 0);
    EXPECT_TRUE (console.canCloseWindow());
    // Nothing in the test sets a size, so 600 by 400 is what the console gives itself, and the
    // layout checks below rest on it.
    EXPECT_EQ (console.getWidth(), 600);
    EXPECT_EQ (console.getHeight(), 400);

    // Asked from the font manager and not written out, so the check holds whichever typeface is
    // the default.
    const auto typeface = manager().getFontManager().getDefaultMonospacedFontName();
    for (auto* editor : { &console.getOutputEditor(), &console.getInputEditor() })
    {
        SCOPED_TRACE (editor->getName());
        EXPECT_EQ (editor->getFont().getTypefaceName(), typeface);
        EXPECT_FLOAT_EQ (editor->getFont().getHeight(), 15.0f);
        EXPECT_EQ (editor->findColour (juce::CodeEditorComponent::backgroundColourId), juce::Colour (0xffffffff));
        EXPECT_EQ (editor->findColour (juce::CodeEditorComponent::defaultTextColourId), juce::Colour (0xff000000));
        EXPECT_EQ (editor->getParentComponent(), &console);
    }
    EXPECT_EQ (console.getOutputEditor().getName(), "luaConsoleOutput");
    EXPECT_EQ (console.getInputEditor().getName(), "luaConsoleInput");

    // Output above, the bar, the input below, over the whole console.
    auto& out = console.getOutputEditor();
    auto& in = console.getInputEditor();
    EXPECT_EQ (out.getY(), 0);
    EXPECT_EQ (out.getWidth(), 600);
    // 0.69 of 400 is 276, and two pixels either way are allowed for rounding. The strict
    // comparison after it leaves room for the bar between the two editors.
    EXPECT_NEAR (out.getHeight(), 0.69 * 400, 2);
    EXPECT_GT (in.getY(), out.getBottom());
    EXPECT_EQ (in.getBottom(), 400);
}

TEST_F (TreskLuaConsoleTest, TheScriptEditorsConsoleTabHoldsASecondIndependentConsole)
{
    auto& lower = scriptEditor->getEditArea().getLowerTabs();
    auto& tab = scriptEditor->getEditArea().getConsole();
    ASSERT_EQ (lower.getTabNames()[TreskLuaMethodEditArea::consoleTab], "Console");
    // Compares addresses: the tab has to show the very console that getConsole returns, not
    // another one like it.
    EXPECT_EQ (lower.getTabContentComponent (TreskLuaMethodEditArea::consoleTab), &tab);

    auto& window = makeConsole();
    window.runCode ("w = 1");
    tab.runCode ("t = 2");
    EXPECT_EQ (window.getHistory(), juce::StringArray ({ "w = 1" }));
    EXPECT_EQ (tab.getHistory(), juce::StringArray ({ "t = 2" }));
    EXPECT_FALSE (outputOf (window).contains ("t = 2"));
    // Joins the two texts "1" and "2", so 12 is not a sum. It shows that both runs reached the one
    // state, though each console kept only its own code in its history.
    EXPECT_EQ (global ("w") + global ("t"), "12");

    // Both consoles run in the same state of the panel.
    type (tab, "");
    EXPECT_TRUE (controlPress (tab, juce::KeyPress::upKey));
    EXPECT_EQ (inputOf (tab), "t = 2");
}
