/*
 * Checks the script editor without a window on screen: its menus, tabs, saving, closing, saved
 * state, output pane, method tree and repainting. The tests call the editor directly and read the
 * result back from tab titles, pane text, the panel's dirty flag and the recorded dialogs. Answers
 * are put into dialogs().answers before the step that asks, one for each question expected, and
 * dialogs().records then tells what was asked. A "*" after a tab's title stands for unsaved text,
 * and several tests rely on it.
 */
#include "TreskLuaMethodEditorFixture.h"

#include "modulators/TreskModulator.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "widgets/TreskComponent.h"

#include <regex>

TEST_F (TreskLuaMethodEditorTest, ShapeAndMenus)
{
    EXPECT_EQ (scriptEditor->getContentName(), "LUA Editor");
    EXPECT_EQ (scriptEditor->getType(), 1);
    EXPECT_EQ (scriptEditor->getWidth(), 900);
    EXPECT_EQ (scriptEditor->getHeight(), 600);
    EXPECT_EQ (scriptEditor->getMethodTree().getName(), "LUA METHOD TREE");

    const auto image = scriptEditor->createComponentSnapshot ({ 0, 0, 900, 600 }, false, 1.0f);
    // The point lies 4 pixels past the tree's right edge at half the height of 600, so the colour
    // is that of the strip beside the tree and not of the tree.
    EXPECT_EQ (image.getPixelAt (scriptEditor->getMethodTree().getRight() + 4, 300), juce::Colour (0xffdadada));

    auto& lower = scriptEditor->getEditArea().getLowerTabs();
    EXPECT_EQ (lower.getTabNames(), juce::StringArray ({ "Output", "Find and replace", "Debugger output", "Console" }));
    EXPECT_EQ (lower.getCurrentTabIndex(), 0);
    // The background is checked for the selected tab too, so selection must not change it.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (lower.getTabBackgroundColour (i), juce::Colour (0xffd3d3d3));

    EXPECT_EQ (scriptEditor->getMenuBarNames(), juce::StringArray ({ "File", "Edit" }));

    mainEditor();   // registers the commands
    // Flattens a menu into one text, with id and name for an item and "-" for a separator. One
    // comparison then covers order, ids and grouping.
    auto itemsOf = [this] (int index)
    {
        juce::StringArray items;
        const auto menu = scriptEditor->getMenuForIndex (index, {});
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();
            items.add (item.isSeparator ? juce::String ("-") : juce::String (item.itemID) + " " + item.text);
        }
        return items.joinIntoString ("|");
    };

    // The numbers are the command ids, the same ones that the key test of the window fixture
    // expects. Renumbering a command breaks both.
    EXPECT_EQ (itemsOf (0), "2 Save|3 Save and Compile|4 Save and Compile All|-|5 Close Current Tab|6 Close All Tabs|-|"
                            "7 Export Methods to Files|-|1 Close Lua Editor");
    EXPECT_EQ (itemsOf (1), "15 Search|16 Find and Replace|9 Show Debugger|8 Show Console|17 Clear Output|-|"
                            "10 Toggle single line comment|11 Toggle Multi-Line Comment|12 Duplicate Line|13 Go to Line|-|"
                            "18 Preferences");
}

TEST_F (TreskLuaMethodEditorTest, MethodsOpenInOneTabEach)
{
    open ("a", "a = 1");
    open ("b", "b = 1");
    // Method "a" is already open, so this selects its tab instead of adding one: the count stays 2
    // and the index goes from 1 back to 0.
    EXPECT_NE (scriptEditor->openMethod ("a"), nullptr);
    EXPECT_EQ (tabs().getNumTabs(), 2);
    EXPECT_EQ (tabs().getCurrentTabIndex(), 0);
    // An unknown name gives null and leaves the tabs alone.
    EXPECT_EQ (scriptEditor->openMethod ("nothing"), nullptr);
    EXPECT_EQ (tabs().getNumTabs(), 2);

    // A renamed method's tab takes the new name.
    methods().getMethod ("b")->getMethodTree().setProperty (TreskIds::luaMethodName, "renamed", nullptr);
    // Polled while messages are pumped, so a title that follows the property only later still
    // passes.
    EXPECT_TRUE (pumpUntil ([this] { return title (1) == "renamed"; }));
}

