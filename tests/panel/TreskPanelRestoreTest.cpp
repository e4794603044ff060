/*
 * Checks what a panel holds, says and sends once a saved tree has been put into it. The tests
 * build that tree in memory, pass it to restoreState() on a new panel and, where the instance mode
 * leaves the second step open, call initAfterLoad(), which sets the values, sends MIDI and runs
 * luaPanelLoaded. Script calls, dialogs, log lines, widget notices and MIDI blocks are recorded,
 * so that order can be compared as well as outcome. Script methods and dialog answers must be in
 * place before the restore, because it uses them on its way. Several tests end by requiring that
 * nothing is left to undo or to save.
 */
#include "TreskPanelMidiFixture.h"

#include "app/TreskPanelWindowManager.h"
#include "panel/TreskPanelUndoManager.h"
#include "TreskScriptedDialogs.h"

#include "BuiltInResources.h"
#include "foundation/TreskFontManager.h"
#include "panel/TreskPanelResourceManager.h"
#include "panel_editor/TreskComponentSelection.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "panel_editor/TreskPanelEditor.h"

namespace
{
    /** Property changes of one tree, by name. */
    struct PropertyRecorder : public juce::ValueTree::Listener
    {
        // Listeners belong to the ValueTree object they were added to, not to the shared node
        // behind it. The recorder therefore registers on its own member copy, which lives exactly
        // as long as the registration.
        explicit PropertyRecorder (juce::ValueTree t) : tree (t) { tree.addListener (this); }
        ~PropertyRecorder() override { tree.removeListener (this); }

        void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& id) override
        {
            // A listener also hears changes in the children of its tree; those are left out here,
            // so the list holds the panel's own properties only.
            if (changed == tree)
                names.add (id.toString());
        }

        juce::ValueTree tree;
        juce::StringArray names;
    };

    // Builds the least that a restore accepts as a modulator: a name, a value, a maximum and a
    // component child that names the widget type. Tests for broken input start from this tree and
    // take one of those parts away.
    juce::ValueTree savedModulator (const juce::String& name, const juce::Identifier& type, double value)
    {
        juce::ValueTree m (TreskIds::modulator);
        m.setProperty (TreskIds::name, name, nullptr);
        m.setProperty (TreskIds::modulatorValue, value, nullptr);
        m.setProperty (TreskIds::modulatorMax, 127, nullptr);

        juce::ValueTree widget (TreskIds::component);
        widget.setProperty (TreskIds::uiType, type.toString(), nullptr);
        m.appendChild (widget, nullptr);
        return m;
    }

    /** A saved panel with an editor child and the given modulators. */
    juce::ValueTree savedPanel (std::initializer_list<juce::ValueTree> modulators = {})
    {
        // With a file path set, the restore does not have to invent one in the documents folder.
        // The modulators become children of this tree, and a node can have one parent only, so the
        // same modulator tree must not be passed for two panels.
        juce::ValueTree saved (TreskIds::panel);
        saved.setProperty (TreskIds::name, "Restored", nullptr);
        saved.setProperty (TreskIds::panelFilePath, "/p/Restored.panel", nullptr);
        saved.appendChild (juce::ValueTree (TreskIds::uiPanelEditor), nullptr);

        for (auto& m : modulators)
            saved.appendChild (m, nullptr);

        return saved;
    }
}

/** Fresh panels, still restoring as the manager makes them, with test widgets
    and a record of every script call. */
class TreskPanelRestoreTest : public TreskModulatorTest
{
protected:
    // The panel is returned while its restore state is still on. That state ends with
    // restoreState(), and until then initAfterLoad() does nothing and modulator names are not made
    // unique.
    TreskPanel& freshPanel()
    {
        auto& p = makePanel ("Fresh");
        // Besides name and arguments, each record keeps how many modulators and imported fonts
        // existed at the moment of the call. That is how a test can tell whether a script ran
        // before or after a loading step, for instance 0 modulators in luaPanelBeforeLoad against
        // 2 in luaPanelRestoreState.
        p.getLuaManager()->getMethodManager().callObserver = [this, &p] (TreskLuaMethod* m, const juce::Array<juce::var>& args)
        {
            calls.push_back ({ m->getName(), args, p.getNumModulators(),
                               manager->getFontManager().getImportedFonts().size() });
            return juce::var();
        };
        return p;
    }

    /** Valid methods named like the properties they serve, referenced from
        the saved tree. */
    void addPanelMethods (TreskPanel& p, juce::ValueTree& saved)
    {
        // The methods live in the panel and the references to them in the saved tree, so this has
        // to be called before the restore, with the same panel and tree that the restore is given.
        auto& methods = p.getLuaManager()->getMethodManager();

        for (auto* id : { &TreskIds::luaPanelBeforeLoad, &TreskIds::luaPanelResourcesLoaded, &TreskIds::luaPanelRestoreState,
                          &TreskIds::luaPanelLoaded, &TreskIds::luaPanelSaved })
        {
            methods.addMethod ({}, id->toString(), {}, {}, juce::Uuid(), false);
            methods.getMethod (id->toString())->setValid (true);
            // The property and the method share one name, so a recorded call tells directly which
            // property led to it.
            saved.setProperty (*id, id->toString(), nullptr);
        }
    }

    /** Restores, and takes the editor the restore made as the panel area would. */
    juce::String restore (TreskPanel& p, const juce::ValueTree& saved)
    {
        const auto result = p.restoreState (saved);

        // The editors list takes ownership of what the restore created. The search comes first
        // because one editor held by two owners would be deleted twice. It runs after a failed
        // restore as well, when there may be no editor to take.
        if (auto* ed = p.getEditor (false))
            if (std::none_of (editors.begin(), editors.end(), [ed] (auto& e) { return e.get() == ed; }))
                editors.emplace_back (ed);

        return result;
    }

    juce::StringArray calledNames() const
    {
        juce::StringArray names;
        for (auto& c : calls)
            names.add (c.name);
        return names;
    }

    static TreskScriptedDialogs& dialogs() { return TreskScriptedDialogs::get(); }

