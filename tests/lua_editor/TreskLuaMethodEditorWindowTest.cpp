/*
 * Runs the script editor inside its real tool window, driven by command ids, key presses, mouse
 * events and close buttons, and checks what they change. The tests get the window from the panel's
 * window manager, which creates it when asked for one that isn't there, so isCreated() has to be
 * asked first wherever that matters. Focus, asynchronous clicks and newly opened windows arrive
 * through the message loop, so the tests pump it until the expected state is reached and only then
 * go on.
 */
#include "TreskLuaMethodEditorFixture.h"

#include "app/TreskChildWindow.h"
#include "app/TreskPanelWindowManager.h"
#include "lua_editor/TreskLuaMethodFind.h"
#include "properties/TreskLuaMethodProperty.h"

#include "TreskXErrors.h"

/** The script editor in its tool window, reached through the program's
    commands and keys, on a display. */
class TreskLuaMethodEditorWindowTest : public TreskEditorCommandTest
{
protected:
    void SetUp() override
    {
        TreskEditorCommandTest::SetUp();
        TRESK_NEEDS_WINDOWS();
        dialogs().records.clear();
        panel = &addPanel();
        mainEditor();
    }

    void TearDown() override
    {
        // The panel is still null if SetUp ended before making it, and windows() would then
        // dereference null. The windows go before the base tear-down because they show the panel.
        if (panel != nullptr)
            windows().deleteAllWindows();
        TreskEditorCommandTest::TearDown();
    }

    TreskPanelWindowManager& windows() { return TreskPanelWindowManager::of (*panel); }
    TreskLuaMethodManager& methods() { return panel->getLuaManager()->getMethodManager(); }

    void add (const juce::String& name, const juce::String& code = "x = 1\n")
    {
        methods().addMethod ({}, name, code, {}, juce::Uuid::null(), false);
    }

    /** The script editor of the panel's shown window. */
    TreskLuaMethodEditor& scriptEditor()
    {
        // Creates the window if there is none, so calling this is also how a test opens or reopens
        // it. A reference from an earlier call is invalid once the window was closed.
        auto* window = windows().getWindow (TreskPanelWindowManager::LuaMethodEditor);
        EXPECT_NE (window, nullptr);
        window->setVisible (true);
        return *dynamic_cast<TreskLuaMethodEditor*> (window->getContent());
    }

    static bool shows (TreskChildWindow* window) { return window != nullptr && window->isVisible(); }

    TreskPanel* panel = nullptr;
};