TEST_F (TreskLuaMethodEditorTest, ClosingTabsMovesTheSelectionAndAsksAboutChanges)
{
    for (auto* name : { "m1", "m2", "m3", "m4", "m5" })
        open (name, juce::String (name) + " = 1");

    // Index 2 is m3. Closing the selected tab selects its left neighbour, so the index becomes 1,
    // which is m2.
    tabs().setCurrentTabIndex (2);
    EXPECT_TRUE (scriptEditor->closeTab (2));
    EXPECT_EQ (tabs().getCurrentTabIndex(), 1);
    EXPECT_EQ (scriptEditor->getCurrentEditor()->getMethod()->getName(), "m2");

    // With m3 gone the tabs are m1, m2, m4, m5, so m5 is at index 3.
    tabs().setCurrentTabIndex (3);   // m5
    // Closing a tab left of the selected one must keep the same method selected although its index
    // drops from 3 to 2. That is why the name is compared and not the index.
    EXPECT_TRUE (scriptEditor->closeTab (0));
    EXPECT_EQ (scriptEditor->getCurrentEditor()->getMethod()->getName(), "m5");
    EXPECT_EQ (tabs().getNumTabs(), 3);

    // A modified tab asks; "No" keeps it.
    scriptEditor->getCurrentEditor()->getCodeComponent().insertTextAtCaret ("x");
    // The answer is the button's value: 0 stands for "No" and 1 for "Yes".
    dialogs().answers = { 0 };
    EXPECT_FALSE (scriptEditor->closeTab (tabs().getCurrentTabIndex()));
    EXPECT_EQ (tabs().getNumTabs(), 3);
    // Exactly one record also proves that closing the two unmodified tabs before asked nothing.
    ASSERT_EQ (dialogs().records.size(), 1u);
    EXPECT_EQ (dialogs().records[0].kind, "okCancel");
    EXPECT_EQ (dialogs().records[0].title, "Are you sure?");
    EXPECT_EQ (dialogs().records[0].message, "There might be some unsaved changes, are you sure?");
    EXPECT_EQ (dialogs().records[0].buttons, juce::StringArray ({ "Yes", "No" }));
}

TEST_F (TreskLuaMethodEditorTest, CloseAllTabsStopsAtTheFirstNo)
{
    // The inserted letter leaves each tab modified, so each would ask before it closes.
    for (auto* name : { "a", "b", "c" })
        open (name, "x = 1").getCodeComponent().insertTextAtCaret ("y");

    // "Yes" closes a, "No" at b ends the run. Tab c is not asked about, hence two questions for
    // three modified tabs.
    dialogs().answers = { 1, 0 };
    scriptEditor->closeAllTabs();
    EXPECT_EQ (dialogs().count ("okCancel"), 2);
    ASSERT_EQ (tabs().getNumTabs(), 2);
    EXPECT_EQ (title (0), "b*");
    EXPECT_EQ (title (1), "c*");
}