    /** A panel resource of the built-in LCD face. */
    void addFontResource (TreskPanel& p)
    {
        // The face goes through a file because resources are added from files. The assertions
        // leave only this helper when they fail; the calling test goes on and has to notice the
        // missing font by itself.
        int size = 0;
        const auto* data = BuiltInResources::getNamedResource ("FONT_LCD_ttf", size);
        ASSERT_NE (data, nullptr);
        const auto file = home.getChildFile ("src/lcd.ttf");
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (data, (size_t) size));
        ASSERT_TRUE (p.getResourceManager().addResource (file).wasOk());
    }

    // Filled by position in the observer, so a new member has to be added in both places. The
    // arguments are copied and can be examined long after the call has returned.
    struct Call { juce::String name; juce::Array<juce::var> args; int modulators; int importedFonts; };
    std::vector<Call> calls;
};

// A path missing from the saved tree is replaced by a free file name in the documents folder. A
// missing scheme is left missing, so that a panel without one can be told from a panel with a
// stored value.
TEST_F (TreskPanelRestoreTest, SchemeAndFileNameFollowTheSavedTree)
{
    const auto documents = TreskHostEnvironment::get().getDocumentsFolder();
    documents.createDirectory();

    struct Case
    {
        juce::var scheme;          // void: not in the saved tree
        juce::var filePath;        // void: not in the saved tree
        const char* fileToCreate;  // in the documents folder, before the restore
        bool expectScheme;
        int expectedScheme;
        juce::String expectedPath;
    };

    // The rows build on each other, since a file created for one stays for the next. Row five
    // creates TreskPanel.panel, so the free name is TreskPanel(2).panel; row six adds that one as
    // well, and the result moves on to TreskPanel(3).panel.
    const Case cases[] = {
        { {}, "/p/A.panel", nullptr, false, 0, "/p/A.panel" },
        { 4,  "/p/A.panel", nullptr, true,  4, "/p/A.panel" },
        { 1,  "/p/A.panel", nullptr, true,  1, "/p/A.panel" },
        { 4,  {}, nullptr,            true,  4, documents.getChildFile ("TreskPanel.panel").getFullPathName() },
        { 4,  {}, "TreskPanel.panel", true,  4, documents.getChildFile ("TreskPanel(2).panel").getFullPathName() },
        { 4,  {}, "TreskPanel(2).panel", true, 4, documents.getChildFile ("TreskPanel(3).panel").getFullPathName() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expectedPath + " scheme " + c.scheme.toString());
        if (c.fileToCreate != nullptr)
            ASSERT_TRUE (documents.getChildFile (c.fileToCreate).create());

        juce::ValueTree saved (TreskIds::panel);
        if (! c.scheme.isVoid())
            saved.setProperty (TreskIds::panelScheme, c.scheme, nullptr);
        if (! c.filePath.isVoid())
            saved.setProperty (TreskIds::panelFilePath, c.filePath, nullptr);

        auto& p = freshPanel();
        ASSERT_EQ (restore (p, saved), "");
        // Reading an absent property as a number gives 0, so the value alone could not show that
        // the scheme is missing; hence the separate test for its presence.
        EXPECT_EQ (p.getObjectTree().hasProperty (TreskIds::panelScheme), c.expectScheme);
        EXPECT_EQ ((int) p.getProperty (TreskIds::panelScheme), c.expectedScheme);
        EXPECT_EQ (p.getProperty (TreskIds::panelFilePath).toString(), c.expectedPath);
        EXPECT_FALSE (p.getRestoreState());
    }
}