TEST_F (TreskLuaMethodEditorWindowTest, KeysPerformTheCommands)
{
    add ("a");
    add ("b");
    auto& editor = scriptEditor();
    const auto ctrl = juce::ModifierKeys::ctrlModifier, shift = juce::ModifierKeys::shiftModifier;

    // Brings the editor back to one state before each key: tabs a and b with the same text, b
    // selected, caret at the start, no strip, no output and no dialogs.
    auto reset = [&]
    {
        // Marks each document as saved, so that closeAllTabs() closes them without a question and
        // no answer has to be prepared.
        for (int i = 0; i < editor.getMethodTabs().getNumTabs(); ++i)
            if (auto* codeEditor = dynamic_cast<TreskLuaMethodCodeEditor*> (editor.getMethodTabs().getTabContentComponent (i)))
                codeEditor->getDocument().setSavePoint();

        editor.closeAllTabs();
        editor.getFindSettings().panelShown = false;
        for (auto* name : { "a", "b" })
        {
            // The code is set while no tab is open, so the tabs opened next start from this text
            // whatever the key before saved.
            methods().getMethod (name)->getMethodTree().setProperty (TreskIds::luaMethodCode, "x = 1\n", nullptr);
            editor.openMethod (name);
        }

        editor.getCurrentEditor()->getCodeComponent().moveCaretTo (
            juce::CodeDocument::Position (editor.getCurrentEditor()->getDocument(), 0), false);
        editor.clearOutput();
        dialogs().records.clear();
        // Zeroed so that the time of the previous row's command has no bearing on this key.
        mainEditor().lastCommandTime = 0;
    };

    // Which command the key led to, by its effect.
    auto performed = [&]
    {
        // The tab count comes first: without tabs there is no current editor for the checks below
        // to use. Two tabs are open at the start, so 0 left means close all and 1 left means close
        // current.
        const int count = editor.getMethodTabs().getNumTabs();
        if (count == 0) return 6;
        if (count == 1) return 5;
        if (dialogs().count ("component") == 1) return 18;

        auto& component = editor.getCurrentEditor()->getCodeComponent();
        if (component.getGoToPanel() != nullptr) return 13;
        // Both search commands show the same strip, and only the replace row tells 16 from 15.
        if (auto* strip = component.getFindPanel()) return strip->hasReplaceRow() ? 16 : 15;

        const auto text = editor.getCurrentEditor()->getDocument().getAllContent();
        if (text == "--x = 1\n") return 10;
        if (text.startsWith ("--[[")) return 11;
        if (text == "x = 1\nx = 1\n") return 12;

        const auto output = outputText (editor);
        // The order goes from the widest effect to the narrowest. Compiling all reports b as well
        // as a, and compiling b also saves it, so testing for "b saved at" first would hide
        // commands 3 and 4.
        if (output.contains ("Compile: a")) return 4;
        if (output.contains ("Compile: b")) return 3;
        if (output.contains ("b saved at")) return 2;
        return 0;
    };

    struct Row
    {
        const char* keys;
        juce::KeyPress key;
        int command;
    };

    // Control+Shift with "/" and with "?" both stand for 11, as the shifted key may arrive as
    // either character. The last two rows have command 0: such keys must be refused and change
    // nothing.
    const Row rows[] = {
        { "Control+S", juce::KeyPress ('S', ctrl, 0), 2 },
        { "Control+Shift+S", juce::KeyPress ('S', ctrl | shift, 0), 3 },
        { "F7", juce::KeyPress (juce::KeyPress::F7Key), 3 },
        { "F8", juce::KeyPress (juce::KeyPress::F8Key), 4 },
        { "Control+W", juce::KeyPress ('W', ctrl, 0), 5 },
        { "Control+Shift+W", juce::KeyPress ('W', ctrl | shift, 0), 6 },
        { "Control+/", juce::KeyPress ('/', ctrl, 0), 10 },
        { "Control+Shift+/", juce::KeyPress ('/', ctrl | shift, 0), 11 },
        { "Control+Shift+?", juce::KeyPress ('?', ctrl | shift, 0), 11 },
        { "Control+D", juce::KeyPress ('D', ctrl, 0), 12 },
        { "Control+P", juce::KeyPress ('P', ctrl, 0), 18 },
        { "Control+G", juce::KeyPress ('G', ctrl, 0), 13 },
        { "Control+Shift+G", juce::KeyPress ('G', ctrl | shift, 0), 13 },
        { "Control+F", juce::KeyPress ('F', ctrl, 0), 15 },
        { "Control+Shift+F", juce::KeyPress ('F', ctrl | shift, 0), 16 },
        { "Control+Shift+D", juce::KeyPress ('D', ctrl | shift, 0), 0 },
        { "Control+F7", juce::KeyPress (juce::KeyPress::F7Key, ctrl, 0), 0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.keys);
        reset();
        // The return value tells whether the key was used, so it is true exactly for the rows with
        // a command.
        EXPECT_EQ (editor.keyPressed (row.key, &editor), row.command != 0);
        EXPECT_EQ (performed(), row.command);
    }
}

