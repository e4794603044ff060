/*
 * Drives a TreskManager through adding, closing, saving, restoring and opening panels, and checks
 * that its panel list, its document panel and its manager tree still agree afterwards. Tests that
 * need the settings call setDefaults() and then attachToTree() before they add panels, the order
 * the fixture's startUp() uses. A multi state is restored into a second manager with its own
 * shell, so that what is found there can only have come through the state. File dialogs take their
 * answers from a scripted queue, and log lines are waited for with pumpUntil() before they are
 * compared.
 */
#include "TreskManagerFixture.h"
#include "../lua/TreskLuaTestSupport.h"

#include "app/TreskApplication.h"
#include "app/TreskDocumentPanel.h"
#include "app/TreskEditor.h"
#include "app/TreskProcessor.h"
#include "app/TreskProgramShell.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "widgets/TreskComponent.h"

namespace
{
    // Counts direct children only. The type check matters because the manager tree also holds
    // other children, such as uiWindowManager. An invalid tree has no children and gives 0.
    int countPanelChildren (const juce::ValueTree& tree)
    {
        int n = 0;
        for (const auto& child : tree)
            n += child.hasType (TreskIds::panel) ? 1 : 0;
        return n;
    }

    // saveState() may return null, as it does in single mode with no active panel. That becomes an
    // invalid tree here, so a later hasType() or isValid() check fails instead of the test
    // crashing on a null pointer.
    juce::ValueTree treeOf (const std::unique_ptr<juce::XmlElement>& xml)
    {
        return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
    }
}

//==============================================================================
TEST_F (TreskManagerTest, NewPanelsGetUniqueNamesAndShowInTheDocumentPanel)
{
    // For an empty name add() leaves the name property out of the tree, so the name found here has
    // to come from the manager.
    auto& first = add();
    EXPECT_EQ (first.getProperty (TreskIds::name).toString(), juce::String ("Tresk Panel"));

    // The second unnamed panel collides with the first, and the number 2 is appended without a
    // space.
    auto& second = add();
    EXPECT_EQ (second.getProperty (TreskIds::name).toString(), juce::String ("Tresk Panel2"));

    // A name that no panel uses comes back unchanged. Asking for it adds nothing: the counts below
    // are still 2.
    EXPECT_EQ (manager->getUniquePanelName ("Other"), juce::String ("Other"));
    EXPECT_EQ (documents().getNumDocuments(), 2);
    // Compares addresses, so the tab must hold the panel's own editor and not merely one that
    // looks the same.
    EXPECT_EQ (documents().getDocument (1), second.getEditor (false));
    EXPECT_EQ (countPanelChildren (manager->getManagerTree()), 2);
    EXPECT_EQ ((int) first.getProperty (TreskIds::panelIndex), 0);
    EXPECT_EQ ((int) second.getProperty (TreskIds::panelIndex), 1);
}

TEST_F (TreskManagerTest, ClosingTheMiddlePanelRenumbersTheRestAndForgetsItsModulators)
{
    auto& a = add ("A");
    auto& b = add ("B");
    auto& c = add ("C");

    // One modulator per panel, so that closing B must leave exactly two, and a survivor from
    // before the closed panel can be looked up again.
    auto* kept = a.createNewModulator (TreskIds::uiSlider);
    auto* gone = b.createNewModulator (TreskIds::uiSlider);
    c.createNewModulator (TreskIds::uiSlider);

    auto& map = manager->getVstIndexMap();
    // Asserted before the removal, since otherwise the "not contained" result afterwards could
    // also mean that the modulator had never been known.
    ASSERT_TRUE (map.isRegistered (gone));
    ASSERT_TRUE (manager->containsModulator (gone));

    // From here on neither b nor gone is dereferenced; gone serves only as an address to look up.
    // Keep it that way when adding checks.
    manager->removePanel (b.getEditor (false));

    EXPECT_EQ (panelNames(), juce::Array<juce::String> ({ "A", "C" }));
    EXPECT_EQ ((int) manager->getPanel (0)->getProperty (TreskIds::panelIndex), 0);
    // C had index 2 and moves to 1, which closes the gap B left.
    EXPECT_EQ ((int) manager->getPanel (1)->getProperty (TreskIds::panelIndex), 1);
    EXPECT_EQ (documents().getNumDocuments(), 2);
    EXPECT_EQ (countPanelChildren (manager->getManagerTree()), 2);

    EXPECT_FALSE (manager->containsModulator (gone));
    EXPECT_EQ (manager->getModulators().size(), 2);
    EXPECT_TRUE (map.isRegistered (kept));
    // The index is read from the modulator rather than written as a number, so the check holds
    // whichever index was assigned. What matters is that the modulator's property and the map
    // still point at one another.
    EXPECT_EQ (map.getModulator ((int) kept->getProperty (TreskIds::vstIndex)), kept);

    // Out-of-order indices are sorted, ties keep the list order.
    manager->getPanel (0)->setProperty (TreskIds::panelIndex, 5);
    // A now carries 5 and C still carries 1 from the removal, so sorting by index puts C first.
    // The list is compared after this explicit call, not after setting the property alone.
    manager->renumberPanels();
    EXPECT_EQ (panelNames(), juce::Array<juce::String> ({ "C", "A" }));
}

