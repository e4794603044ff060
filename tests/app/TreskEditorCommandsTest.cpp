/*
 * Checks the main editor's commands from the table and the key mappings through to their effects
 * on panels, files, settings and dialogs. A typical test adds a panel through the fixture and
 * sends an id with invoke(), which makes the editor if needed and moves the test clock on. It then
 * reads the panel tree, the undo manager, the saved file or the recorded dialogs. Command info
 * depends on the host, the instance mode and the active panel at the moment of asking, so tests
 * change these and ask again. Tests that press keys through the mappings move the clock
 * themselves, because a repeat that comes too soon is dropped.
 */
#include "TreskEditorCommandFixture.h"

#include "app/TreskManagerWindowManager.h"
#include "modulators/TreskModulator.h"
#include "widgets/TreskComponent.h"

#include <juce_gui_extra/juce_gui_extra.h>
#include "midi_devices/TreskMIDIDeviceManager.h"
#include "panel_editor/TreskComponentSelection.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "panel_editor/TreskPanelProperties.h"

namespace
{
    // JUCE maps this to the Command key on macOS and to Ctrl elsewhere, so the same expectations
    // hold on each platform.
    constexpr int ctrl = juce::ModifierKeys::commandModifier;
    constexpr int shift = juce::ModifierKeys::shiftModifier;
    constexpr int alt = juce::ModifierKeys::altModifier;

    // The text character is 0, which KeyPress treats as matching any character. Letter codes
    // compare without case, so key ('e', ctrl) equals key ('E', ctrl); the tests below rely on
    // this when they press small letters.
    juce::KeyPress key (int code, int mods) { return juce::KeyPress (code, juce::ModifierKeys (mods), 0); }
}

//==============================================================================
TEST_F (TreskEditorCommandTest, TheTableListsEveryCommandInRegistrationOrder)
{
    // The order is part of the expectation, because a key shared by two commands goes to the one
    // registered first. For example, 0x3007 stands before 3 and both have Ctrl+Shift+S, so that
    // key must reach 0x3007. Moving a row can therefore change what a key does.
    const juce::Array<juce::CommandID> expected {
        0x2000, 0x2001, 0x2002, 0x2003, 0x2005, 0x2006, 0x2007, 0x2008, 0x200a, 0x3020, 0x3001, 0x3002, 0x3003,
        0x3004, 0x3005, 0x3024, 0x3025, 0x3006, 0x3015, 0x3007, 0x3008, 0x300a, 0x300b, 0x3027, 0x300c, 0x200b,
        0x3011, 0x3017, 0x3018, 0x3013, 0x3028, 0x3016, 0x3019, 0x4001, 0x4002, 0x4003, 0x4004, 0x4005, 0x4006,
        0x4008, 0x4007, 0x4018, 0x3010, 0x10002, 0x10004, 0x10008, 0x6003, 0x6004, 0x10100, 0x10400, 0x10040,
        0x10010, 0x10020, 0x10080, 0x10200, 0x10800, 0x4009, 0x20, 0x21, 0x22, 0x24, 0xfffffe,
        2, 3, 4, 5, 6, 7, 1, 15, 16, 9, 8, 17, 18, 10, 11, 12, 13
    };

    juce::Array<juce::CommandID> listed;
    mainEditor().getAllCommands (listed);
    // Guards the expected list itself: an id added or dropped here by mistake shows up as a wrong
    // count, apart from the comparison with the editor.
    EXPECT_EQ (expected.size(), 79);
    EXPECT_EQ (listed, expected);

    // Every one of them is registered with the command manager and described.
    for (auto id : expected)
    {
        SCOPED_TRACE (juce::String::toHexString (id).toStdString());
        // The command manager gives null for an id that was never registered, so this catches a
        // command that the editor lists but that can't be invoked.
        ASSERT_NE (commands().getCommandForID (id), nullptr);
        EXPECT_TRUE (info (id).shortName.isNotEmpty());
        EXPECT_TRUE (info (id).description.isNotEmpty());
    }
}

TEST_F (TreskEditorCommandTest, RowsGiveNameCategoryAndKeys)
{
    struct Row
    {
        juce::CommandID id;
        const char* name;
        const char* category;
        // Compared in order, and an empty list means the command has no default key. Command 3 is
        // the row with two keys.
        std::vector<juce::KeyPress> keys;
    };

    const Row rows[] = {
        { 0x2000, "Save TRESK state", "Global", { key ('S', ctrl | alt) } },
        { 0x3001, "Zoom In", "Panel", { key ('+', ctrl) } },
        { 0x3007, "Save As", "Panel", { key ('S', ctrl | shift) } },
        { 3, "Save and Compile", "Lua Editor", { key ('S', ctrl | shift), key (juce::KeyPress::F7Key, 0) } },
        { 0x200b, "Refresh devices", "Panel", {} },
        { 15, "Search", "Lua Editor", { key ('F', ctrl) } },
        { 0xfffffe, "Quit", "Global", { key ('Q', ctrl) } },
        { 0x20, "Crash Tresk", "Global", {} },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto i = info (row.id);
        EXPECT_EQ (i.shortName, row.name);
        EXPECT_EQ (i.categoryName, row.category);
        // Must stop the test on a mismatch, since the loop below uses the same index for both
        // lists.
        ASSERT_EQ ((size_t) i.defaultKeypresses.size(), row.keys.size());
        for (size_t k = 0; k < row.keys.size(); ++k)
            EXPECT_EQ (i.defaultKeypresses[(int) k], row.keys[k]);
    }
}