TEST_F (TreskLuaMethodEditorWindowTest, ControlTabMovesToTheNextTabAlsoFromACodeEditor)
{
    for (auto* name : { "a", "b", "c" })
        add (name);

    auto& editor = scriptEditor();
    for (auto* name : { "a", "b", "c" })
        editor.openMethod (name);

    // Each opened tab is selected, so c at index 2 is current. It is the last one, and the next
    // step therefore has to wrap round to 0.
    ASSERT_EQ (editor.getSelectedTabIndex(), 2);
    const juce::KeyPress controlTab (juce::KeyPress::tabKey, juce::ModifierKeys::ctrlModifier, 0);
    EXPECT_TRUE (editor.keyPressed (controlTab, &editor));
    EXPECT_EQ (editor.getSelectedTabIndex(), 0);

    // Typed into the focused code editor, the key reaches the script editor.
    editor.getMethodTabs().setCurrentTabIndex (2);
    auto& component = editor.getCurrentEditor()->getCodeComponent();
    // Kept to show later that the key did not also type a tab character into the text.
    const auto before = editor.getCurrentEditor()->getDocument().getAllContent();
    component.grabKeyboardFocus();
    ASSERT_TRUE (pumpUntil ([&component] { return component.hasKeyboardFocus (true); }));

    auto* peer = component.getPeer();
    ASSERT_NE (peer, nullptr);
    // Sent through the peer, the key goes to the focused code editor first, as when it is typed,
    // and has to pass from there up to the script editor.
    peer->handleKeyPress (controlTab);
    EXPECT_EQ (editor.getSelectedTabIndex(), 0);
    // Tab 2 is read by index, since the current editor is now that of tab 0.
    EXPECT_EQ (dynamic_cast<TreskLuaMethodCodeEditor*> (editor.getMethodTabs().getTabContentComponent (2))->getDocument().getAllContent(),
               before);
}

TEST_F (TreskLuaMethodEditorWindowTest, ControlFFocusesTheSearchFieldWithItsTextSelected)
{
    add ("a", "local needle = 1\n");
    auto& editor = scriptEditor();
    editor.openMethod ("a");
    // The search field is filled from this text when the strip opens.
    editor.getFindSettings().lastSearchText = "needle";

    auto& component = editor.getCurrentEditor()->getCodeComponent();
    component.grabKeyboardFocus();
    ASSERT_TRUE (pumpUntil ([&component] { return component.hasKeyboardFocus (true); }));

    mainEditor().lastCommandTime = 0;
    auto* peer = component.getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleKeyPress (juce::KeyPress ('F', juce::ModifierKeys::ctrlModifier, 0));

    auto* strip = component.getFindPanel();
    ASSERT_NE (strip, nullptr);
    ASSERT_TRUE (pumpUntil ([strip] { return strip->searchField.hasKeyboardFocus (false); }));
    // Runs the loop for another 50 ms, so that anything still queued after the focus change has
    // had its chance to alter the selection.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (strip->searchField.getText(), "needle");
    // All six letters of "needle" are selected, so typing replaces the old search text.
    EXPECT_EQ (strip->searchField.getHighlightedRegion(), juce::Range<int> (0, 6));

    // Escape typed into the field closes the strip.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    // Asks the component again instead of using strip, which may be deleted once the strip is
    // closed.
    EXPECT_TRUE (pumpUntil ([&component] { return component.getFindPanel() == nullptr; }));
    EXPECT_FALSE (editor.getFindSettings().panelShown);

    // Control+G: the go-to input takes the keys.
    mainEditor().lastCommandTime = 0;
    // The focus was in the field that is now closed, so it is put back into the code before the
    // next key is sent.
    component.grabKeyboardFocus();
    ASSERT_TRUE (pumpUntil ([&component] { return component.hasKeyboardFocus (true); }));
    peer->handleKeyPress (juce::KeyPress ('G', juce::ModifierKeys::ctrlModifier, 0));
    auto* goTo = component.getGoToPanel();
    ASSERT_NE (goTo, nullptr);
    ASSERT_TRUE (pumpUntil ([goTo] { return goTo->input.hasKeyboardFocus (false); }));
}