TEST_F (TreskManagerTest, ActivePanelFollowsTheActiveTab)
{
    EXPECT_EQ (manager->getActivePanel(), nullptr);

    auto& a = add ("A");
    auto& b = add ("B");
    // Adding a panel makes it the active one, without a call to setActiveDocument().
    EXPECT_EQ (manager->getActivePanel(), &b);

    documents().setActiveDocument (a.getEditor (false));
    EXPECT_EQ (manager->getActivePanel(), &a);

    // Removes the panel that is active at this moment. B is the only one left, so the active panel
    // must move to it and not stay on the removed one.
    manager->removePanel (a.getEditor (false));
    EXPECT_EQ (manager->getActivePanel(), &b);
}

//==============================================================================
TEST_F (TreskManagerTest, MultiStateIsTheWholeTreeWithoutThePassCode)
{
    manager->setDefaults();
    manager->attachToTree();
    auto& a = add ("A");
    add ("B");
    a.setProperty (TreskIds::panelCertificateWinPassCode, "hunter2");

    auto xml = manager->saveState();
    ASSERT_NE (xml, nullptr);

    const auto state = treeOf (xml);
    EXPECT_TRUE (state.hasType (TreskIds::manager));
    EXPECT_EQ (countPanelChildren (state), 2);
    // The test sets neither the window manager child nor the interval of 300 itself, so both show
    // that the state carries the manager's own content besides the panels.
    EXPECT_TRUE (state.getChildWithName (TreskIds::uiWindowManager).isValid());
    EXPECT_EQ ((int) state.getProperty (TreskIds::treskAutoSaveInterval), 300);
    // Searches the whole XML text for the value and then for the property name, so a copy left on
    // any node is found, not only one on the panel's own node.
    EXPECT_FALSE (xml->toString().contains ("hunter2"));
    EXPECT_FALSE (xml->toString().contains ("panelCertificateWinPassCode"));

    // The panel keeps it.
    EXPECT_EQ (a.getProperty (TreskIds::panelCertificateWinPassCode).toString(), juce::String ("hunter2"));
}

TEST_F (TreskManagerTest, MultiStateRoundTripsAndASecondRestoreDoesNotDoubleThePanels)
{
    manager->setDefaults();
    manager->attachToTree();
    add ("A");
    add ("B");
    // Serves as a marker for a setting on the manager node itself: the restored manager must show
    // 31 too.
    manager->getManagerTree().setProperty (TreskIds::treskTabBarDepth, 31, nullptr);
    // Going through XML turns property values into strings, which is why numbers from a restored
    // tree are cast to int before they are compared.
    const auto state = treeOf (manager->saveState());

    auto other = std::make_unique<TreskManager> (TreskProgramShell::create());
    other->setDefaults();
    other->attachToTree();
    other->addPanel (panelTree ("Open before"));

    // A restore replaces the open panels. If it appended instead, the one open before plus two
    // restores of two panels would give 5; the expected count is 2, in the list, the tabs and the
    // tree alike.
    other->restoreState (state);
    other->restoreState (state);

    ASSERT_EQ (other->getNumPanels(), 2);
    EXPECT_EQ (other->getPanel (0)->getProperty (TreskIds::name).toString(), juce::String ("A"));
    EXPECT_EQ (other->getPanel (1)->getProperty (TreskIds::name).toString(), juce::String ("B"));
    EXPECT_EQ (TreskDocumentPanel::of (*other).getNumDocuments(), 2);
    EXPECT_EQ (countPanelChildren (other->getManagerTree()), 2);
    EXPECT_EQ ((int) other->getManagerTree().getProperty (TreskIds::treskTabBarDepth), 31);
    // The restoring flag must be down again once restoreState() has returned, also after the
    // second run.
    EXPECT_FALSE (other->isRestoring());

    // A state without panels leaves the open ones open, and in the tree.
    other->restoreState (juce::ValueTree (TreskIds::manager));
    EXPECT_EQ (other->getNumPanels(), 2);
    EXPECT_EQ (countPanelChildren (other->getManagerTree()), 2);
    // The state just restored had no window manager child either, so the existing one must survive
    // its absence.
    EXPECT_TRUE (other->getManagerTree().getChildWithName (TreskIds::uiWindowManager).isValid());

    // An invalid tree changes nothing.
    other->restoreState ({});
    EXPECT_EQ (other->getNumPanels(), 2);
}