TEST_F (TreskLuaMethodEditorTest, SavingStoresTheCodeAndReportsIt)
{
    auto& codeEditor = open ("inPanel", "function inPanel() end");
    // Kept so that the stored code can later be looked up by uuid, independent of the name.
    const auto uuid = codeEditor.getMethod()->getUuid();
    panel->setDirty (false);

    // Unchanged: nothing changes in the panel.
    scriptEditor->selectLowerTab (3);
    // Tab 3 was selected just before, so finding tab 0 afterwards shows that a save brings the
    // output to the front even when there was nothing to store.
    codeEditor.saveDocument();
    EXPECT_FALSE (panel->isDirty());
    EXPECT_EQ (scriptEditor->getSelectedLowerTab(), 0);

    // The first save may have written to the pane, and the pattern further down has to match the
    // pane's whole text.
    scriptEditor->clearOutput();
    setCaret (codeEditor, 0);
    codeEditor.getCodeComponent().insertTextAtCaret ("-- x\n");
    ASSERT_EQ (title (0), "inPanel*");
    scriptEditor->selectLowerTab (3);
    codeEditor.saveDocument();

    // Read from the method's tree in the manager and not from the editor's document, so it proves
    // that the text was handed over.
    EXPECT_EQ (methods().getMethodByUuid (uuid)->getMethodTree().getProperty (TreskIds::luaMethodCode).toString(),
               "-- x\nfunction inPanel() end");
    EXPECT_TRUE (panel->isDirty());
    EXPECT_TRUE (panel->getPanelWindowTitle().endsWith ("*"));
    EXPECT_EQ (scriptEditor->getSelectedLowerTab(), 0);
    EXPECT_EQ (title (0), "inPanel");
    // regex_match needs the entire text to fit: a line break, one report line with two-digit date
    // and time parts, and a closing line break. A second report or a stray line would fail it.
    EXPECT_TRUE (std::regex_match (outputText (*scriptEditor).toStdString(),
                                   std::regex ("\ninPanel saved at \\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\n")))
        << outputText (*scriptEditor);

    // A compile error colours the tab; fixed, it is white again.
    codeEditor.getDocument().replaceAllContent ("function inPanel(");
    // The parameter list is never closed, so this code can't compile. The failure shows in three
    // places: the tab's background, the result line and the colour of the output.
    codeEditor.saveAndCompileDocument();
    EXPECT_EQ (tabs().getTabBackgroundColour (0), juce::Colour (0xffff5f5f));
    EXPECT_TRUE (outputText (*scriptEditor).contains ("Compile: inPanel - FAILED"));
    EXPECT_TRUE (outputShowsColour (*scriptEditor, juce::Colour (0xff8b0000)));

    codeEditor.getDocument().replaceAllContent ("function inPanel() end");
    codeEditor.saveAndCompileDocument();
    EXPECT_EQ (tabs().getTabBackgroundColour (0), juce::Colour (0xffffffff));
}

TEST_F (TreskLuaMethodEditorTest, SavingAFileMethod)
{
    const auto folder = home.getChildFile ("lua");
    const auto file = folder.getChildFile ("fromFile.lua");
    ASSERT_TRUE (folder.createDirectory());
    // Written with plain LF and no byte order mark, so a CR found after saving can only come from
    // the save.
    ASSERT_TRUE (file.replaceWithText ("function fromFile() end\n", false, false, "\n"));
    // The method is named after the file without its extension, which is why it is opened as
    // "fromFile".
    methods().addMethodFromFile ({}, file.getFullPathName(), {});
    ASSERT_NE (scriptEditor->openMethod ("fromFile"), nullptr);
    auto& codeEditor = *scriptEditor->getCurrentEditor();
    auto* method = codeEditor.getMethod();
    panel->setDirty (false);

    // Written with CR LF; the panel itself is unchanged.
    setCaret (codeEditor, 0);
    codeEditor.getCodeComponent().insertTextAtCaret ("-- one\n");
    codeEditor.saveDocument();
    // The line that was already there has CR LF too: the whole text is written anew, not just the
    // inserted part.
    EXPECT_EQ (file.loadFileAsString(), "-- one\r\nfunction fromFile() end\r\n");
    // The code lives in the file, so storing it leaves nothing to save in the panel, unlike a
    // method kept in the panel itself.
    EXPECT_FALSE (panel->isDirty());
    EXPECT_EQ (title (0), "fromFile");

    // Where nothing can be written the text stays unsaved and the output says so.
    const auto blocker = home.getChildFile ("blocker");
    // A plain file stands where the path needs a folder, so writing x.lua below it fails whatever
    // rights the user has.
    ASSERT_TRUE (blocker.replaceWithText ("a file, not a folder"));
    method->getMethodTree().setProperty (TreskIds::luaMethodSourcePath, blocker.getChildFile ("x.lua").getFullPathName(), nullptr);
    scriptEditor->clearOutput();
    codeEditor.getCodeComponent().insertTextAtCaret ("-- two\n");
    codeEditor.saveDocument();

    // The star has to stay after a failed write, as it is what tells the user that the text exists
    // only in the editor.
    EXPECT_EQ (title (0), "fromFile*");
    EXPECT_TRUE (outputText (*scriptEditor).contains ("fromFile was not saved: can't write ")) << outputText (*scriptEditor);
    EXPECT_FALSE (outputText (*scriptEditor).contains ("saved at"));
    EXPECT_TRUE (outputShowsColour (*scriptEditor, juce::Colour (0xffff0000)));
    // The source path now points below the blocker, so the first file must still hold the text of
    // the last good save.
    EXPECT_EQ (file.loadFileAsString(), "-- one\r\nfunction fromFile() end\r\n");

    // "Save" in the close question keeps the window while the text stays unsaved.
    dialogs().answers = { TreskDialogs::save };
    // The save chosen here fails for the same reason as before, and the answer has to be false, or
    // the window would close and lose the text.
    EXPECT_FALSE (scriptEditor->canCloseWindow());
    EXPECT_EQ (title (0), "fromFile*");
}