TEST_F (TreskEditorCommandTest, TheUidCommandIsNamedAfterTheActivePanel)
{
    // The name is worked out when the info is asked for. Without a panel the brackets stay empty,
    // and the same id gives a new name once a panel with a UID is active.
    EXPECT_EQ (info (0x4007).shortName, "Re-generate UID []");

    addPanel().setProperty (TreskIds::panelUID, "abc");
    EXPECT_EQ (info (0x4007).shortName, "Re-generate UID [abc]");
}

//==============================================================================
TEST_F (TreskEditorCommandTest, ActiveStateFollowsModeHostAndPanel)
{
    struct Case
    {
        const char* name;
        bool standalone, restricted, withPanel;
        juce::CommandID id;
        bool active;
    };

    // Chosen so that each condition is seen on its own. Host input, 0x10002, follows the host
    // alone: inactive in the standalone even with a panel, active in a plug-in without one. The
    // thru channel, 0x10200, needs both a plug-in host and a panel. In the restricted mode Copy
    // and Save are inactive even with a panel, while Zoom In stays active.
    const Case cases[] = {
        { "restricted Copy", true, true, true, 0x3003, false },
        { "restricted Zoom In", true, true, true, 0x3001, true },
        { "restricted Save", true, true, true, 0x3006, false },
        { "standalone Quit", true, false, false, 0xfffffe, true },
        { "standalone host input", true, false, true, 0x10002, false },
        { "plug-in Quit", false, false, false, 0xfffffe, false },
        { "plug-in host input", false, false, false, 0x10002, true },
        { "standalone thru input to output", true, false, true, 0x10100, true },
        { "standalone thru channel", true, false, true, 0x10200, false },
        { "plug-in thru channel", false, false, true, 0x10200, true },
        { "plug-in thru channel without a panel", false, false, false, 0x10200, false },
        { "Refresh devices without a panel", true, false, false, 0x200b, true },
        { "About in the restricted mode", true, true, false, 0x2008, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Host and mode are set anew for each row, since a value left by the row before would
        // decide the result.
        host().standalone = c.standalone;
        manager().setInstanceMode (c.restricted ? TreskManager::InstanceSingleRestriced : TreskManager::InstanceMulti);
        if (c.withPanel)
            addPanel();

        EXPECT_EQ (isActive (info (c.id)), c.active);

        // Panels must not carry over, or a later row without a panel would find one active.
        // Removing index 0 until none is left avoids skipping panels as the list shrinks.
        while (manager().getNumPanels() > 0)
            manager().removePanel (manager().getPanel (0)->getEditor (false));
    }
}

TEST_F (TreskEditorCommandTest, TheRestrictedModeDropsMarkedKeysOnly)
{
    manager().setInstanceMode (TreskManager::InstanceSingleRestriced);
    addPanel();

    // In the normal mode these two have Ctrl+S and Ctrl+Alt+S. Here the lists are empty, while
    // zooming in and 0x2005 below keep their keys.
    EXPECT_TRUE (info (0x3006).defaultKeypresses.isEmpty());
    EXPECT_TRUE (info (0x2000).defaultKeypresses.isEmpty());
    EXPECT_EQ (info (0x3001).defaultKeypresses, juce::Array<juce::KeyPress> { key ('+', ctrl) });
    EXPECT_EQ (info (0x2005).defaultKeypresses, juce::Array<juce::KeyPress> { key ('M', ctrl) });
}

TEST_F (TreskEditorCommandTest, WithoutAPanelNoPanelCommandIsActiveOrTicked)
{
    // A panel with every ticked option on, then closed.
    auto& panel = addPanel();
    // The options are switched on before the panel is closed, so a tick seen afterwards could only
    // come from state kept from a panel that is gone.
    for (auto id : { TreskIds::panelPropertyDisplayIDs, TreskIds::panelMidiSnapshotAfterLoad,
                     TreskIds::panelMidiSnapshotAfterProgramChange, TreskIds::panelMidiThruD2D })
        panel.setProperty (id, true);
    panel.getEditor (true)->setProperty (TreskIds::uiPanelLock, true);
    // Shows that ticks were really on; without this the checks below could pass on a panel that
    // never had any.
    ASSERT_TRUE (isTicked (info (0x3020)));
    // The panel reference must not be used after this call, since the panel has left the manager.
    manager().removePanel (panel.getEditor (false));
    ASSERT_EQ (manager().getActivePanel(), nullptr);

    for (auto standalone : { true, false })
    {
        host().standalone = standalone;
        juce::Array<juce::CommandID> all;
        mainEditor().getAllCommands (all);

        for (auto id : all)
        {
            SCOPED_TRACE (juce::String::toHexString (id).toStdString() + (standalone ? " standalone" : " plug-in"));
            const auto i = info (id);
            // Two kinds of "Panel" command are left out because they can be active without a
            // panel: Refresh devices, 0x200b, and the host options from 0x10002 to 0x10008, which
            // a plug-in host turns on. The check for ticks below has no such exception and covers
            // the whole table.
            const bool panelCommand = (i.categoryName == "Panel" && id != 0x200b && (id < 0x10002 || id > 0x10008))
                                      || i.categoryName == "Lua Editor";
            if (panelCommand)
                EXPECT_FALSE (isActive (i));
            EXPECT_FALSE (isTicked (i));
        }
    }
}

TEST_F (TreskEditorCommandTest, TicksFollowThePanelAndItsEditor)
{
    host().standalone = false;   // the host options are shown as a plug-in
    auto& panel = addPanel();
    auto& panelEditor = *panel.getEditor (true);

    struct Tick
    {
        juce::CommandID id;
        std::function<void (bool)> set;
    };

    // The identifier is captured by value, because the returned function outlives this call. The
    // panel is captured by reference and lives as long as the test.
    auto panelFlag = [&panel] (const juce::Identifier& id) { return [&panel, id] (bool on) { panel.setProperty (id, on); }; };
    auto editorFlag = [&panelEditor] (const juce::Identifier& id)
    {
        return [&panelEditor, id] (bool on) { panelEditor.setProperty (id, on); };
    };

    const Tick ticks[] = {
        { 0x300b, editorFlag (TreskIds::uiPanelLock) },
        { 0x3027, editorFlag (TreskIds::uiPanelDisableCombosOnEdit) },
        { 0x3020, panelFlag (TreskIds::panelPropertyDisplayIDs) },
        { 0x6003, panelFlag (TreskIds::panelMidiSnapshotAfterLoad) },
        { 0x6004, panelFlag (TreskIds::panelMidiSnapshotAfterProgramChange) },
        { 0x10002, panelFlag (TreskIds::panelMidiInputFromHost) },
        { 0x10008, panelFlag (TreskIds::panelMidiOutputToHost) },
        { 0x10100, panelFlag (TreskIds::panelMidiThruD2D) },
        { 0x10800, panelFlag (TreskIds::panelMidiThruD2HChannelize) },
    };

    for (auto& t : ticks)
    {
        SCOPED_TRACE (juce::String::toHexString (t.id).toStdString());
        // Starting from off makes the result independent of the option's default value, and shows
        // that the tick follows the property both ways.
        t.set (false);
        EXPECT_FALSE (isTicked (info (t.id)));
        t.set (true);
        EXPECT_TRUE (isTicked (info (t.id)));
    }

    // The lock shows no tick in the restricted mode.
    manager().setInstanceMode (TreskManager::InstanceSingleRestriced);
    // The loop left the lock property on, so it is the mode alone that hides the tick.
    EXPECT_FALSE (isTicked (info (0x300b)));
}

//==============================================================================
TEST_F (TreskEditorCommandTest, DefaultKeysReachTheirCommandsThroughTheKeyMappings)
{
    const auto file = home.getChildFile ("Drums.panel");
    auto& panel = addPanel ("Drums", file);
    mainEditor();
    auto& mappings = *commands().getKeyMappings();

    // Shared keys go to the command registered first.
    EXPECT_EQ (mappings.findCommandForKeyPress (key ('L', ctrl)), 0x2006);
    // Command 3 also has Ctrl+Shift+S and 15 also has Ctrl+F, but 0x3007 and 0x4018 come earlier
    // in the table and win. F7 isn't shared, so it still reaches 3.
    EXPECT_EQ (mappings.findCommandForKeyPress (key ('S', ctrl)), 0x3006);
    EXPECT_EQ (mappings.findCommandForKeyPress (key ('S', ctrl | shift)), 0x3007);
    EXPECT_EQ (mappings.findCommandForKeyPress (key ('F', ctrl)), 0x4018);
    EXPECT_EQ (mappings.findCommandForKeyPress (key (juce::KeyPress::F7Key, 0)), 3);

    // Control+E toggles the edit mode.
    auto& editorTree = panel.getEditor (false)->getObjectTree();
    const bool editMode = (bool) editorTree.getProperty (TreskIds::uiPanelEditMode);
    // keyPressed() doesn't go through invoke(), so the clock has to be moved by hand to keep this
    // press clear of the spacing rule.
    now += 100;
    EXPECT_TRUE (mappings.keyPressed (key ('e', ctrl), editor.get()));
    EXPECT_EQ ((bool) editorTree.getProperty (TreskIds::uiPanelEditMode), ! editMode);

    // Control+S saves the panel into its file.
    panel.setProperty (TreskIds::panelAuthorName, "someone", true);
    // The star marks unsaved changes. It has to be there before the key is pressed, or its absence
    // afterwards would prove nothing about saving.
    ASSERT_TRUE (panel.getPanelWindowTitle().endsWith ("*"));
    now += 100;
    EXPECT_TRUE (mappings.keyPressed (key ('s', ctrl), editor.get()));
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_TRUE (file.loadFileAsString().contains ("someone"));
    EXPECT_FALSE (panel.getPanelWindowTitle().endsWith ("*"));
}

//==============================================================================
TEST_F (TreskEditorCommandTest, NewPanelAddsAnEmptyPanel)
{
    invoke (0x2002);
    ASSERT_EQ (manager().getNumPanels(), 1);
    EXPECT_EQ (manager().getPanel (0)->getProperty (TreskIds::name).toString(), "Tresk Panel");
    EXPECT_EQ (manager().getActivePanel(), manager().getPanel (0));
}

TEST_F (TreskEditorCommandTest, ZoomStepsAreSpacedAndBounded)
{
    auto& panel = addPanel();
    auto& tree = panel.getEditor (false)->getObjectTree();

    struct Case
    {
        const char* name;
        double start;
        juce::CommandID id;
        juce::int64 spacing;
        double expected;
    };

    // The second press counts from 20 ms on: at 5 or 19 ms it is dropped and one step of 0.1
    // remains, at 20 or 25 ms both act. A step past a limit is refused, not trimmed: from 9.95 it
    // would give 10.05, so the zoom stays 9.95, and from 0.1 it would give 0, so it stays 0.1.
    const Case cases[] = {
        { "in twice 5 ms apart", 1.0, 0x3001, 5, 1.1 },
        { "in twice 25 ms apart", 1.0, 0x3001, 25, 1.2 },
        { "in twice 20 ms apart", 1.0, 0x3001, 20, 1.2 },
        { "out twice 19 ms apart", 1.0, 0x3002, 19, 0.9 },
        { "in past the top", 9.95, 0x3001, 100, 9.95 },
        { "out past the bottom", 0.1, 0x3002, 100, 0.1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Written without an undo manager, so the check at the end for an empty undo history
        // speaks of the zoom commands alone.
        tree.setProperty (TreskIds::uiPanelZoom, c.start, nullptr);
        // Comes 100 ms after the last press of the row before, so it is never taken for a repeat;
        // just the next press tests the spacing.
        invoke (c.id);
        invoke (c.id, c.spacing);
        // Adding 0.1 isn't exact in a double, hence the tolerance.
        EXPECT_NEAR ((double) tree.getProperty (TreskIds::uiPanelZoom), c.expected, 1e-9);
    }

    EXPECT_FALSE (panel.getUndoManager()->canUndo());
}

TEST_F (TreskEditorCommandTest, EditorTogglesLeaveNoUndoStep)
{
    auto& panel = addPanel();
    auto& tree = panel.getEditor (false)->getObjectTree();
    const int counter = panel.getChangeCounter();

    // These properties belong to the panel editor's tree. Each command is sent twice, 100 ms
    // apart, so that the second press isn't dropped and brings the old value back.
    for (auto [id, property] : { std::pair<juce::CommandID, juce::Identifier> { 0x300a, TreskIds::uiPanelEditMode },
                                 { 0x300b, TreskIds::uiPanelLock },
                                 { 0x3027, TreskIds::uiPanelDisableCombosOnEdit } })
    {
        SCOPED_TRACE (property.toString());
        const bool before = (bool) tree.getProperty (property);
        invoke (id);
        EXPECT_EQ ((bool) tree.getProperty (property), ! before);
        invoke (id);
        EXPECT_EQ ((bool) tree.getProperty (property), before);
    }

    EXPECT_FALSE (panel.getUndoManager()->canUndo());
    // An unchanged counter means that switching the view doesn't count as a change to the panel.
    EXPECT_EQ (panel.getChangeCounter(), counter);
}

TEST_F (TreskEditorCommandTest, PanelTogglesAreOneUndoStepEach)
{
    struct Case
    {
        juce::CommandID id;
        juce::Identifier property;
        bool standalone;
    };

    // The last column picks a host in which the command is active. 0x10002, for one, is inactive
    // in the standalone, so invoking it there would change nothing.
    const Case cases[] = {
        { 0x3020, TreskIds::panelPropertyDisplayIDs, true },
        { 0x6003, TreskIds::panelMidiSnapshotAfterLoad, true },
        { 0x6004, TreskIds::panelMidiSnapshotAfterProgramChange, true },
        { 0x10002, TreskIds::panelMidiInputFromHost, false },
        { 0x10008, TreskIds::panelMidiOutputToHost, false },
        { 0x10100, TreskIds::panelMidiThruD2D, true },
        { 0x10020, TreskIds::panelMidiThruH2HChannelize, false },
    };

    auto& panel = addPanel();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.property.toString());
        host().standalone = c.standalone;
        // Emptied for each row so that the single description expected below can only be this
        // command's step.
        panel.getUndoManager()->clearUndoHistory();
        const bool before = (bool) panel.getProperty (c.property);
        const int counter = panel.getChangeCounter();

        invoke (c.id);
        EXPECT_EQ ((bool) panel.getProperty (c.property), ! before);
        // One toggle moves the counter by exactly one, in contrast to the editor toggles above,
        // which leave it alone.
        EXPECT_EQ (panel.getChangeCounter(), counter + 1);
        EXPECT_EQ (panel.getUndoManager()->getUndoDescriptions().size(), 1);

        ASSERT_TRUE (panel.getUndoManager()->undo());
        EXPECT_EQ ((bool) panel.getProperty (c.property), before);
    }
}