TEST_F (TreskManagerTest, PanelsKeptWithUnsavedChangesStillHaveThemAfterARestore)
{
    manager->setDefaults();
    manager->attachToTree();
    auto& changed = add ("Changed");
    add ("Clean");
    changed.setDirty (true);   // as an edit not yet saved leaves it
    // Asserted before saving, so that a false in the second manager can only mean that the mark
    // was lost on its way through the state.
    ASSERT_TRUE (changed.hasChangesToSave());

    const auto state = treeOf (manager->saveState());

    auto other = std::make_unique<TreskManager> (TreskProgramShell::create());
    other->setDefaults();
    other->attachToTree();
    other->restoreState (state);

    ASSERT_EQ (other->getNumPanels(), 2);
    // The mark has to come back per panel: the first had it and the second did not, so marking
    // everything or nothing after a restore would fail one of these two lines.
    EXPECT_TRUE (other->getPanel (0)->hasChangesToSave());
    EXPECT_FALSE (other->getPanel (1)->hasChangesToSave());
}

TEST_F (TreskManagerTest, KeptPanelsWithNothingToRestoreAreSkippedWithALogLine)
{
    TreskLog log;
    TreskLogCapture capture (log);
    manager->setDefaults();
    manager->attachToTree();

    // Panels worth keeping: a new one never saved, living in the state alone,
    // and one with a widget whose file has gone since it was opened.
    auto* fresh = manager->addPanel (juce::ValueTree());
    // This panel never gets a file path, so the saved state is the only place it can come back
    // from.
    fresh->setProperty (TreskIds::name, "Fresh");
    auto* gone = manager->addPanel (panelTree ("Gone"));
    // No file is ever written at this path. The panel must be restored from the content in the
    // state, not from the disk.
    gone->setProperty (TreskIds::panelFilePath, home.getChildFile ("gone.panel").getFullPathName());
    // The widget is what sets this panel apart from the "Named" entry below, which also has a name
    // and a file path but is skipped.
    auto* widget = gone->getCanvas()->addNewComponent (TreskIds::uiSlider, { 10, 10 }, nullptr);
    ASSERT_NE (widget, nullptr);
    widget->getOwner().setProperty (TreskIds::name, "Cutoff", false);
    auto state = treeOf (manager->saveState());

    // Entries damaged by hand, between them: a bare one, and ones that only
    // name a file, gone or there (the restore never reads the file).
    const auto there = home.getChildFile ("there.panel");
    // The file really exists, to show that an existing file does not save an entry that has
    // nothing else to restore.
    ASSERT_TRUE (there.replaceWithText ("<panel name=\"There\"/>"));
    juce::ValueTree missing (TreskIds::panel), named (TreskIds::panel);
    missing.setProperty (TreskIds::panelFilePath, home.getChildFile ("missing.panel").getFullPathName(), nullptr);
    named.setProperty (TreskIds::name, "Named", nullptr);
    named.setProperty (TreskIds::panelFilePath, there.getFullPathName(), nullptr);
    // The bare entry goes in first, the missing one after it at index 2, and the named one last.
    // The skipped lines are expected in this same order further down.
    state.addChild (juce::ValueTree (TreskIds::panel), 0, nullptr);
    state.addChild (missing, 2, nullptr);
    state.appendChild (named, nullptr);

    auto other = std::make_unique<TreskManager> (TreskProgramShell::create());
    other->setDefaults();
    other->attachToTree();
    other->restoreState (state);

    // Of the five panel entries, the bare one, the missing one and "Named" are dropped, which
    // leaves Fresh and Gone in their saved order.
    ASSERT_EQ (other->getNumPanels(), 2);
    EXPECT_EQ (other->getPanel (0)->getProperty (TreskIds::name).toString(), juce::String ("Fresh"));
    EXPECT_EQ (other->getPanel (1)->getProperty (TreskIds::name).toString(), juce::String ("Gone"));
    EXPECT_NE (other->getPanel (1)->getModulatorByName ("Cutoff"), nullptr);
    // Skipped entries take no index: Gone is the fourth panel entry at most, yet it is numbered by
    // its place among the opened panels.
    EXPECT_EQ ((int) other->getPanel (1)->getProperty (TreskIds::panelIndex), 1);
    EXPECT_EQ (countPanelChildren (treeOf (other->saveState())), 2);

    // Waits for the log lines to reach the capture, and stops the test if there are not exactly
    // three, as the comparison below would then say little.
    ASSERT_TRUE (pumpUntil ([&] { return countLogged (capture, TreskLog::Warn, "TreskManager::restoreState skipped") == 3; }));
    juce::StringArray skipped;
    // Cuts off the common start of the message and keeps what follows "nothing to restore", which
    // is the part that names the entry.
    for (auto& m : capture.messages)
        if (m.message.startsWith ("TreskManager::restoreState skipped"))
            skipped.add (m.message.fromFirstOccurrenceOf ("nothing to restore", false, false));
    juce::StringArray expected;
    // The bare entry has neither a name nor a file to report, so its tail is empty. The next has a
    // file only, the last has both.
    expected.add ({});
    expected.add (" (file " + home.getChildFile ("missing.panel").getFullPathName() + ")");
    expected.add (" \"Named\" (file " + there.getFullPathName() + ")");
    EXPECT_EQ (skipped, expected);

    // A state whose panels are all such entries leaves the open ones open.
    juce::ValueTree onlyBare (TreskIds::manager);
    onlyBare.appendChild (juce::ValueTree (TreskIds::panel), nullptr);
    other->restoreState (onlyBare);
    EXPECT_EQ (other->getNumPanels(), 2);
}