TEST_F (TreskLuaMethodEditorTest, SavingAfterTheMethodWentKeepsTheText)
{
    auto& codeEditor = open ("gone", "x = 1");
    codeEditor.getCodeComponent().insertTextAtCaret ("y");
    // The method goes while its tab is open. The code editor and its document live on, and
    // getMethod() gives null from here on, so code that uses it has to check.
    methods().removeMethod (codeEditor.getMethod()->getUuid());
    ASSERT_EQ (codeEditor.getMethod(), nullptr);

    codeEditor.saveDocument();
    // The save point must not move when there was no method to take the text, otherwise the tab
    // would look saved and close without a question.
    EXPECT_TRUE (codeEditor.getDocument().hasChangedSinceSavePoint());
    EXPECT_TRUE (outputText (*scriptEditor).contains ("gone was not saved: "));
    EXPECT_EQ (title (0), "gone*");
}

TEST_F (TreskLuaMethodEditorTest, ClosingTheWindowAsksAboutUnsavedCode)
{
    auto& codeEditor = open ("f", "function f() end");
    // With nothing modified the window may close at once, without a dialog.
    EXPECT_TRUE (scriptEditor->canCloseWindow());
    EXPECT_TRUE (dialogs().records.empty());

    struct Case
    {
        TreskDialogs::SaveChoice answer;
        bool closes;
    };

    // The order matters. canCloseWindow() only decides and leaves the editor in place, so all
    // three answers can run on one editor, and save comes last because the checks after the loop
    // look at the state it leaves.
    for (const auto& c : { Case { TreskDialogs::cancel, false }, Case { TreskDialogs::discard, true },
                           Case { TreskDialogs::save, true } })
    {
        SCOPED_TRACE ((int) c.answer);
        dialogs().records.clear();
        // Modifies the text anew in each round, so the question comes up whatever the answer
        // before did.
        codeEditor.getCodeComponent().insertTextAtCaret ("-");
        dialogs().answers = { (int) c.answer };

        EXPECT_EQ (scriptEditor->canCloseWindow(), c.closes);
        ASSERT_EQ (dialogs().records.size(), 1u);
        EXPECT_EQ (dialogs().records[0].kind, "saveDiscardCancel");
        EXPECT_EQ (dialogs().records[0].title, "Save changes (Drums)");
        EXPECT_EQ (dialogs().records[0].message, "There are unsaved changes in Lua code. Do you want to save them before closing ?");
    }

    // Save compiled the code.
    EXPECT_FALSE (codeEditor.getDocument().hasChangedSinceSavePoint());
    // The text ends before the result, so the check holds whether or not the dashes inserted by
    // the loop leave code that compiles.
    EXPECT_TRUE (outputText (*scriptEditor).contains ("Compile: f - "));
}