TEST_F (TreskLuaMethodEditorWindowTest, ShowingTheFindPageFocusesItsFindField)
{
    add ("a");
    auto& editor = scriptEditor();
    editor.openMethod ("a");

    auto* pane = dynamic_cast<TreskLuaMethodFind*> (editor.getEditArea().getLowerTabs().getTabContentComponent (1));
    ASSERT_NE (pane, nullptr);
    // The false sends no change notification, so setting the text starts nothing by itself.
    pane->findField.setText ("abc", false);
    // The page must be hidden at first, so that the focus is known to come from showing it.
    ASSERT_FALSE (pane->isVisible());

    editor.selectLowerTab (1);
    ASSERT_TRUE (pumpUntil ([pane] { return pane->findField.hasKeyboardFocus (false); }));
    EXPECT_EQ (pane->findField.getHighlightedRegion(), juce::Range<int> (0, 3));
}

TEST_F (TreskLuaMethodEditorWindowTest, CancelKeepsTheWindowThePanelAndTheProgram)
{
    add ("f", "function f() end");
    auto& editor = scriptEditor();
    editor.openMethod ("f");
    editor.getCurrentEditor()->getCodeComponent().insertTextAtCaret ("-- changed\n");

    auto* window = windows().getWindow (TreskPanelWindowManager::LuaMethodEditor);

    // One answer for one question. The same unsaved text is then met on four ways out: the
    // window's close button, the panel, the manager and the quit command.
    dialogs().answers = { TreskDialogs::cancel };
    window->closeButtonPressed();
    EXPECT_TRUE (windows().isCreated (TreskPanelWindowManager::LuaMethodEditor));

    dialogs().answers = { TreskDialogs::cancel };
    EXPECT_FALSE (panel->canClose (false));

    dialogs().answers = { TreskDialogs::cancel };
    EXPECT_FALSE (manager().canCloseWindow());

    dialogs().answers = { TreskDialogs::cancel };
    // Compared with the count before the call, so the check doesn't depend on what happened
    // earlier.
    const int quitsBefore = quits;
    invoke (0xfffffe);
    EXPECT_EQ (quits, quitsBefore);
    // Four attempts and four questions: each way asks once, and none asks again further down the
    // line.
    EXPECT_EQ (dialogs().count ("saveDiscardCancel"), 4);
    EXPECT_EQ (dialogs().records.back().title, "Save changes (Drums)");

    // Discarding lets the window go.
    dialogs().answers = { TreskDialogs::discard };
    // The window may be deleted by this call, so afterwards only the manager is asked and the
    // pointer is left alone.
    window->closeButtonPressed();
    EXPECT_FALSE (windows().isCreated (TreskPanelWindowManager::LuaMethodEditor));
}

TEST_F (TreskLuaMethodEditorWindowTest, CloseCommandClosesThenShows)
{
    scriptEditor();
    // The same command works both ways: it closes the window when it is shown and shows it when it
    // is not.
    invoke (1);
    // Either outcome counts as closed, a deleted window or a hidden one. isCreated() has to stand
    // first, because getWindow() would create the window again.
    EXPECT_FALSE (windows().isCreated (TreskPanelWindowManager::LuaMethodEditor)
                  && shows (windows().getWindow (TreskPanelWindowManager::LuaMethodEditor)));
    invoke (1);
    EXPECT_TRUE (shows (windows().getWindow (TreskPanelWindowManager::LuaMethodEditor)));
}

TEST_F (TreskLuaMethodEditorWindowTest, ReopenedWindowRestoresItsTabs)
{
    add ("a");
    add ("b");
    {
        // The reference lives only in this block, because closing the window destroys the editor
        // behind it.
        auto& editor = scriptEditor();
        editor.openMethod ("a");
        editor.openMethod ("b");
        editor.getMethodTabs().setCurrentTabIndex (0);
    }

    auto* window = windows().getWindow (TreskPanelWindowManager::LuaMethodEditor);
    window->closeButtonPressed();
    ASSERT_FALSE (windows().isCreated (TreskPanelWindowManager::LuaMethodEditor));

    // This is a new editor in a new window, so the names can only come from the state saved when
    // the first window closed.
    auto& reopened = scriptEditor();
    EXPECT_EQ (reopened.getMethodTabs().getTabNames(), juce::StringArray ({ "a", "b" }));
}