TEST_F (TreskManagerTest, OverridesWinOverTheSavedState)
{
    juce::ValueTree overrides (TreskIds::treskOverrides);
    overrides.setProperty (TreskIds::treskAutoSaveInterval, 60, nullptr);
    manager->setOverrides (overrides);
    manager->setDefaults();
    manager->attachToTree();

    // The override says 60 and the saved state 300, so 60 must remain. The menu bar height is not
    // overridden, and its 30 must arrive: overrides win property by property and do not block the
    // rest of the restore.
    juce::ValueTree saved (TreskIds::manager);
    saved.setProperty (TreskIds::treskAutoSaveInterval, 300, nullptr);
    saved.setProperty (TreskIds::treskMenuBarHeight, 30, nullptr);

    manager->restoreState (saved);
    EXPECT_EQ ((int) manager->getManagerTree().getProperty (TreskIds::treskAutoSaveInterval), 60);
    EXPECT_EQ ((int) manager->getManagerTree().getProperty (TreskIds::treskMenuBarHeight), 30);
}

TEST_F (TreskManagerTest, SingleStateIsTheActivePanelsProgramWithTheSettings)
{
    manager->setDefaults();
    manager->setInstanceMode (TreskManager::InstanceSingle);

    EXPECT_EQ (manager->saveState(), nullptr);   // no active panel

    auto& panel = add ("Solo");
    auto* cutoff = panel.createNewModulator (TreskIds::uiSlider);
    cutoff->setProperty (TreskIds::name, "Cutoff");
    cutoff->getProcessor().setValueGeneric (TreskModulatorValue { 42.0, changedByLua }, true);
    // These four properties meet different ends in the saved state: the MIDI channel and the
    // custom data version are kept, while the pass code and the author name must be left out.
    panel.setProperty (TreskIds::panelMidiInputChannelDevice, 7);
    panel.setProperty (TreskIds::panelCertificateWinPassCode, "hunter2");
    panel.setProperty (TreskIds::panelAuthorName, "Someone");
    panel.setProperty ("panelCustomDataVersion", 3);

    const auto xml = manager->saveState();
    ASSERT_NE (xml, nullptr);
    const auto state = treeOf (xml);

    EXPECT_TRUE (state.hasType (TreskIds::panelState));
    // The manager's settings and the panel's properties sit side by side on the one panelState
    // node, so no manager node wraps them.
    EXPECT_EQ ((int) state.getProperty (TreskIds::treskAutoSaveInterval), 300);
    EXPECT_EQ ((int) state.getProperty (TreskIds::panelMidiInputChannelDevice), 7);
    EXPECT_EQ ((int) state.getProperty ("panelCustomDataVersion"), 3);
    EXPECT_FALSE (state.hasProperty (TreskIds::panelAuthorName));
    EXPECT_FALSE (xml->toString().contains ("hunter2"));
    EXPECT_TRUE (state.getChildWithName (TreskIds::panelCustomData).isValid());

    // Round trip: the program comes back.
    cutoff->getProcessor().setValueGeneric (TreskModulatorValue { 7.0, changedByLua }, true);
    // The state is applied to the panel already open, which is not closed and reopened. The cutoff
    // pointer taken earlier therefore stays usable, its value goes from 7 back to 42, and the
    // panel count remains 1.
    manager->restoreState (state);
    EXPECT_EQ (cutoff->getProcessor().getValue(), 42.0);
    EXPECT_EQ (manager->getNumPanels(), 1);
}