TEST_F (TreskLuaMethodEditorTest, SavedStateNamesTheOpenTabs)
{
    // The saved text is the tree's openness as XML, a ";" and the uuids of the open tabs joined by
    // ":", each as 32 hex digits. The class [\s\S] is used because "." would not match the line
    // breaks in the XML.
    const std::regex twoTabs ("<\\?xml version=\"1.0\" encoding=\"UTF-8\"\\?>[\\s\\S]*;[0-9a-f]{32}:[0-9a-f]{32}");

    scriptEditor->saveState();
    // Without open tabs the text ends right at the ";", with an empty list after it.
    EXPECT_TRUE (scriptEditor->getCustomState().getProperty (TreskIds::luaMethodEditor).toString().endsWith (";"));

    open ("a", "a = 1");
    open ("b", "b = 1");
    const auto saved = scriptEditor->getCustomState().getProperty (TreskIds::luaMethodEditor).toString();
    EXPECT_TRUE (std::regex_match (saved.toStdString(), twoTabs)) << saved;
    // The uuids come in the order of the tabs, a before b, and restoring relies on that order.
    EXPECT_TRUE (saved.endsWith (methods().getMethod ("a")->getUuid().toString() + ":" + methods().getMethod ("b")->getUuid().toString()));

    scriptEditor->closeAllTabs();
    EXPECT_TRUE (scriptEditor->getCustomState().getProperty (TreskIds::luaMethodEditor).toString().endsWith (";"));

    // A new editor restores the tabs, skips an unknown uuid and reads a text without ";".
    struct Case
    {
        juce::String text;
        juce::StringArray titles;
    };

    const auto a = methods().getMethod ("a")->getUuid().toString();
    const auto b = methods().getMethod ("b")->getUuid().toString();
    // The second text keeps the saved XML with its ";" and puts an unknown uuid between a and b,
    // which must not cost the tab after it. The third has no ";" at all, so the whole text is the
    // list, and b before a shows that the order comes from the text.
    const Case cases[] = {
        { saved, { "a", "b" } },
        { saved.upToFirstOccurrenceOf (";", true, false) + a + ":0123456789abcdef0123456789abcdef:" + b, { "a", "b" } },
        { b + ":" + a, { "b", "a" } },
        // A processing instruction inside an element would hang the framework's parser.
        { "<a><?b?>c</a>;" + a, { "a" } },
        { "<OPEN><?x?>y</OPEN>", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // A new editor for each text starts without tabs, so nothing left from the case before can
        // make the names match.
        TreskLuaMethodEditor restored (*panel);
        juce::ValueTree state (TreskIds::uiChildWindowContentState);
        state.setProperty (TreskIds::luaMethodEditor, c.text, nullptr);
        restored.restoreState (state);
        EXPECT_EQ (restored.getMethodTabs().getTabNames(), c.titles);
    }

    // The new editor is built before the assignment destroys the old one, so two editors share the
    // panel for a moment here as they did in the loop.
    scriptEditor = std::make_unique<TreskLuaMethodEditor> (*panel);
}

TEST_F (TreskLuaMethodEditorTest, ConvertToFilesAsksAndReports)
{
    const auto panelFile = home.getChildFile ("Drums.panel");
    // The path is set before the Lua directory is asked for, and it lies in the test's home
    // folder, so the conversion writes there.
    panel->setProperty (TreskIds::panelFilePath, panelFile.getFullPathName(), false);
    add ("one", "function one() end");
    panel->setDirty (false);
    const auto folder = panel->getLuaDirectory();

    // No: nothing written.
    dialogs().answers = { 0 };
    scriptEditor->convertToFiles();
    ASSERT_EQ (dialogs().records.size(), 1u);
    EXPECT_EQ (dialogs().records[0].title, "Convert to files");
    EXPECT_EQ (dialogs().records[0].message,
               "Do you want to convert all Lua methods to files (location=" + folder.getFullPathName() + ")?");
    EXPECT_EQ (dialogs().records[0].buttons, juce::StringArray ({ "Yes", "No" }));
    // The folder must not even be created before the question is answered with "Yes".
    EXPECT_FALSE (folder.exists());

    dialogs().answers = { 1 };
    scriptEditor->convertToFiles();
    EXPECT_TRUE (folder.getChildFile ("one.lua").existsAsFile());
    // The flag was cleared after adding the method, so it is the conversion that made the panel
    // dirty.
    EXPECT_TRUE (panel->isDirty());

    // A group name that is no folder name fails with the reason.
    methods().addGroup ("a/b", juce::Uuid::null(), juce::Uuid());
    // The slash in "a/b" can't be part of a folder name. The records start empty again, so the
    // question is record 0 and the failure message record 1.
    dialogs().records.clear();
    dialogs().answers = { 1 };
    scriptEditor->convertToFiles();
    ASSERT_EQ (dialogs().records.size(), 2u) << dialogs().records.back().title << dialogs().records.back().message;
    EXPECT_EQ (dialogs().records[1].kind, "async");
    EXPECT_EQ (dialogs().records[1].title, "Convert to files");
    EXPECT_TRUE (dialogs().records[1].message.startsWith ("Failed to convert Lua methods to files.\n"));
    // The wording of the reason is left open. Only a text longer than the fixed first line is
    // required.
    EXPECT_GT (dialogs().records[1].message.length(), juce::String ("Failed to convert Lua methods to files.\n").length());
}

TEST_F (TreskLuaMethodEditorTest, OutputPaneTakesRunsAndKeepsItsLook)
{
    auto& area = scriptEditor->getEditArea();
    auto& pane = area.getOutput();

    // Two runs with different fonts and colours, with the line break inside the second, show that
    // an insert takes the runs in order and joins them without gaps.
    juce::AttributedString result;
    result.append ("one ", juce::Font (12.0f), juce::Colours::black);
    result.append ("two\n", juce::Font (12.0f, juce::Font::bold), juce::Colours::red);
    area.insertOutput (result);
    // Into the empty pane the text goes after a line break. The second insert adds none, so there
    // is no blank line between the two.
    EXPECT_EQ (pane.getText(), "\none two\n");

    area.insertOutput (result);
    EXPECT_EQ (pane.getText(), "\none two\none two\n");

    // Attributed text leaves its last run's look; plain output keeps the pane's.
    EXPECT_TRUE (pane.getFont().isBold());
    area.clearOutput();
    // Taken after the clear, these are the values that the coloured plain output below must leave
    // unchanged, whatever the bold run did before.
    const auto font = pane.getFont();
    const auto colour = pane.findColour (juce::TextEditor::textColourId);
    area.insertOutput ("red", juce::Colour (0xffff0000));
    area.insertOutput (" text", juce::Colour (0xff00008b));
    EXPECT_EQ (pane.getFont().getHeight(), font.getHeight());
    EXPECT_EQ (pane.getFont().getTypefaceName(), font.getTypefaceName());
    EXPECT_EQ (pane.findColour (juce::TextEditor::textColourId), colour);

    // What follows a clear stays once the messages are delivered.
    pumpUntil ([] { return false; }, 100);
    // The pump before this waits 100 ms on a condition that is never true, just to let queued
    // messages run. A clear that took effect only then would have wiped the new text.
    EXPECT_EQ (pane.getText(), "red text");
    // The pane holds a single line and it is found at 1, so getLineAt() counts from 1.
    EXPECT_EQ (pane.getLineAt (1), "red text");
}

TEST_F (TreskLuaMethodEditorTest, MethodTreeNamesItsRowsAndOpensOnDoubleClick)
{
    methods().addGroup ("Drum kit", juce::Uuid::null(), juce::Uuid());
    auto group = methods().getGroupByName ("Drum kit");
    // The group given as first argument puts the method below it, while add() passes an empty one
    // and so puts "top" directly under the root.
    methods().addMethod (group, "inGroup", "x = 1", {}, juce::Uuid::null(), false);
    add ("top", "y = 2");
    pumpUntil ([] { return false; }, 50);   // the tree is rebuilt asynchronously

    auto* root = scriptEditor->getMethodTree().getRootItem();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getUniqueName(), "LUA");
    root->setOpen (true);

    juce::StringArray names;
    juce::TreeViewItem* groupItem = nullptr;
    juce::TreeViewItem* topItem = nullptr;
    // Rows are found by name and not by index, so the test doesn't depend on the order in which
    // the tree lists groups and methods.
    for (int i = 0; i < root->getNumSubItems(); ++i)
    {
        auto* item = root->getSubItem (i);
        names.add (item->getUniqueName());
        if (item->getUniqueName() == "Drum kit") groupItem = item;
        if (item->getUniqueName() == "top") topItem = item;
    }

    EXPECT_TRUE (names.contains ("Drum kit") && names.contains ("top")) << names.joinIntoString ("|");
    ASSERT_NE (groupItem, nullptr);
    groupItem->setOpen (true);
    ASSERT_EQ (groupItem->getNumSubItems(), 1);
    EXPECT_EQ (groupItem->getSubItem (0)->getUniqueName(), "inGroup");

    // A double click on a group opens nothing; on a method its tab.
    const auto now = juce::Time::getCurrentTime();
    // Built by hand because there is no window to send a real click. The 2 near the end is the
    // number of clicks, and the false says that the mouse was not dragged.
    const juce::MouseEvent click { juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys(),
                                   juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                   juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                   juce::MouseInputSource::defaultTiltY, scriptEditor.get(), scriptEditor.get(), now, {}, now, 2, false };
    // Comes first, while no tab is open, so a count of 0 shows that the group opened nothing.
    groupItem->itemDoubleClicked (click);
    EXPECT_EQ (tabs().getNumTabs(), 0);

    ASSERT_NE (topItem, nullptr);
    topItem->itemDoubleClicked (click);
    ASSERT_EQ (tabs().getNumTabs(), 1);
    EXPECT_EQ (title (0), "top");

    // The openness goes into the saved state.
    EXPECT_TRUE (scriptEditor->getCustomState().getProperty (TreskIds::luaMethodEditor).toString().contains ("Drum kit"));
}