TEST_F (TreskEditorCommandTest, CutRemovesTheSelectedWidget)
{
    auto& panel = addPanel();
    auto* canvas = panel.getCanvas();
    ASSERT_NE (canvas, nullptr);

    auto* kept = canvas->addNewComponent (TreskIds::uiSlider, { 10, 10 }, nullptr);
    auto* cut = canvas->addNewComponent (TreskIds::uiSlider, { 100, 10 }, nullptr);
    ASSERT_NE (kept, nullptr);
    ASSERT_NE (cut, nullptr);
    // Read before the command runs, because the widget may no longer exist afterwards. The name is
    // then used to show that the right one of the two was removed.
    const auto cutName = cut->getOwner().getProperty (TreskIds::name).toString();
    panel.getEditor (false)->getSelection().selectOnly (cut);

    invoke (0x3004);
    EXPECT_EQ (panel.getNumModulators(), 1);
    EXPECT_EQ (panel.getModulatorByName (cutName), nullptr);
}

TEST_F (TreskEditorCommandTest, SaveWritesTheFileAndClearsTheMark)
{
    const auto file = home.getChildFile ("Drums.panel");
    auto& panel = addPanel ("Drums", file);
    panel.setProperty (TreskIds::panelAuthorName, "someone", true);
    ASSERT_TRUE (panel.getPanelWindowTitle().endsWith ("*"));

    invoke (0x3006);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_FALSE (panel.getPanelWindowTitle().endsWith ("*"));
    // Reads the panel back from disk, so the test covers what was written and not just the title.
    EXPECT_EQ (TreskPanel::openPanel (file).getProperty (TreskIds::panelAuthorName).toString(), "someone");
}