TEST_F (TreskPanelRestoreTest, AnEditorComesWithAnEditorChildOrWithWidgets)
{
    struct Case { const char* name; bool editorChild, modulator; int modulators; };
    const Case cases[] = {
        { "neither",               false, false, 0 },
        { "editor child only",     true,  false, 0 },
        { "widgets only",          false, true,  1 },   // the editor's defaults hold
        { "both",                  true,  true,  1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& p = freshPanel();
        // savedPanel() puts in an editor child every time, so the rows without one take it out
        // again before the restore.
        auto saved = c.modulator ? savedPanel ({ savedModulator ("Cutoff", TreskIds::uiSlider, 3) }) : savedPanel();
        if (! c.editorChild)
            saved.removeChild (saved.getChildWithName (TreskIds::uiPanelEditor), nullptr);

        ASSERT_EQ (restore (p, saved), "");
        // Either part is enough to get an editor, because widgets need a canvas to sit on even
        // when the saved tree says nothing about the editor itself.
        EXPECT_EQ (p.getEditor (false) != nullptr, c.editorChild || c.modulator);
        EXPECT_EQ (p.getNumModulators(), c.modulators);

        if (c.modulator)
            EXPECT_TRUE (p.getCanvas()->isParentOf (p.getModulatorByIndex (0)->getComponent()));
    }
}

// One unusable modulator must not stop the load: it is logged and left out, and the ones after it
// still arrive.
TEST_F (TreskPanelRestoreTest, EditorChildBringsModulatorsAndSkipsBrokenOnes)
{
    TreskLog log;
    TreskLogCapture capture (log);

    // Two kinds of damage are tried: one modulator without its component child, and one whose
    // component child has lost its widget type.
    auto noWidget = savedModulator ("Lost", TreskIds::uiSlider, 0);
    noWidget.removeAllChildren (nullptr);

    auto noType = savedModulator ("Untyped", TreskIds::uiSlider, 0);
    noType.getChildWithName (TreskIds::component).removeProperty (TreskIds::uiType, nullptr);

    auto saved = savedPanel ({ savedModulator ("Cutoff", TreskIds::uiSlider, 30),
                               noType,
                               noWidget,
                               savedModulator ("Power", TreskIds::uiToggleButton, 1) });
    saved.getChildWithName (TreskIds::uiPanelEditor).setProperty (TreskIds::uiPanelEditMode, false, nullptr);

    auto& p = freshPanel();
    ASSERT_EQ (restore (p, saved), "");

    ASSERT_NE (p.getEditor (false), nullptr);
    EXPECT_TRUE (p.getEditor (false)->getObjectTree().hasProperty (TreskIds::uiPanelEditMode));
    // Four modulators were saved and two survive. The indices close up, so Power, saved as the
    // fourth, is found at index 1.
    ASSERT_EQ (p.getNumModulators(), 2);
    EXPECT_EQ (p.getModulatorByIndex (0)->getName(), "Cutoff");
    EXPECT_EQ (p.getModulatorByIndex (1)->getName(), "Power");
    EXPECT_EQ (p.getModulatorByName ("Cutoff"), p.getModulatorByIndex (0));
    // A modulator restored with its own name must not be found under a numbered name as well.
    EXPECT_EQ (p.getModulatorByName ("modulator-1"), nullptr);
    EXPECT_NE (p.getModulatorByIndex (1)->getComponent(), nullptr);
    EXPECT_TRUE (manager->containsModulator (p.getModulatorByIndex (1)));

    EXPECT_TRUE (logged (capture, TreskLog::Error, "TreskPanelCanvas::addNewComponent a modulator without a component "
                                                   "was attempted, not possible when adding from a ValueTree"));

    // Both kinds of damage end in the same warning, which carries the name of the modulator that
    // was lost.
    for (auto* name : { "Untyped", "Lost" })
        EXPECT_TRUE (logged (capture, TreskLog::Warn, juce::String ("TreskPanelCanvas::restoreState failed to add component: ") + name));

    // The ERROR line also opens the log's alert; it must not reach the next test.
    EXPECT_TRUE (pumpUntil ([] { return TreskScriptedDialogs::get().count ("modal") > 0; }));
    TreskScriptedDialogs::get().records.clear();

    EXPECT_FALSE (p.getUndoManager()->canUndo());
    EXPECT_FALSE (p.hasUnsavedChanges());
}

// An embedded licence is shown before any script runs or widget is made, so a refusal leaves a
// panel with its properties but without editor, modulators or script calls, and with its restore
// state ended.
TEST_F (TreskPanelRestoreTest, RefusedLicenceStopsTheLoad)
{
    juce::ValueTree exportList (TreskIds::resourceExportList);
    juce::ValueTree licence (TreskIds::resourceLicense);
    licence.setProperty (TreskIds::resourceData, "Be nice", nullptr);
    exportList.appendChild (licence, nullptr);

    auto saved = savedPanel ({ savedModulator ("Cutoff", TreskIds::uiSlider, 3) });
    saved.appendChild (exportList, nullptr);
    saved.setProperty (TreskIds::panelMidiSnapshotAfterLoad, true, nullptr);

    auto& p = freshPanel();
    addPanelMethods (p, saved);
    // The answer has to be queued before the restore, because the question is asked inside it; 0
    // stands for refusal.
    dialogs().answers.push_back (0);   // "No" to the licence

    EXPECT_EQ (restore (p, saved), "User did not agree to embedded license");

    ASSERT_EQ (dialogs().count ("license"), 1);
    ASSERT_EQ (dialogs().count ("modal"), 1);
    // Two dialogs are on record, the licence question and then this warning, so the last record is
    // the warning.
    const auto& alert = dialogs().records.back();
    EXPECT_EQ (alert.title, "WARNING");
    EXPECT_EQ (alert.message, "Failed to load panel: User did not agree to embedded license");
    EXPECT_EQ (alert.buttons, juce::StringArray ({ "OK" }));

    EXPECT_FALSE (p.getRestoreState());
    // The methods were registered and referenced, so an empty list means that not even
    // luaPanelBeforeLoad was reached.
    EXPECT_TRUE (calls.empty()) << calledNames().joinIntoString (",");
    EXPECT_EQ (p.getEditor (false), nullptr);
    EXPECT_EQ (p.getNumModulators(), 0);

    // What came before the import stays.
    EXPECT_EQ (p.getProperty (TreskIds::panelFilePath).toString(), "/p/Restored.panel");
    EXPECT_EQ (p.getProperty (TreskIds::name).toString(), "Restored");
    EXPECT_FALSE (p.getUndoManager()->canUndo());
    EXPECT_FALSE (p.hasUnsavedChanges());
}

// initAfterLoad() has to return at once while the restore state is on, whatever the properties ask
// for. Otherwise scripts would run and MIDI would be sent for a panel that is only half there.
TEST_F (TreskPanelRestoreTest, AfterLoadWhileRestoringDoesNothing)
{
    TreskLog log;
    TreskLogCapture capture (log);

    auto& p = freshPanel();
    juce::ValueTree saved (TreskIds::panel);
    addPanelMethods (p, saved);
    // The properties are copied straight into the panel instead of going through restoreState(),
    // which would end the restore state that this test depends on.
    p.getObjectTree().copyPropertiesFrom (saved, nullptr);
    p.setProperty (TreskIds::panelMidiSnapshotAfterLoad, true);
    p.setProperty (TreskIds::uiPanelEditMode, false);
    ASSERT_TRUE (p.getRestoreState());

    p.initAfterLoad (true);

    EXPECT_TRUE (calls.empty());
    EXPECT_FALSE (p.getBootstrapState());
    EXPECT_TRUE (p.getEditMode() == false);

    // The marker is logged after the step. Once it has reached the capture, whatever the step
    // might have logged is there too, so not finding the snapshot line means that it was not
    // written.
    log.logMessage ("-- end", TreskLog::Debug);
    ASSERT_TRUE (logged (capture, TreskLog::Debug, "-- end"));
    for (auto& m : capture.messages)
        EXPECT_NE (m.message, "Snapshot on load selected, sending now");
}

// Scripts are called at fixed points: before anything is loaded, after resources and fonts are in,
// and after the modulators exist. The last call, luaPanelLoaded, belongs to the after-load step,
// which only the InstanceMulti mode runs inside the restore.
TEST_F (TreskPanelRestoreTest, ScriptsHearTheLoadInOrder)
{
    juce::ValueTree custom (TreskIds::panelCustomData);
    custom.setProperty ("memo", "kept", nullptr);

    for (int mode : { (int) TreskManager::InstanceMulti, (int) TreskManager::InstanceSingle,
                      (int) TreskManager::InstanceSingleRestriced, (int) TreskManager::InstanceMultiEngine })
    {
        SCOPED_TRACE (mode);
        // The mode decides how far restoreState() goes by itself, so it is set before the panel is
        // made and restored.
        manager->setInstanceMode (mode);
        calls.clear();

        auto saved = savedPanel ({ savedModulator ("Cutoff", TreskIds::uiSlider, 3),
                                   savedModulator ("Power", TreskIds::uiToggleButton, 1) });
        // A node can have only one parent and this tree is used in four rounds, so each saved
        // panel receives its own copy.
        saved.appendChild (custom.createCopy(), nullptr);

        auto& p = freshPanel();
        addPanelMethods (p, saved);
        addFontResource (p);
        // The font manager is shared by the panels, and a previous round leaves its font imported.
        // Reloading for a panel without fonts brings the count back to 0, which the first recorded
        // call is then compared with.
        manager->getFontManager().reloadImportedFonts (&makePanel ("Empty"));
        ASSERT_EQ (restore (p, saved), "");

        juce::StringArray expected { "luaPanelBeforeLoad", "luaPanelResourcesLoaded", "luaPanelRestoreState" };
        if (mode == TreskManager::InstanceMulti)
            expected.add ("luaPanelLoaded");
        ASSERT_EQ (calledNames(), expected);

        // The panel's fonts are imported between the two.
        EXPECT_EQ (calls[0].importedFonts, 0);
        EXPECT_EQ (calls[1].importedFonts, 1);

        // The modulators appear between the second and the third call: a script in
        // luaPanelResourcesLoaded can use the fonts but finds no widgets yet.
        EXPECT_EQ (calls[0].modulators, 0);
        EXPECT_EQ (calls[1].modulators, 0);
        EXPECT_EQ (calls[2].modulators, 2);
        EXPECT_TRUE (calls[0].args.isEmpty());
        EXPECT_TRUE (calls[1].args.isEmpty());

        ASSERT_EQ (calls[2].args.size(), 1);
        // The custom data is handed to the script as XML text, not as a tree, so the comparison is
        // made with the same text form.
        EXPECT_EQ (calls[2].args[0].toString(), custom.toXmlString());

        if (mode == TreskManager::InstanceMulti)
        {
            ASSERT_EQ (calls[3].args.size(), 1);
            EXPECT_EQ ((int) calls[3].args[0], mode);
        }

        // The other modes run the after-load step later; it hears the mode.
        calls.clear();
        // In InstanceMulti mode this is a second run of the step, and the script hears it again;
        // in the other three modes it is the first.
        p.initAfterLoad (false);
        ASSERT_EQ (calledNames(), juce::StringArray ({ "luaPanelLoaded" }));
        EXPECT_EQ ((int) calls[0].args[0], mode);
    }
}

// Setting the saved values, window list and edit mode is part of loading and not an edit by the
// user, so it must leave neither undo steps nor the mark for unsaved changes.
TEST_F (TreskPanelRestoreTest, LoadedPanelHasNoHistoryAndNoChanges)
{
    TreskLog log;
    TreskLogCapture capture (log);

    auto saved = savedPanel ({ savedModulator ("Cutoff", TreskIds::uiSlider, 30),
                               savedModulator ("Power", TreskIds::uiToggleButton, 1) });
    saved.setProperty (TreskIds::panelMidiSnapshotAfterLoad, true, nullptr);
    saved.setProperty (TreskIds::uiPanelEditMode, false, nullptr);
    saved.setProperty (TreskIds::panelGlobalVariables, "1:2:3", nullptr);

    juce::ValueTree windows (TreskIds::uiWindowManager);
    windows.setProperty ("openWindows", "console", nullptr);
    saved.appendChild (windows, nullptr);

    // A single-panel instance: the saved values wait for the after-load step,
    // which sets and sends them.
    manager->setInstanceMode (TreskManager::InstanceSingle);
    auto& p = freshPanel();
    ASSERT_EQ (restore (p, saved), "");
    // The saved tree names no script methods, so no call may be recorded, even though the observer
    // is in place.
    EXPECT_TRUE (calls.empty());
    p.initAfterLoad (true);

    // The live value and the stored property are checked separately, since the processor can hold
    // a new value before the property has been written.
    EXPECT_EQ ((int) p.getModulatorByName ("Cutoff")->getModulatorValue(), 30);
    EXPECT_EQ ((int) p.getModulatorByName ("Cutoff")->getProperty (TreskIds::modulatorValue), 30);
    EXPECT_EQ (TreskPanelWindowManager::of (p).getManagerTree().getProperty ("openWindows").toString(), "console");
    EXPECT_FALSE (p.getEditMode());
    EXPECT_FALSE (p.getBootstrapState());
    EXPECT_TRUE (logged (capture, TreskLog::Info, "Snapshot on load selected, sending now"));

    EXPECT_FALSE (p.getUndoManager()->canUndo());
    EXPECT_FALSE (p.hasUnsavedChanges());
    // An asterisk at the end of the window title marks unsaved changes.
    EXPECT_FALSE (p.getPanelWindowTitle().endsWith ("*"));
}

TEST_F (TreskPanelRestoreTest, BeforeSaveTheScriptHearsTheKindAndValuesLand)
{
    juce::ValueTree saved = savedPanel ({ savedModulator ("Cutoff", TreskIds::uiSlider, 3) });
    auto& p = freshPanel();
    addPanelMethods (p, saved);
    ASSERT_EQ (restore (p, saved), "");
    // Drops the calls made by the load, so that only the ones caused by saving are compared.
    calls.clear();

    auto* cutoff = p.getModulatorByName ("Cutoff");
    // The value goes to the processor and may not have reached the tree yet. prepareForSave() has
    // to bring it there, or the file would hold the old 3 instead of 77.
    cutoff->getProcessor().setValueGeneric ({ 77.0, changedByGUI });

    const auto target = home.getChildFile ("Out.panel");
    p.prepareForSave (PanelFileXML, target);

    ASSERT_EQ (calledNames(), juce::StringArray ({ "luaPanelSaved" }));
    ASSERT_EQ (calls[0].args.size(), 2);
    // The script receives the kind of save as a number, 0 for PanelFileXML, followed by the full
    // path of the target file.
    EXPECT_EQ ((int) calls[0].args[0], 0);
    EXPECT_EQ (calls[0].args[1].toString(), target.getFullPathName());
    EXPECT_EQ ((int) cutoff->getProperty (TreskIds::modulatorValue), 77);
}

TEST_F (TreskPanelRestoreTest, NameLookupsFollowRenamesAndListOrder)
{
    // While restoring names are kept as given, so several may share one.
    auto& p = freshPanel();
    auto* a = p.createNewModulator (TreskIds::uiSlider);
    auto* b = p.createNewModulator (TreskIds::uiSlider);
    auto* c = p.createNewModulator (TreskIds::uiSlider);

    struct Step { TreskModulator* renamed; const char* name; const char* lookup; TreskModulator* expected; };
    // The steps are cumulative. After the third one a, b and c are all called Cutoff and a, first
    // in the list, is found. Renaming a hands the name to b, and renaming b hands it to c. When c
    // also becomes Env, b still wins because it comes earlier, no matter who was renamed last.
    const Step steps[] = {
        { c, "Cutoff", "Cutoff", c },
        { a, "Cutoff", "Cutoff", a },              // an earlier holder wins
        { b, "Cutoff", "Cutoff", a },
        { a, "Reso",   "Cutoff", b },              // the next in list order takes over
        { a, "Reso",   "Reso",   a },
        { b, "Env",    "Cutoff", c },
        { c, "Env",    "Env",    b },
        { c, "Gone",   "modulator-1", nullptr },
    };

    for (const auto& s : steps)
    {
        s.renamed->setProperty (TreskIds::name, s.name);
        EXPECT_EQ (p.getModulatorByName (s.lookup), s.expected) << s.name << " -> " << s.lookup;
    }

    // b was the last holder of Env, since c had moved on to Gone, so after the removal the name
    // must lead nowhere, and in particular not to the deleted modulator. The entry for c is
    // unaffected.
    p.removeModulator (b);
    EXPECT_EQ (p.getModulatorByName ("Env"), nullptr);
    EXPECT_EQ (p.getModulatorByName ("Gone"), c);
}

// Works with a MIDI backend that records opened devices and sent blocks. The restore() helper
// belongs to the other fixture, so tests here call restoreState() themselves and then
// adoptEditor().
class TreskPanelRestoreMidiTest : public TreskPanelMidiTest {};

// Restoring properties that already have the same values must not close and reopen MIDI devices,
// which would interrupt a running connection for nothing.
TEST_F (TreskPanelRestoreMidiTest, EqualSavedPropertiesLeaveTheDevicesAlone)
{
    auto& p = makePanel ("Fresh");
    p.setProperty (TreskIds::panelFilePath, "/p/Same.panel");
    p.setProperty (TreskIds::panelMidiOutputDevice, "Loop A");
    p.setProperty (TreskIds::panelMidiInputDevice, "Loop A");
    ASSERT_TRUE (backend->isOutputOpen ("out-a"));
    ASSERT_TRUE (backend->isInputOpen ("in-a"));
    // Being open afterwards would also be true of a device that was closed and opened again. The
    // number of attempts gives that away, so it is kept for comparison.
    const int outputOpens = backend->getOpenAttempts ("out-a");
    const int inputOpens = backend->getOpenAttempts ("in-a");

    juce::ValueTree saved (TreskIds::panel);
    saved.copyPropertiesFrom (p.getObjectTree(), nullptr);

    // Attached only now, so the property changes made while setting up the panel are not in the
    // list.
    PropertyRecorder recorder (p.getObjectTree());
    ASSERT_EQ (p.restoreState (saved), "");
    adoptEditor (p);

    // Removed first and written back: the scheme is the one property told.
    EXPECT_EQ (recorder.names, juce::StringArray ({ "panelScheme", "panelScheme" }));
    EXPECT_EQ ((int) p.getProperty (TreskIds::panelScheme), 4);
    EXPECT_TRUE (backend->isOutputOpen ("out-a"));
    EXPECT_TRUE (backend->isInputOpen ("in-a"));
    EXPECT_EQ (backend->getOpenAttempts ("out-a"), outputOpens);
    EXPECT_EQ (backend->getOpenAttempts ("in-a"), inputOpens);
}

// A saved panel with a controller, a SysEx and an NRPN modulator, a stored
// program and both on-load switches: after the load the values are the saved
// ones, the program change leaves first and the snapshot after it, incoming
// MIDI moves the controller, and nothing is left to undo or to save.
TEST_F (TreskPanelRestoreMidiTest, ASavedPanelComesBackPlayable)
{
    TreskLog log;
    TreskLogCapture capture (log);

    // Passing a ValueTree by value copies the handle, not the node: the child is added to the tree
    // that was given, and returning it merely allows the calls to be nested. The callback fills in
    // what differs between message types.
    auto withMessage = [] (juce::ValueTree modulator, std::function<void (juce::ValueTree&)> fill)
    {
        juce::ValueTree midi (TreskIds::midi);
        midi.setProperty (TreskIds::midiMessageChannel, 1, nullptr);
        fill (midi);
        modulator.appendChild (midi, nullptr);
        return modulator;
    };

    auto cutoff = withMessage (savedModulator ("Cutoff", TreskIds::uiSlider, 30), [] (juce::ValueTree& m)
    {
        // Controller 7 with value 30 on channel 1 becomes the bytes b0 07 1e.
        m.setProperty (TreskIds::midiMessageType, (int) CC, nullptr);
        m.setProperty (TreskIds::midiMessageTreskNumber, 7, nullptr);
    });
    auto sysex = withMessage (savedModulator ("Wave", TreskIds::uiSlider, 100), [] (juce::ValueTree& m)
    {
        m.setProperty (TreskIds::midiMessageType, (int) SysEx, nullptr);
        // The value takes the place of xx, so 100 gives f0 43 10 64 f7.
        m.setProperty (TreskIds::midiMessageSysExFormula, "F0 43 10 xx F7", nullptr);
    });
    auto nrpn = withMessage (savedModulator ("Depth", TreskIds::uiSlider, 5), [] (juce::ValueTree& m)
    {
        m.setProperty (TreskIds::midiMessageType, (int) Multi, nullptr);
        m.setProperty (TreskIds::midiMessageMultiList, getMultiMessageTemplate ("NRPN"), nullptr);
        // The number is split into two 7-bit halves: 300 = 2 * 128 + 44 gives b0 63 02 and b0 62
        // 2c. The value 5 is split the same way and follows as b0 06 00 and b0 26 05, so this
        // modulator sends four messages.
        m.setProperty (TreskIds::midiMessageTreskNumber, 300, nullptr);
    });

    auto saved = savedPanel ({ cutoff, sysex, nrpn });
    saved.setProperty (TreskIds::panelMidiOutputDevice, "Loop A", nullptr);
    saved.setProperty (TreskIds::panelMidiInputDevice, "Loop A", nullptr);
    saved.setProperty (TreskIds::panelMidiOutputChannelDevice, 1, nullptr);
    saved.setProperty (TreskIds::panelMidiProgram, 5, nullptr);
    saved.setProperty (TreskIds::panelMidiSendProgramChangeOnLoad, true, nullptr);
    saved.setProperty (TreskIds::panelMidiSnapshotAfterLoad, true, nullptr);
    saved.setProperty (TreskIds::panelMidiSnapshotDelay, 0, nullptr);
    saved.setProperty (TreskIds::uiPanelEditMode, false, nullptr);

    manager->setInstanceMode (TreskManager::InstanceSingle);
    auto& p = makePanel ("Fresh");
    ASSERT_EQ (p.restoreState (saved), "");
    adoptEditor (p);
    // Whatever was sent during the restore is dropped, which leaves the blocks of the after-load
    // step alone for the comparison.
    backend->clearSentBlocks();

    p.initAfterLoad (true);

    EXPECT_EQ ((int) p.getModulatorByName ("Cutoff")->getModulatorValue(), 30);
    EXPECT_EQ ((int) p.getModulatorByName ("Wave")->getModulatorValue(), 100);
    EXPECT_EQ ((int) p.getModulatorByName ("Depth")->getModulatorValue(), 5);
    EXPECT_TRUE (logged (capture, TreskLog::Info, "Snapshot on load selected, sending now"));
    EXPECT_FALSE (p.getEditMode());

    // Flattens the blocks into one hex string per message. How the messages are grouped into
    // blocks is thereby ignored and only their order counts.
    auto sentEvents = [this]
    {
        juce::StringArray events;
        for (auto& block : backend->getSentBlocks())
            for (auto& e : block.events)
                events.add (juce::String::toHexString (e.bytes.data(), (int) e.bytes.size(), 0));
        return events;
    };

    // The initial values leave first, then the stored program sends them again,
    // then the program change (bank MSB, bank LSB, program), then the
    // snapshot: one message per modulator.
    const juce::StringArray values { "b0071e", "f0431064f7", "b06302", "b0622c", "b00600", "b02605" };
    // Program 5 leaves as c0 05 on channel 1, after the two bank messages with value 0.
    const juce::StringArray programChange { "b00000", "b02000", "c005" };
    juce::StringArray expected;
    expected.addArray (values);
    expected.addArray (values);
    expected.addArray (programChange);
    expected.addArray (values);
    // Sending goes on after the call has returned, so the test waits for the expected number of
    // messages first and compares content and order afterwards.
    EXPECT_TRUE (pumpUntil ([&] { return sentEvents().size() >= expected.size(); }));
    EXPECT_EQ (sentEvents().joinIntoString (" "), expected.joinIntoString (" "));

    // MIDI input arrives on a thread of its own, which is imitated here. The join only ends the
    // injection; the new value shows up once messages have been pumped on the test's thread.
    std::thread ([this] { backend->injectMessage ("in-a", juce::MidiMessage::controllerEvent (1, 7, 64)); }).join();
    EXPECT_TRUE (pumpUntil ([&] { return (int) p.getModulatorByName ("Cutoff")->getModulatorValue() == 64; }));

    EXPECT_FALSE (p.getUndoManager()->canUndo());
    EXPECT_FALSE (p.hasUnsavedChanges());
}

namespace
{
    /** The entries of a comparator dump, frames left out, one per item. */
    juce::String tableEntries (const juce::String& dump)
    {
        // Keeps map headings, index and target lines and the starred entries of the multi-message
        // map. Tabs turn into spaces, so a line with a star, a space, a tab and Depth is kept as a
        // star, two spaces and Depth.
        juce::StringArray lines;
        lines.addLines (dump);
        juce::StringArray kept;
        for (auto& line : lines)
            if (line.contains ("MAP") || line.contains ("index=") || line.contains ("target=")
                || line.trim().startsWith ("* \t") || line.startsWith ("*\t"))
                kept.add (line.trim().replace ("\t", " "));
        return kept.joinIntoString ("|");
    }

    /** What a test widget was told: the values shown (with the change flag),
        the edit modes and the restore notices. */
    juce::String widgetRecord (TreskComponent* component)
    {
        // Widgets of another class keep no record and show up as a single dash.
        auto* widget = dynamic_cast<TreskTestWidget*> (component);
        if (widget == nullptr)
            return "-";

        juce::StringArray shown;
        for (auto& [value, sendChange] : widget->shownValues)
            shown.add (juce::String (value) + (sendChange ? "!" : ""));
        juce::String modes;
        for (bool mode : widget->editModes)
            modes << (mode ? "E" : "P");
        // As an example, "30,30,30 PP 1" reads: shown the value 30 three times without the change
        // flag, told twice to leave edit mode, and notified once of the restore. An exclamation
        // mark after a value would mean that the change flag was set.
        return shown.joinIntoString (",") + " " + modes + " " + juce::String (widget->restoredCalls);
    }
}

// A load in the single-panel mode, with and without the stored program: a
// link that moves another modulator's controller number, a script in
// luaPanelLoaded that moves one and gives another a controller message. The
// values, the published properties, what the widgets were told, the MIDI
// sent and both input tables are settled when the step returns, and received
// MIDI finds the numbers the tables hold.
TEST_F (TreskPanelRestoreMidiTest, AfterTheLoadValuesTextsAndTablesAreSettled)
{
    auto withMessage = [] (juce::ValueTree modulator, int type, int number, int channel, const juce::String& formula = {})
    {
        juce::ValueTree midi (TreskIds::midi);
        midi.setProperty (TreskIds::midiMessageType, type, nullptr);
        midi.setProperty (TreskIds::midiMessageTreskNumber, number, nullptr);
        midi.setProperty (TreskIds::midiMessageChannel, channel, nullptr);
        midi.setProperty (TreskIds::midiMessageChannelOverride, true, nullptr);
        // The formula and the multi-message list are stored only for the type that uses them, so a
        // plain controller message carries neither.
        if (type == (int) SysEx)
            midi.setProperty (TreskIds::midiMessageSysExFormula, formula, nullptr);
        if (type == (int) Multi)
            midi.setProperty (TreskIds::midiMessageMultiList, getMultiMessageTemplate ("NRPN"), nullptr);
        modulator.appendChild (midi, nullptr);
        return modulator;
    };

    // The link writes the value of Src into the controller number of Dst. Once it acts, Dst moves
    // from controller 40 to 21, the value saved here.
    auto source = withMessage (savedModulator ("Src", TreskIds::uiSlider, 21), (int) CC, 30, 1);
    source.setProperty (TreskIds::modulatorLinkedToModulator, "Dst", nullptr);
    source.setProperty (TreskIds::modulatorLinkedToModulatorProperty, "midiMessageTreskNumber", nullptr);
    source.setProperty (TreskIds::modulatorLinkedToComponent, 2, nullptr);

    // The list covers the message types side by side. Echo has a fractional value: 64.25 is kept
    // as it is in the modulator and the widget but leaves as 0x40, which is 64. Caption has no
    // message, so it appears in the settled text and not among the bytes sent.
    auto saved = savedPanel ({ withMessage (savedModulator ("Cutoff", TreskIds::uiSlider, 30), (int) CC, 7, 1),
                               withMessage (savedModulator ("Wave", TreskIds::uiSlider, 100), (int) SysEx, 0, 1, "F0 43 10 xx F7"),
                               withMessage (savedModulator ("Depth", TreskIds::uiSlider, 5), (int) Multi, 300, 1),
                               withMessage (savedModulator ("Echo", TreskIds::uiSlider, 64.25), (int) CC, 20, 2),
                               source,
                               withMessage (savedModulator ("Dst", TreskIds::uiSlider, 3), (int) CC, 40, 1),
                               savedModulator ("Caption", TreskIds::uiLabel, 0) });
    saved.setProperty (TreskIds::panelMidiOutputDevice, "Loop A", nullptr);
    saved.setProperty (TreskIds::panelMidiInputDevice, "Loop A", nullptr);
    saved.setProperty (TreskIds::panelMidiControllerDevice, "Loop A", nullptr);
    saved.setProperty (TreskIds::panelMidiOutputChannelDevice, 1, nullptr);
    saved.setProperty (TreskIds::luaPanelLoaded, "loaded", nullptr);

    manager->setInstanceMode (TreskManager::InstanceSingle);

    // The settled text has one entry per modulator: name=value/stored property/widget record/state
    // of the processor's update. The sent text lists the messages in hex, and dstNumber is the
    // controller under which the input table is expected to hold Dst.
    struct Case { bool withProgram; const char* settled; const char* sent; int dstNumber; };
    const Case cases[] = {
        // The initial values, then the program sends them again; the link
        // has moved Dst to number 21 in between.
        { true,
          "Cutoff=30/30.0/30,30,30 PP 1/published Wave=100/100.0/100,100,100 PP 1/published "
          "Depth=5/5.0/5,5,5 PP 1/published Echo=64.25/64.25/64.25,64.25,64.25 PP 1/published "
          "Src=21/21.0/21,21,21 PP 1/published Dst=3/3.0/3,3,3 PP 1/published Caption=0/0.0/0,0,0 PP 1/published",
          "b0071e f0431064f7 b06302 b0622c b00600 b02605 b01440 b01e15 b02803 "
          "b0071e f0431064f7 b06302 b0622c b00600 b02605 b01440 b01e15 b01503",
          21 },
        // Without the program the pending initial values are published at
        // the end of the step, after the tables were built: Dst moves then.
        { false,
          "Cutoff=30/30.0/30,30 PP 1/published Wave=100/100.0/100,100 PP 1/published Depth=5/5.0/5,5 PP 1/published "
          "Echo=64.25/64.25/64.25,64.25 PP 1/published Src=21/21.0/21,21 PP 1/published Dst=3/3.0/3,3 PP 1/published "
          "Caption=0/0.0/0,0 PP 1/published",
          "b0071e f0431064f7 b06302 b0622c b00600 b02605 b01440 b01e15 b02803",
          40 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.withProgram ? "with the stored program" : "without it");

        auto& p = makePanel ("Fresh" + juce::String ((int) c.withProgram));
        auto& methods = p.getLuaManager()->getMethodManager();
        // The saved tree refers to this method by name, and a method belongs to one panel, so it
        // has to be added anew in each round before the load can call it.
        methods.addMethod ({}, "loaded", {}, {}, juce::Uuid(), false);
        methods.getMethod ("loaded")->setValid (true);

        juce::StringArray scriptCalls;
        methods.callObserver = [&] (TreskLuaMethod* m, const juce::Array<juce::var>&)
        {
            scriptCalls.add (m->getName());

            // What a script may do: move a message, give one a controller message.
            p.getModulatorByName ("Cutoff")->getMidiMessage (inputDevice)->setProperty (TreskIds::midiMessageTreskNumber, 9, false);
            // Gives Echo a message for the controller device, which it did not have in the saved
            // tree. It must turn up in the controller's input table although the change is made in
            // the middle of the after-load step.
            p.getModulatorByName ("Echo")->getMidiMessage (controllerDevice)->setMidiMessageType (CC);
            return juce::var();
        };

        ASSERT_EQ (p.restoreState (saved), "");
        adoptEditor (p);
        backend->clearSentBlocks();

        // The argument decides whether the stored program is sent as well, and with it whether the
        // values go out once or twice.
        p.initAfterLoad (c.withProgram);

        EXPECT_EQ (scriptCalls, juce::StringArray ({ "loaded" }));

        juce::StringArray settled;
        // No messages are pumped between the step and this loop, so an update still waiting for
        // the message loop would show as pending or as a value missing from a widget record.
        for (int i = 0; i < p.getNumModulators(); ++i)
        {
            auto* m = p.getModulatorByIndex (i);
            settled.add (m->getName() + "=" + juce::String (m->getModulatorValue()) + "/"
                         + m->getProperty (TreskIds::modulatorValue).toString() + "/"
                         + widgetRecord (m->getComponent()) + "/"
                         + (m->getProcessor().isUpdatePending() ? "pending" : "published"));
        }
        EXPECT_EQ (settled.joinIntoString (" "), c.settled);

        juce::StringArray events;
        EXPECT_TRUE (pumpUntil ([&] { return ! backend->getSentBlocks().empty(); }));
        for (auto& block : backend->getSentBlocks())
            for (auto& e : block.events)
                events.add (juce::String::toHexString (e.bytes.data(), (int) e.bytes.size(), 0));
        EXPECT_EQ (events.joinIntoString (" "), c.sent);

        // The table is ordered by controller number, so the place of Dst depends on the case: 9,
        // 20, 21, 30 with the program, and 9, 20, 30, 40 without it. Cutoff stands at 9 and not at
        // its saved 7 because the script moved it.
        const juce::String dst = "index=" + juce::String (c.dstNumber) + " targets=1|target=Dst";
        // In the SysEx and multi-message keys the bytes that carry the value are shown as ff: the
        // formula F0 43 10 xx F7 is listed as f0 43 10 ff f7.
        EXPECT_EQ (tableEntries (p.getInputThread (false).dumpInputMaps()),
                   "MAP type: CC, size=4|index=9 targets=1|target=Cutoff|index=20 targets=1|target=Echo|"
                   + (c.withProgram ? dst + "|index=30 targets=1|target=Src" : "index=30 targets=1|target=Src|" + dst)
                   + "|MAP type: Aftertouch, size=0|MAP type: ChannelPressure, size=0"
                   "|MAP type: NoteOn, size=0|MAP type: NoteOff, size=0|MAP type: ProgramChange, size=0|MAP type: PitchWheel, size=0"
                   "|MAP SysEx size=1|index=f0 43 10 ff f7 targets=1|target=Wave|MAP Multi size=1|* b0 63 02 b0 62 2c b0 06 ff b0 26 ff|*  Depth");
        // The table for the controller device holds Echo alone, the one modulator that the script
        // gave a message for it.
        EXPECT_EQ (tableEntries (p.getInputThread (true).dumpInputMaps()),
                   "MAP type: CC, size=1|index=20 targets=1|target=Echo|MAP type: Aftertouch, size=0|MAP type: ChannelPressure, size=0"
                   "|MAP type: NoteOn, size=0|MAP type: NoteOff, size=0|MAP type: ProgramChange, size=0|MAP type: PitchWheel, size=0"
                   "|MAP SysEx size=0|MAP Multi size=0");

        // Sends to the numbers the tables were found to hold, controller 9 for Cutoff and 21 or 40
        // for Dst. The text of the dump and the lookup for received MIDI must agree for both
        // values to arrive.
        std::thread ([this, &c]
        {
            backend->injectMessage ("in-a", juce::MidiMessage::controllerEvent (1, 9, 64));
            backend->injectMessage ("in-a", juce::MidiMessage::controllerEvent (1, c.dstNumber, 99));
        }).join();
        EXPECT_TRUE (pumpUntil ([&] { return (int) p.getModulatorByName ("Cutoff")->getModulatorValue() == 64
                                             && (int) p.getModulatorByName ("Dst")->getModulatorValue() == 99; }));
        // Values moved by received MIDI do not count as edits either, so the panel still has no
        // history and nothing to save.
        EXPECT_FALSE (p.getUndoManager()->canUndo());
        EXPECT_FALSE (p.hasUnsavedChanges());
    }
}

TEST_F (TreskPanelRestoreTest, AfterLoadTakesTheEditModeOfTheEditorAndItsKeysFollow)
{
    // A void edit mode means that the property is left out of the saved tree, which is different
    // from storing false.
    struct Case { const char* what; juce::var editMode; bool editing; };
    const Case cases[] = {
        { "saved in edit mode", true, true },
        { "saved played", false, false },
        { "saved without the setting", juce::var(), true },   // the editor's default
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& p = freshPanel();
        auto saved = savedPanel ({ savedModulator ("Cutoff", TreskIds::uiSlider, 10) });
        if (! c.editMode.isVoid())
            saved.getChildWithName (TreskIds::uiPanelEditor).setProperty (TreskIds::uiPanelEditMode, c.editMode, nullptr);

        ASSERT_EQ (restore (p, saved), "");
        // The restore alone does not settle the mode in this test; the after-load step takes it
        // from the editor, and the check comes after it.
        p.initAfterLoad (false);
        EXPECT_EQ (p.getEditMode(), c.editing);

        // Delete on a selected widget acts exactly in edit mode.
        auto* editor = p.getEditor (false);
        ASSERT_NE (editor, nullptr);
        auto* widget = p.getModulatorByName ("Cutoff")->getComponent();
        ASSERT_NE (widget, nullptr);
        // The selection has to be made first, since the delete key acts on selected widgets and
        // would otherwise do nothing in either mode.
        editor->getSelection().selectOnly (widget);

        // The return value tells whether the key was used. In play mode it must be false, so that
        // the key remains free for others, and the modulator stays. In edit mode the modulator is
        // removed with the key press, so widget must not be used after this line.
        EXPECT_EQ (editor->getCanvas()->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey), widget), c.editing);
        EXPECT_EQ (p.getModulatorByName ("Cutoff") == nullptr, c.editing);
    }
}