//==============================================================================
TEST_F (TreskManagerTest, OpeningPanelFilesByForm)
{
    auto& source = makePanel ("Filed");
    const auto folder = home.getChildFile ("panels");
    ASSERT_TRUE (folder.createDirectory());

    // The fields xml and compressed say how the file is written; its ending alone decides how it
    // is read. The four rows where both agree open, the two where they differ must not.
    struct Row { const char* name; bool xml, compressed; bool opens; };
    const Row rows[] {
        { "a.panel", true, false, true },
        { "b.panelz", true, true, true },
        { "c.bpanel", false, false, true },
        { "d.bpanelz", false, true, true },
        { "binary-named.panel", false, false, false },   // XML reader for a binary file
        { "xml-named.bpanel", true, false, false },      // binary reader for an XML file
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto file = folder.getChildFile (row.name);
        // The writer is picked by the row and not by the file name, which is how the two
        // mismatched files come about. Both writers return an empty string on success.
        const auto error = row.xml ? TreskPanel::savePanelXml (file, &source, row.compressed)
                                   : TreskPanel::savePanelBin (file, &source, row.compressed);
        ASSERT_EQ (error, juce::String());

        // Removed before each row, so that the check below proves this very call has set the
        // folder again. That is expected even for the rows whose file does not open.
        manager->getManagerTree().removeProperty (TreskIds::panelLastSaveDir, nullptr);
        const int before = manager->getNumPanels();
        manager->openPanelFromFile (file);

        EXPECT_EQ (manager->getManagerTree().getProperty (TreskIds::panelLastSaveDir).toString(), folder.getFullPathName());
        EXPECT_EQ (manager->getNumPanels(), before + (row.opens ? 1 : 0));

        if (row.opens)
        {
            auto* opened = manager->getPanel (manager->getNumPanels() - 1);
            // Panels called "Filed" are already open from the earlier rows, yet the name is not
            // numbered: a name read from a file is kept as it is.
            EXPECT_EQ (opened->getProperty (TreskIds::name).toString(), juce::String ("Filed"));
            EXPECT_EQ (opened->getProperty (TreskIds::panelFilePath).toString(), file.getFullPathName());
        }
    }

    // Broken and missing files open nothing.
    const auto broken = folder.getChildFile ("broken.panel");
    // The text breaks off inside its opening tag, so it cannot be parsed as XML. The second file
    // tried below was never written at all.
    broken.replaceWithText ("<panel name=\"x\"");
    const int before = manager->getNumPanels();
    manager->openPanelFromFile (broken);
    manager->openPanelFromFile (folder.getChildFile ("missing.bpanelz"));
    EXPECT_EQ (manager->getNumPanels(), before);
}