TEST_F (TreskEditorCommandTest, KeysInQuickSuccessionActInOrder)
{
    // Copy, paste and save pressed within a few milliseconds, as a user's
    // fast fingers or a key player send them: the save writes the paste.
    const auto file = home.getChildFile ("Sliders.panel");
    auto& panel = addPanel ("Sliders", file);
    auto* canvas = panel.getCanvas();
    ASSERT_NE (canvas, nullptr);
    auto* first = canvas->addNewComponent (TreskIds::uiSlider, { 10, 10 }, nullptr);
    ASSERT_NE (canvas->addNewComponent (TreskIds::uiSlider, { 10, 60 }, nullptr), nullptr);
    ASSERT_NE (first, nullptr);
    // Puts two sliders in the file first. Three can then be found there only if the save ran after
    // the paste.
    ASSERT_TRUE (panel.savePanel().isEmpty());
    panel.getEditor (false)->getSelection().selectOnly (first);

    mainEditor();
    auto& mappings = *commands().getKeyMappings();
    // Separates the first key from whatever came before; the keys after it follow at 3 ms.
    now += 100;

    for (auto letter : { 'c', 'v', 's' })
    {
        SCOPED_TRACE (juce::String::charToString ((juce::juce_wchar) letter));
        // 3 ms is below the 20 ms spacing, yet each key must act, because the spacing holds back a
        // repeat of the same command and not a different one.
        EXPECT_TRUE (mappings.keyPressed (key (letter, ctrl), editor.get()));
        now += 3;
    }

    // Two sliders made above and one pasted copy.
    EXPECT_EQ (panel.getNumModulators(), 3);
    int saved = 0;
    for (const auto& child : TreskPanel::openPanel (file))
        saved += child.hasType (TreskIds::modulator) ? 1 : 0;
    EXPECT_EQ (saved, 3);
    EXPECT_FALSE (panel.getPanelWindowTitle().endsWith ("*"));

    // One key that arrives twice within the spacing still acts once.
    now += 100;
    EXPECT_TRUE (mappings.keyPressed (key ('v', ctrl), editor.get()));
    now += 3;
    // The repeat is still reported as handled, although it pastes nothing.
    EXPECT_TRUE (mappings.keyPressed (key ('v', ctrl), editor.get()));
    // Three sliders before and one more from the first press; a second paste would make five.
    EXPECT_EQ (panel.getNumModulators(), 4);
}