TEST_F (TreskLuaMethodEditorWindowTest, EditButtonOfAMethodRowOpensTheMethod)
{
    add ("first");
    add ("second");
    // Names the second method, so that an editor which merely opened the first one in the list
    // would fail.
    juce::Value value (juce::var ("second"));
    TreskLuaMethodProperty row (value, TreskIds::luaModulatorValueChange, panel);
    row.setSize (400, 30);
    row.refresh();

    // triggerClick() only posts the click, so nothing has happened yet when it returns and the
    // test has to wait for the window.
    row.getEditButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([this] { return windows().isCreated (TreskPanelWindowManager::LuaMethodEditor); }));

    // Safe to ask for only now that the window is known to exist. Called earlier, getWindow()
    // would create it and hide a button that does nothing.
    auto* window = windows().getWindow (TreskPanelWindowManager::LuaMethodEditor);
    ASSERT_TRUE (pumpUntil ([window] { return window->isVisible(); }));
    auto* editor = dynamic_cast<TreskLuaMethodEditor*> (window->getContent());
    ASSERT_NE (editor, nullptr);
    ASSERT_NE (editor->getCurrentEditor(), nullptr);
    EXPECT_EQ (editor->getCurrentEditor()->getMethod()->getName(), "second");
}

TEST_F (TreskLuaMethodEditorWindowTest, DoubleClickOnAnOutputLineReachesTheEditArea)
{
    add ("target", "local a = 1\nlocal needle = 2\n");
    auto& editor = scriptEditor();
    auto& area = editor.getEditArea();
    // The output page has to be in front, or the pane would not be showing and could not take the
    // clicks.
    area.showOutputTab();
    editor.clearOutput();
    // The positions count characters of the whole text from 0. "local a = 1" with its line break
    // takes 12 and "local " another 6, so "needle" starts at 18 and ends at 24.
    area.insertOutput ("Method: target\tline: 2\tstart: 18\tend: 24\n", juce::Colours::black);

    auto* window = windows().getWindow (TreskPanelWindowManager::LuaMethodEditor);
    ASSERT_NE (window, nullptr);
    auto& pane = area.getOutput();
    ASSERT_TRUE (pane.isShowing());
    // The clicks go to y 13 in the pane, so it has to be tall enough for that point to lie inside
    // it.
    ASSERT_GT (pane.getHeight(), 21);

    // Two clicks on the first row, through the window's peer as the system sends them.
    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);
    // The peer takes positions relative to its own component, so the point is converted from the
    // pane's coordinates.
    const auto at = peer->getComponent().getLocalPoint (&pane, juce::Point<int> (40, 13)).toFloat();
    const auto source = juce::MouseInputSource::InputSourceType::mouse;
    const juce::ModifierKeys none, left (juce::ModifierKeys::leftButtonModifier);
    const auto time = juce::Time::currentTimeMillis();
    // A move without a button comes first, so the mouse is already over the pane when it is
    // pressed.
    peer->handleMouseEvent (source, at, none, 0.0f, 0.0f, time);
    for (int click = 0; click < 2; ++click)
    {
        // The presses come at 10 and 50 ms and the releases at 30 and 70 ms. With 40 ms between
        // presses on the same spot they count as a double click.
        peer->handleMouseEvent (source, at, left, 0.0f, 0.0f, time + 10 + click * 40);
        peer->handleMouseEvent (source, at, none, 0.0f, 0.0f, time + 30 + click * 40);
    }

    // The tab is opened from the clicked line, so this waits up to 2 seconds for an editor before
    // the selected range is read.
    ASSERT_TRUE (pumpUntil ([&editor] { return editor.getCurrentEditor() != nullptr; }, 2000));
    EXPECT_EQ (editor.getCurrentEditor()->getCodeComponent().getHighlightedRegion(), juce::Range<int> (18, 24));
}