TEST_F (TreskManagerTest, OpenPanelDialogOpensTheChosenFileAndRemembersIt)
{
    // The panel from makePanel() is not counted by the manager, so the count of 1 expected after
    // the dialog is the opened copy alone.
    auto& source = makePanel ("Chosen");
    const auto file = home.getChildFile ("chosen.panel");
    ASSERT_EQ (TreskPanel::savePanelXml (file, &source, false), juce::String());

    manager->getManagerTree().setProperty (TreskIds::treskLastBrowsedFileDirectory, home.getFullPathName(), nullptr);
    // One answer is queued and the first openPanel() uses it up. The next call finds the queue
    // empty, which acts as a cancelled dialog.
    dialogs().files.push_back (file);
    manager->openPanel();

    ASSERT_EQ (dialogs().count ("open"), 1);
    // A reference into the record list. It is read here, before further dialogs add records and
    // before the clear() below ends its life.
    const auto& request = dialogs().records.back();
    EXPECT_EQ (request.title, juce::String ("Open panel"));
    EXPECT_EQ (request.patterns, juce::String ("*.panel;*.panelz;*.bpanel;*.bpanelz;*.*"));
    EXPECT_EQ (request.initialFile, home);

    auto& tree = manager->getManagerTree();
    EXPECT_EQ (manager->getNumPanels(), 1);
    EXPECT_EQ (tree.getProperty (TreskIds::treskRecenetOpenedPanelFiles).toString(), file.getFullPathName());

    // Cancelled: nothing opens, nothing is remembered.
    manager->openPanel();
    EXPECT_EQ (manager->getNumPanels(), 1);
    EXPECT_EQ (tree.getProperty (TreskIds::treskRecenetOpenedPanelFiles).toString(), file.getFullPathName());

    // A file that does not open, or is not there, is not remembered.
    const auto other = home.getChildFile ("other");
    ASSERT_TRUE (other.createDirectory());
    const auto broken = other.getChildFile ("broken.bpanel");
    broken.replaceWithText ("nothing");
    // Two answers for the two calls below, taken in order. Both lie in another folder, so a
    // wrongly remembered one would show in the browsed directory as well as in the recent list.
    dialogs().files = { broken, other.getChildFile ("missing.panel") };
    manager->openPanel();
    manager->openPanel();
    EXPECT_EQ (manager->getNumPanels(), 1);
    EXPECT_EQ (tree.getProperty (TreskIds::treskRecenetOpenedPanelFiles).toString(), file.getFullPathName());
    EXPECT_EQ (tree.getProperty (TreskIds::treskLastBrowsedFileDirectory).toString(), home.getFullPathName());

    // The next dialog starts in the folder of the file opened, not on it.
    dialogs().records.clear();
    // The queue is empty again, so this dialog is cancelled as well. Only the folder it would have
    // started in matters.
    manager->openPanel();
    ASSERT_EQ (dialogs().count ("open"), 1);
    EXPECT_EQ (dialogs().records.back().initialFile, home);

    // A file kept there by older settings: its folder.
    tree.setProperty (TreskIds::treskLastBrowsedFileDirectory, broken.getFullPathName(), nullptr);
    // The setting now names an existing file, so the dialog must start in that file's parent
    // folder.
    manager->openPanel();
    EXPECT_EQ (dialogs().records.back().initialFile, other);
}

TEST_F (TreskManagerTest, ASavedFileEntersTheRecentListOnce)
{
    auto& tree = manager->getManagerTree();
    auto& panel = add ("Saved");
    const auto folder = home.getChildFile ("saved");
    ASSERT_TRUE (folder.createDirectory());

    // The file field has three cases: nullptr when no dialog is expected, an empty string for a
    // cancelled dialog, and otherwise a name inside the test folder.
    struct Step
    {
        const char* what;
        int command;              // 0: Save
        const char* file;         // chosen in the dialog (nullptr: none asked)
        const char* recent;       // the recent list afterwards, by file names
    };

    // The steps run on one panel and build on each other. A Save As puts its file in front, while
    // a plain save, a binary copy and a cancelled dialog leave the list alone. Older entries are
    // not removed: saving as A.panel again turns "B;A" into "A;B;A".
    const Step steps[] = {
        { "Save As",                        0x4001, "A.panel",   "A.panel" },
        { "Save to its own file",           0,      nullptr,     "A.panel" },
        { "Save As compressed XML",         0x4002, "B.panelz",  "B.panelz;A.panel" },
        { "Save again",                     0,      nullptr,     "B.panelz;A.panel" },
        { "A binary copy: the panel stays", 0x4003, "C.bpanel",  "B.panelz;A.panel" },
        { "Save As the first one again",    0x4001, "A.panel",   "A.panel;B.panelz;A.panel" },
        { "Save As, cancelled",             0x4001, "",          "A.panel;B.panelz;A.panel" },
    };

    for (auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        // Drops an answer an earlier step may have left, so that it cannot be taken for this
        // step's choice.
        dialogs().files.clear();
        // The empty string becomes a default juce::File, which stands for the cancelled dialog.
        if (step.file != nullptr)
            dialogs().files.push_back (*step.file != 0 ? folder.getChildFile (step.file) : juce::File());

        if (step.command == 0)
            EXPECT_EQ (panel.savePanel(), juce::String());
        else
            panel.savePanelAs (step.command);

        juce::StringArray names;
        // The list is kept as one string, split at semicolons outside quotes.
        names.addTokens (tree.getProperty (TreskIds::treskRecenetOpenedPanelFiles).toString(), ";", "\"'");
        // Taken by reference because the full path is first checked for its folder and then
        // overwritten with the bare file name, which the joined string below needs.
        for (auto& entry : names)
        {
            EXPECT_EQ (juce::File (entry).getParentDirectory(), folder) << entry;
            entry = juce::File (entry).getFileName();
        }

        EXPECT_EQ (names.joinIntoString (";"), juce::String (step.recent));
        EXPECT_EQ (tree.getProperty (TreskIds::treskLastBrowsedFileDirectory).toString(), folder.getFullPathName());
    }
}