TEST_F (TreskEditorCommandTest, CloseAsksAboutUnsavedChanges)
{
    auto& panel = addPanel();
    panel.setProperty (TreskIds::panelAuthorName, "someone", true);

    // Cancel must keep the panel open with its change still unsaved, which is why the second close
    // below asks again.
    dialogs().answers = { TreskDialogs::cancel };
    invoke (0x3015);
    ASSERT_EQ (dialogs().count ("saveDiscardCancel"), 1);
    EXPECT_EQ (dialogs().records.back().title, "Save panel (Drums)");
    EXPECT_EQ (manager().getNumPanels(), 1);

    dialogs().answers = { TreskDialogs::discard };
    invoke (0x3015);
    // The count runs over the whole test, so 2 means one question for each close.
    EXPECT_EQ (dialogs().count ("saveDiscardCancel"), 2);
    EXPECT_EQ (manager().getNumPanels(), 0);
}

TEST_F (TreskEditorCommandTest, RefreshPropertyListsUsesTheExistingSidebarOnly)
{
    auto& panel = addPanel();
    auto* sidebar = panel.getEditor (false)->findPanelProperties();
    ASSERT_NE (sidebar, nullptr);
    const int refreshes = sidebar->getNumRefreshes();

    invoke (0x3019);
    EXPECT_EQ (sidebar->getNumRefreshes(), refreshes + 1);

    // Counts the editor trees inside the panel. More than one would mean that the refresh had made
    // another editor instead of using the one that exists.
    int editorTrees = 0;
    for (auto child : panel.getObjectTree())
        editorTrees += child.hasType (TreskIds::uiPanelEditor) ? 1 : 0;
    EXPECT_EQ (editorTrees, 1);
}