// "Save and Compile" of a method that draws shows its new drawing at once:
// before, the widget kept the old one until something else repainted it.
TEST_F (TreskLuaMethodEditorTest, SaveAndCompileRedrawsWhatTheMethodDraws)
{
    // Counts the repaints that reach a component (through its cached image).
    struct RepaintCounter : public juce::CachedComponentImage
    {
        // Holds a reference to the caller's counter, so the counter variable has to outlive this
        // object.
        explicit RepaintCounter (int& n) : count (n) {}
        void paint (juce::Graphics&) override {}
        // Returning true lets the repaint go on as it would without a cached image, so counting
        // doesn't change what is drawn.
        bool invalidateAll() override { ++count; return true; }
        bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
        void releaseResources() override {}
        int& count;
    };

    auto& canvas = *panel->getCanvas();
    // JUCE drops repaints of a component that is not visible, so without this nothing would be
    // counted for the canvas. The custom component is shown below for the same reason.
    canvas.setVisible (true);
    // The component is assigned to a layer further down, so at least one has to exist.
    if (canvas.getNumLayers() == 0)
        canvas.addLayer();
    auto* modulator = panel->createNewModulator (TreskIds::uiCustomComponent);
    juce::ValueTree saved (TreskIds::component);
    saved.setProperty (TreskIds::uiType, TreskIds::uiCustomComponent.toString(), nullptr);
    modulator->replaceComponent (saved);
    // Fetched only after replaceComponent(), so that the pointer is to the component of the new
    // type and not to the one before it.
    auto* custom = modulator->getComponent();
    ASSERT_NE (custom, nullptr);
    canvas.assignToLayer (custom, nullptr, false);
    custom->setVisible (true);

    auto& codeEditor = open ("drawIt", "function drawIt (c, g) end");

    // One way in which a method gets to draw: use() hooks it up and drawn is the component whose
    // repaints are counted.
    struct Road { const char* what; juce::Component* drawn; std::function<void()> use; };
    const Road roads[] = {
        { "paint method", custom, [&] { custom->setProperty (TreskIds::uiCustomPaintCallback, "drawIt"); } },
        { "paint-over method", custom, [&]
          {
              // Takes the method out of the paint property first, so that this component refers to
              // it through the paint-over property alone.
              custom->setProperty (TreskIds::uiCustomPaintCallback, "-- None");
              custom->setProperty (TreskIds::uiCustomPaintOverChildrenCallback, "drawIt");
          } },
        { "canvas background", &canvas, [&] { canvas.getEditor().setProperty (TreskIds::luaPanelPaintBackground, "drawIt"); } },
    };

    int fill = 0;
    for (auto& road : roads)
    {
        SCOPED_TRACE (road.what);
        road.use();
        int repaints = 0;
        // The component takes ownership of the counter, hence the plain new.
        road.drawn->setCachedComponentImage (new RepaintCounter (repaints));

        // The number changes the colour in each round, giving 0xff00ff10, then 20, then 30 at the
        // end, so each save has new code to store and compile.
        codeEditor.getDocument().replaceAllContent ("function drawIt (c, g) g:fillAll(Colour(0xff00ff" + juce::String (++fill) + "0)) end");
        // Hooking up the method or replacing the text may repaint as well. Reset here, the count
        // covers just the save and compile.
        repaints = 0;
        codeEditor.saveAndCompileDocument();
        EXPECT_TRUE (codeEditor.getMethod()->isValid());
        EXPECT_GT (repaints, 0);

        // Deletes the counter while the variable it refers to still exists, as repaints ends with
        // this round.
        road.drawn->setCachedComponentImage (nullptr);
    }
}