TEST_F (TreskManagerTest, APanelFileNamedOnTheCommandLineOpensInTheManager)
{
    auto& source = makePanel ("From the command line");
    const auto file = home.getChildFile ("cli.bpanelz");
    ASSERT_EQ (TreskPanel::savePanelBin (file, &source, true), juce::String());

    // Checked first, because the next line calls it and an empty opener could not be called.
    ASSERT_TRUE (TreskApplication::panelFileOpener() != nullptr);
    TreskApplication::panelFileOpener() (TreskApplication::getPanelFileFromCommandLine ("\"" + file.getFullPathName() + "\""));

    ASSERT_EQ (manager->getNumPanels(), 1);
    EXPECT_EQ (manager->getPanel (0)->getProperty (TreskIds::name).toString(), juce::String ("From the command line"));

    // A relative name is taken from the current folder; one that names no
    // file gives the errors of any file that does not open.
    TreskLog log;
    TreskLogCapture capture (log);
    // The current folder belongs to the whole process, so it must be put back even when an ASSERT
    // leaves the test early; the destructor sees to that. The object has to exist before the
    // folder is changed, since it notes the old one when it is created.
    struct CurrentFolder
    {
        juce::File previous = juce::File::getCurrentWorkingDirectory();
        ~CurrentFolder() { previous.setAsCurrentWorkingDirectory(); }
    } restore;
    ASSERT_TRUE (home.setAsCurrentWorkingDirectory());

    // An error text that ends in ": " is completed with the full path of the file, as for the
    // binary reader. The XML reader's text is compared as it stands.
    struct Case { const char* line; bool opens; const char* error; };
    const Case cases[] = {
        { "cli.bpanelz", true, nullptr },
        { "\"./cli.bpanelz\"", true, nullptr },
        { "missing.panel", false, "TreskPanel::openXmlPanel can't open panel" },
        { "missing.bpanel", false, "TreskPanel::openBinPanel can't create input stream for file: " },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        // Cleared per case, so that a line logged by an earlier one cannot satisfy this one.
        capture.messages.clear();
        const int before = manager->getNumPanels();

        auto logged = [&] (const juce::String& text, int level)
        {
            return std::any_of (capture.messages.begin(), capture.messages.end(),
                                [&] (auto& m) { return m.level == level && m.message == text; });
        };

        TreskApplication::panelFileOpener() (TreskApplication::getPanelFileFromCommandLine (c.line));

        // Used only for the failing cases, whose lines are plain file names. For the quoted line
        // the quotes would end up in the path, but nothing is compared with it then.
        const auto missing = home.getChildFile (c.line).getFullPathName();
        const auto refused = "TreskManager::openPanelFromFile can't open " + missing;
        if (c.error != nullptr)
        {
            // The refusal has to be waited for. The reader's own error line is looked up further
            // down without waiting, so it is expected to have arrived by then.
            EXPECT_TRUE (pumpUntil ([&] { return logged (refused, TreskLog::Warn); }, 2000));
        }

        ASSERT_EQ (manager->getNumPanels(), before + (c.opens ? 1 : 0));
        if (c.opens)
        {
            // The count from before the call is also the index of the panel that was added, as new
            // panels go to the end.
            EXPECT_EQ (manager->getPanel (before)->getProperty (TreskIds::panelFilePath).toString(), file.getFullPathName());
        }
        else
        {
            EXPECT_TRUE (logged (juce::String (c.error) + (juce::String (c.error).endsWith (": ") ? missing : juce::String()),
                                 TreskLog::Error));
        }
    }
}