TEST_F (TreskEditorCommandTest, RefreshDevicesReadsThePortsAgain)
{
    // Casting to a reference throws if the manager runs on another backend, so the test can't go
    // on with real ports.
    auto& backend = dynamic_cast<LoopbackMidiPortBackend&> (manager().getMidiDeviceManager().getBackend());
    mainEditor();
    // The ports appear after the editor is made, and the device list stays empty until the command
    // reads them again.
    backend.setOutputPorts ({ { "Loop A" }, { "Loop B" } });
    EXPECT_TRUE (manager().getMidiDeviceManager().getManagedDevices (0).isEmpty());

    invoke (0x200b);
    EXPECT_EQ (manager().getMidiDeviceManager().getManagedDevices (0), juce::StringArray ({ "Loop A", "Loop B" }));
}

TEST_F (TreskEditorCommandTest, CommandsWithoutEffectChangeNothing)
{
    auto& panel = addPanel();
    // The editor is made before the two snapshots, so anything it writes to the trees while
    // starting isn't taken for an effect of a command.
    mainEditor();
    const auto managerBefore = manager().getManagerTree().toXmlString();
    const auto panelBefore = panel.getObjectTree().toXmlString();

    for (auto id : { 0x21, 0x24, 0x4009, 0x3028 })
    {
        SCOPED_TRACE (id);
        // True means that the command is active and handled; it just has no effect on the trees.
        EXPECT_TRUE (invoke (id));
        // Compared inside EXPECT_TRUE so that a failure doesn't print two whole XML documents.
        EXPECT_TRUE (manager().getManagerTree().toXmlString() == managerBefore);
        EXPECT_TRUE (panel.getObjectTree().toXmlString() == panelBefore);
    }

    EXPECT_TRUE (dialogs().records.empty());
}