TEST_F (TreskManagerTest, RecentFilesKeepTheTenNewestFirst)
{
    auto& tree = manager->getManagerTree();
    juce::StringArray expected;

    // The paths do not exist on disk; the list deals with them as text. Eleven are added, one more
    // than it keeps.
    for (int i = 1; i <= 11; ++i)
    {
        const auto path = "/panels/p" + juce::String (i) + ".panel";
        manager->addRecentFile (path);
        expected.insert (0, path);
    }

    // Index 10 is the eleventh and oldest entry, p1, which leaves p11 down to p2.
    expected.removeRange (10, 1);
    EXPECT_EQ (tree.getProperty (TreskIds::treskRecenetOpenedPanelFiles).toString(), expected.joinIntoString (";"));
    EXPECT_EQ (tree.getProperty (TreskIds::treskLastBrowsedFileDirectory).toString(), juce::String ("/panels"));

    // Adding the path already in front lists it twice, since duplicates are not merged. The limit
    // of ten still holds, so the oldest entry drops out.
    manager->addRecentFile ("/panels/p11.panel");
    juce::StringArray listed;
    listed.addTokens (tree.getProperty (TreskIds::treskRecenetOpenedPanelFiles).toString(), ";", "\"'");
    EXPECT_EQ (listed.size(), 10);
    EXPECT_EQ (listed[0], juce::String ("/panels/p11.panel"));
    EXPECT_EQ (listed[1], juce::String ("/panels/p11.panel"));

    // Quoted entries are not split at their ";".
    tree.setProperty (TreskIds::treskRecenetOpenedPanelFiles, "\"/a;b.panel\";/c.panel", nullptr);
    // The quotes are kept when the list is written back, so the entry stays whole the next time it
    // is split.
    manager->addRecentFile ("/d.panel");
    EXPECT_EQ (tree.getProperty (TreskIds::treskRecenetOpenedPanelFiles).toString(),
               juce::String ("/d.panel;\"/a;b.panel\";/c.panel"));
}

//==============================================================================
TEST_F (TreskManagerTest, EditorSizeComesFromTheActivePanelInTheSingleModes)
{
    // Declared before the editor that refers to it, so that it is destroyed after the editor.
    TreskProcessor processor;
    manager->setInstanceMode (TreskManager::InstanceSingle);
    auto& panel = add ("Solo");
    panel.getEditor (false)->setProperty (TreskIds::uiPanelCanvasRectangle, "0 0 640 480");
    panel.getEditor (false)->setProperty (TreskIds::uiPanelMenuBarVisible, false);   // no menu bar to add

    // The mode, the canvas rectangle and the hidden menu bar are set beforehand because the editor
    // already registers with the manager and takes its size while it is constructed: "0 0 640 480"
    // gives 640 by 480.
    TreskEditor editor (processor, *manager);
    EXPECT_EQ (manager->getEditor(), &editor);
    EXPECT_EQ (editor.getWidth(), 640);
    EXPECT_EQ (editor.getHeight(), 480);

    // Saved bounds win.
    editor.setSize (300, 200);
    manager->getManagerTree().setProperty (TreskIds::treskEditorBounds, "0 0 900 700", nullptr);
    manager->restoreEditorSize();
    // With bounds saved, restoreEditorSize() keeps its hands off: the editor neither goes back to
    // the panel's 640 by 480 nor takes on 900 by 700 here.
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 300, 200));

    // The multi mode leaves it alone.
    manager->getManagerTree().setProperty (TreskIds::treskEditorBounds, "", nullptr);
    // The saved bounds were emptied first, so an unchanged size can now only be due to the mode.
    manager->setInstanceMode (TreskManager::InstanceMulti);
    manager->restoreEditorSize();
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 300, 200));

    // Same empty bounds, same call, only the mode differs: the restricted single mode takes the
    // panel's size again.
    manager->setInstanceMode (TreskManager::InstanceSingleRestriced);
    manager->restoreEditorSize();
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 640, 480));
}