TEST_F (TreskEditorCommandTest, RegisteringFileTypesReportsTheOutcome)
{
    // The value is copied into a String before setenv, which may invalidate the pointer. Later the
    // pointer serves only to tell whether the variable was set.
    const auto* saved = std::getenv ("XDG_DATA_HOME");
    const juce::String previous = saved != nullptr ? saved : "";
    const auto dataHome = home.getChildFile ("data");
    // Sends the registration into the test's home folder, so the desktop entries of the user
    // running the tests aren't touched.
    setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);

    struct Row { const char* what; bool blocked; const char* title; const char* message; };
    const Row rows[] = {
        { "fresh data folder", false, "Register file handler", "Registration successful" },
        { "its mime folder is a file", true, "WARNING", "Registration failed" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // Without this the second row would find the desktop file that the first row wrote.
        dataHome.deleteRecursively();
        if (row.blocked)
        {
            // A plain file named "mime" stands where a folder is needed, which makes the
            // registration fail.
            dataHome.createDirectory();
            dataHome.getChildFile ("mime").replaceWithText ("a file");
        }

        dialogs().records.clear();
        invoke (0x22);
        ASSERT_EQ (dialogs().records.size(), 1u);
        EXPECT_EQ (dialogs().records[0].title, row.title);
        EXPECT_EQ (dialogs().records[0].message, row.message);
        // The stored result is empty on success and holds text on failure, the reverse of what a
        // truth value would suggest.
        EXPECT_EQ (mainEditor().lastFileHandlerResult.isEmpty(), ! row.blocked);
        EXPECT_EQ (dataHome.getChildFile ("applications/treskx.desktop").existsAsFile(), ! row.blocked);
    }

    // An unset variable is removed again and not set to an empty string, since the two aren't the
    // same state.
    if (saved != nullptr)
        setenv ("XDG_DATA_HOME", previous.toRawUTF8(), 1);
    else
        unsetenv ("XDG_DATA_HOME");
}

TEST_F (TreskEditorCommandTest, PreferencesAndAboutAreModalDialogsCentredOnTheEditor)
{
    invoke (0x2003);
    invoke (0x2008);

    // Closing the settings asks about the restart (answered Cancel here).
    ASSERT_EQ (dialogs().records.size(), 3u);
    EXPECT_EQ (dialogs().records[0].kind, "component");
    EXPECT_EQ (dialogs().records[0].title, "TreskX/Settings");
    EXPECT_TRUE (dialogs().records[0].resizable);
    EXPECT_EQ (dialogs().records[0].centreAround, editor.get());
    // This lies between the two dialogs because the question comes up when the settings close,
    // before About is invoked.
    EXPECT_EQ (dialogs().records[1].kind, "okCancelAsync");
    EXPECT_EQ (dialogs().records[2].kind, "component");
    EXPECT_EQ (dialogs().records[2].title, "TreskX/About");
    EXPECT_FALSE (dialogs().records[2].resizable);
    EXPECT_EQ (dialogs().records[2].centreAround, editor.get());
}

TEST_F (TreskEditorCommandTest, InactiveCommandsDoNothing)
{
    // Panel commands without a panel, and Quit inside a plug-in host.
    host().standalone = false;
    // invoke() gives false when the command is inactive and so never performed. With no panel
    // added, Save has nothing to work on.
    EXPECT_FALSE (invoke (0x3006));
    EXPECT_FALSE (invoke (0xfffffe));
    EXPECT_EQ (quits, 0);

    host().standalone = true;
    EXPECT_TRUE (invoke (0xfffffe));
    // The fixture replaces the quit request with a counter, so Quit can be performed here without
    // ending the test run.
    EXPECT_EQ (quits, 1);
}

//==============================================================================
TEST_F (TreskEditorCommandTest, UndoAndRedoMoveTheCounterOnce)
{
    auto& panel = addPanel();
    panel.setProperty (TreskIds::panelAuthorName, "one", true);
    // Splits the two edits into separate undo steps; in one transaction the first undo would take
    // back both.
    panel.getUndoManager()->beginNewTransaction();
    panel.setProperty (TreskIds::panelAuthorName, "two", true);
    const int counter = panel.getChangeCounter();
    ASSERT_TRUE (panel.getPanelWindowTitle().endsWith ("*"));

    invoke (0x3024);
    // An undo writes the property again, but that must not count as a new change: the counter goes
    // down by one in all. The title keeps its star, since "one" is unsaved too.
    EXPECT_EQ (panel.getChangeCounter(), counter - 1);
    EXPECT_EQ (panel.getProperty (TreskIds::panelAuthorName).toString(), "one");
    EXPECT_TRUE (panel.getPanelWindowTitle().endsWith ("*"));

    invoke (0x3024);
    // Both edits are taken back, so the counter is where it was before them and the star goes.
    EXPECT_EQ (panel.getChangeCounter(), counter - 2);
    EXPECT_FALSE (panel.getPanelWindowTitle().endsWith ("*"));

    // Nothing left to undo: nothing changes.
    invoke (0x3024);
    // An undo that finds nothing must leave the counter alone; lowering it to counter - 3 would
    // throw off the mark after the redo below.
    EXPECT_EQ (panel.getChangeCounter(), counter - 2);
    EXPECT_FALSE (panel.getPanelWindowTitle().endsWith ("*"));

    invoke (0x3025);
    EXPECT_EQ (panel.getChangeCounter(), counter - 1);
    EXPECT_EQ (panel.getProperty (TreskIds::panelAuthorName).toString(), "one");
    EXPECT_TRUE (panel.getPanelWindowTitle().endsWith ("*"));
}

//==============================================================================
TEST_F (TreskEditorCommandTest, KeyboardMappingChangesAreKeptForTheNextEditor)
{
    const auto added = key ('M', ctrl | shift);
    // 0 means that no command has this key, so finding it later can only come from the change made
    // in the dialog.
    ASSERT_EQ (commands().getKeyMappings()->findCommandForKeyPress (added), 0);

    bool seenWhileOpen = false;
    // Runs while the dialog is open, and adding the key here plays the part of a user editing the
    // mapping.
    dialogs().onModal = [&] (const TreskScriptedDialogs::Record& r)
    {
        EXPECT_EQ (r.title, "Keyboard mapping");
        EXPECT_TRUE (r.resizable);
        EXPECT_EQ (r.centreAround, editor.get());
        EXPECT_NE (dynamic_cast<juce::KeyMappingEditorComponent*> (r.component), nullptr);
        commands().getKeyMappings()->addKeyPress (0x2005, added);
        seenWhileOpen = true;
    };

    invoke (0x200a);
    // Shows that the callback ran; otherwise the expectations inside it would have been skipped
    // without a failure.
    ASSERT_TRUE (seenWhileOpen);

    const auto stored = settings().getProperty (TreskIds::treskKeyboardMapping).toString();
    ASSERT_TRUE (stored.startsWith ("<?xml"));
    EXPECT_TRUE (stored.contains ("UTF-8"));
    auto xml = juce::parseXML (stored);
    ASSERT_NE (xml, nullptr);

    // Back to the defaults; a new editor takes the stored keys again.
    editor.reset();
    // The command manager outlives the editor and would still hold the added key, so it is cleared
    // to prove that the new editor loads it from the settings.
    commands().getKeyMappings()->resetToDefaultMappings();
    ASSERT_EQ (commands().getKeyMappings()->findCommandForKeyPress (added), 0);

    mainEditor();
    EXPECT_EQ (commands().getKeyMappings()->findCommandForKeyPress (added), 0x2005);
    // The stored mapping adds to the default key and doesn't replace it.
    EXPECT_EQ (commands().getKeyMappings()->findCommandForKeyPress (key ('M', ctrl)), 0x2005);
}

//==============================================================================
TEST_F (TreskEditorCommandTest, ScriptEditorCommandsNeedAPanel)
{
    // Without a panel nothing is made and nothing happens.
    for (auto id : { 1, 2, 3, 8, 17, 18 })
        EXPECT_FALSE (invoke (id));
    EXPECT_TRUE (dialogs().records.empty());
}

TEST_F (TreskEditorCommandTest, FileCommandsReachTheirDialogsAndFiles)
{
    auto& panel = addPanel();

    // Each answered by a file in the home folder.
    struct Case
    {
        juce::CommandID id;
        const char* kind;
        const char* fileName;
    };

    // The order matters: the last row opens the file that the first one wrote.
    const Case cases[] = {
        { 0x3007, "save", "AsXml.panel" },
        { 0x4002, "save", "Compressed.panelz" },
        { 0x4003, "save", "Binary.bpanel" },
        { 0x2001, "open", "AsXml.panel" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        const auto file = home.getChildFile (c.fileName);
        dialogs().files = { file };
        // Three rows share the kind "save", so each row checks for one dialog more than before and
        // not for a fixed number.
        const int before = dialogs().count (c.kind);

        invoke (c.id);
        EXPECT_EQ (dialogs().count (c.kind), before + 1);
        EXPECT_TRUE (file.existsAsFile());

        // Save As moves the panel to its file.
        if (c.id == 0x3007)
            EXPECT_EQ (panel.getProperty (TreskIds::panelFilePath).toString(), file.getFullPathName());
    }

    // The opened copy is a second panel.
    EXPECT_EQ (manager().getNumPanels(), 2);
}

TEST_F (TreskEditorCommandTest, SaveStateAsksTheWindowToSave)
{
    struct Listener : juce::ActionListener
    {
        void actionListenerCallback (const juce::String& message) override { messages.add (message); }
        juce::StringArray messages;
    } listener;

    manager().addActionListener (&listener);
    invoke (0x2000);
    // JUCE delivers action messages later, through the message loop, so the loop has to run; 2000
    // ms limits the wait if none comes.
    pumpUntil ([&] { return ! listener.messages.isEmpty(); }, 2000);
    // The broadcaster keeps a plain pointer, so the listener has to be taken off before it goes
    // out of scope.
    manager().removeActionListener (&listener);

    EXPECT_EQ (listener.messages, juce::StringArray ("save"));
}
