#include "TreskPanelFixture.h"
#include "TreskScriptedDialogs.h"

#include "lua/TreskLuaManager.h"
#include "modulators/TreskPanelMIDIInputThread.h"
#include "panel/TreskPanelUndoManager.h"
#include "panel_editor/TreskPanelCanvas.h"

TEST_F (TreskPanelTest, NewPanelHasEveryDefaultInTableOrder)
{
    auto& panel = makePanel ("My Synth");
    const auto& tree = panel.getObjectTree();

    ASSERT_GT (tree.getNumProperties(), 0);
    EXPECT_EQ (tree.getPropertyName (0), TreskIds::name);
    EXPECT_EQ (tree.getProperty (TreskIds::name).toString(), "My Synth");

    struct Case { const juce::Identifier& id; juce::var value; };
    const Case cases[] =
    {
        { TreskIds::panelScheme, 4 },
        { TreskIds::panelShowDialogs, true },
        { TreskIds::panelMessageTime, 2000 },
        { TreskIds::panelVersionMajor, 1 },
        { TreskIds::panelVersionMinor, 0 },
        { TreskIds::panelPlugType, "Instrument|Synth" },
        { TreskIds::panelMidiSnapshotDelay, 10 },
        { TreskIds::panelMidiInputDevice, "-- None" },
        { TreskIds::panelMidiInputChannelDevice, 1 },
        { TreskIds::panelMidiOutputChannelDevice, 1 },
        { TreskIds::panelMidiInputThreadPriority, 7 },
        { TreskIds::panelMidiMatchCacheSize, 32 },
        { TreskIds::panelOSCPort, -1 },
        { TreskIds::luaPanelMidiChannelChanged, "-- None" },
        { TreskIds::luaPanelMessageHandler, "-- None" },
        { TreskIds::luaPanelOSCReceived, "-- None" },
        { TreskIds::panelModulatorListCsvDelimiter, "," },
        { TreskIds::panelModulatorListXmlRoot, "treskModulatorList" },
        { TreskIds::panelModulatorListXmlModulator, "treskModulator" },
        { TreskIds::panelResources, "-- None" },
        { TreskIds::panelPropertyDisplayIDs, false },
    };

    int previousIndex = 0;
    for (auto& c : cases)
    {
        ASSERT_TRUE (tree.hasProperty (c.id)) << c.id.toString();
        EXPECT_EQ (tree.getProperty (c.id), c.value) << c.id.toString();

        // Stored in the order of the defaults table.
        int index = -1;
        for (int i = 0; i < tree.getNumProperties(); ++i)
            if (tree.getPropertyName (i) == c.id)
                index = i;
        EXPECT_GT (index, previousIndex) << c.id.toString();
        previousIndex = index;
    }

    // The 17 script references all select no method.
    int scriptReferences = 0;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        if (tree.getPropertyName (i).toString().startsWith ("lua"))
        {
            ++scriptReferences;
            EXPECT_EQ (tree.getProperty (tree.getPropertyName (i)).toString(), "-- None");
        }
    EXPECT_EQ (scriptReferences, 17);

    const auto globals = tree.getProperty (TreskIds::panelGlobalVariables).toString();
    EXPECT_EQ (globals.length(), 191);
    juce::StringArray entries;
    entries.addTokens (globals, ":", {});
    EXPECT_EQ (entries.size(), 64);
    for (auto& e : entries)
        EXPECT_EQ (e, "-1");

    const auto uid = tree.getProperty (TreskIds::panelUID).toString();
    juce::MemoryBlock block;
    EXPECT_TRUE (block.fromBase64Encoding (uid)) << uid;
    EXPECT_TRUE (uid.startsWith (juce::String ((int) block.getSize()) + "."));

    EXPECT_EQ (tree.getProperty (TreskIds::panelInstanceUID).toString().length(), 4);
    EXPECT_EQ (tree.getProperty (TreskIds::panelInstanceManufacturerID).toString().length(), 4);
}

TEST_F (TreskPanelTest, HostAndModuleDecideTheHostAndExportDefaults)
{
    {
        auto& standalone = makePanel();
        EXPECT_FALSE (standalone.getObjectTree().hasProperty (TreskIds::panelMidiInputFromHost));
        EXPECT_FALSE (standalone.getObjectTree().hasProperty (TreskIds::panelMidiOutputToHost));
    }

    host().standalone = false;
    auto& hosted = makePanel();
    EXPECT_EQ (hosted.getProperty (TreskIds::panelMidiInputFromHost), juce::var (true));
    EXPECT_EQ (hosted.getProperty (TreskIds::panelMidiInputChannelHost), juce::var (0));
    EXPECT_EQ (hosted.getProperty (TreskIds::panelMidiInputFromHostCompare), juce::var (true));
    EXPECT_EQ (hosted.getProperty (TreskIds::panelMidiOutputToHost), juce::var (false));
    EXPECT_EQ (hosted.getProperty (TreskIds::panelMidiOutputChannelHost), juce::var (1));
    EXPECT_EQ (hosted.getProperty (TreskIds::panelMidiThruD2HChannelize), juce::var (false));

    struct Case { const char* module; bool replaces; };
    const Case modules[] =
    {
        { "/opt/t/Tresk.dll", true },
        { "/opt/t/Tresk.vst3", true },
        { "/opt/t/Tresk.DLL", false },
        { "/opt/x.vst3/tresk", false },
        { "/opt/t/tresk", false },
    };

    for (auto& c : modules)
    {
        host().moduleFile = juce::File (c.module);
        auto& panel = makePanel();
        EXPECT_EQ (panel.getObjectTree().hasProperty (TreskIds::panelReplaceVst3PluginIds), c.replaces) << c.module;
        if (c.replaces)
            EXPECT_EQ (panel.getProperty (TreskIds::panelReplaceVst3PluginIds), juce::var (1));
        EXPECT_EQ (panel.getProperty (TreskIds::panelCertificateWinPassCode).toString(), "");
    }
}

TEST_F (TreskPanelTest, ChildTreesAndTheEditor)
{
    auto& panel = makePanel();
    auto& tree = panel.getObjectTree();

    ASSERT_EQ (tree.getNumChildren(), 3);
    EXPECT_EQ (tree.getChild (0).getType(), TreskIds::luaManager);
    EXPECT_EQ (tree.getChild (1).getType(), TreskIds::uiWindowManager);
    EXPECT_EQ (tree.getChild (2).getType(), TreskIds::panelResources);

    EXPECT_EQ (panel.getEditor (false), nullptr);

    auto& editor = editorOf (panel);
    ASSERT_EQ (tree.getNumChildren(), 4);
    EXPECT_EQ (tree.getChild (3).getType(), TreskIds::uiPanelEditor);
    EXPECT_EQ (panel.getEditor (true), &editor);
    EXPECT_EQ (panel.getEditor (false), &editor);
    EXPECT_EQ (tree.getNumChildren(), 4);
}

TEST_F (TreskPanelTest, TheCanvasIsThatOfAnEditorMadeOnceWhenMissing)
{
    auto& panel = makePanel();
    auto& tree = panel.getObjectTree();
    ASSERT_EQ (panel.getEditor (false), nullptr);
    EXPECT_EQ (panel.getExistingCanvas(), nullptr);

    auto* canvas = panel.getCanvas();
    auto* editor = adoptEditor (panel);
    ASSERT_NE (editor, nullptr);
    ASSERT_NE (canvas, nullptr);
    EXPECT_EQ (canvas, editor->getCanvas());

    EXPECT_EQ (panel.getCanvas(), canvas);
    EXPECT_EQ (panel.getExistingCanvas(), canvas);
    EXPECT_EQ (panel.getEditor (false), editor);

    int editorTrees = 0;
    for (const auto& child : tree)
        editorTrees += child.hasType (TreskIds::uiPanelEditor) ? 1 : 0;
    EXPECT_EQ (editorTrees, 1);
}

TEST_F (TreskPanelTest, ConstructionStateAndRestoreStateClearTheHistory)
{
    auto& panel = makePanel();
    auto* undo = panel.getUndoManager();
    ASSERT_NE (undo, nullptr);

    EXPECT_EQ (undo->getUndoDescriptions(), juce::StringArray ("Panel::ctor"));
    EXPECT_TRUE (panel.getRestoreState());
    EXPECT_TRUE (panel.isRestoring());
    EXPECT_FALSE (panel.getBootstrapState());
    EXPECT_FALSE (panel.getProgramState());
    EXPECT_TRUE (panel.hasUnsavedChanges());

    for (bool restoring : { false, true })
    {
        panel.setProperty (TreskIds::panelAuthorName, juce::String ("x") + (restoring ? "1" : "0"), true);
        undo->beginNewTransaction();
        panel.setRestoreState (restoring);
        EXPECT_FALSE (undo->canUndo());
        EXPECT_EQ (panel.getRestoreState(), restoring);
        EXPECT_FALSE (panel.hasUnsavedChanges());
    }
}

TEST_F (TreskPanelTest, BarePanelHasNothingAndStartsNoThreads)
{
    TreskPanel bare (*manager);

    EXPECT_EQ (bare.getObjectTree().getType(), TreskIds::panel);
    EXPECT_EQ (bare.getObjectTree().getNumProperties(), 0);
    EXPECT_EQ (bare.getObjectTree().getNumChildren(), 0);
    EXPECT_EQ (bare.getUndoManager(), nullptr);
    EXPECT_EQ (bare.getLuaManager(), nullptr);
    EXPECT_FALSE (bare.getRestoreState());
    EXPECT_FALSE (bare.getBootstrapState());
    EXPECT_FALSE (bare.getProgramState());
    EXPECT_FALSE (bare.getEditMode());
    EXPECT_FALSE (bare.getProgramStateTree().isValid());
    EXPECT_FALSE (bare.getInputThread (false).isThreadRunning());
    EXPECT_FALSE (bare.getInputThread (true).isThreadRunning());

    EXPECT_EQ (manager->getFallbackPanel().getObjectTree().getNumProperties(), 0);
}

TEST_F (TreskPanelTest, VersionText)
{
    auto& panel = makePanel();
    manager->getManagerTree().setProperty (TreskIds::treskVersionSeparator, "_", nullptr);
    panel.setProperty (TreskIds::panelVersionMajor, 2);
    panel.setProperty (TreskIds::panelVersionMinor, 5);

    const auto withTime = panel.getVersionString (true, true, "");
    EXPECT_TRUE (withTime.startsWith ("2_5_")) << withTime;
    EXPECT_TRUE (withTime.substring (4).matchesWildcard ("????-??-??_??-??", false)) << withTime;
    EXPECT_EQ (withTime.length(), 4 + 16);

    panel.setProperty (TreskIds::panelVersionName, "beta");
    EXPECT_TRUE (panel.getVersionString (true, true, "").matchesWildcard ("2_5_beta_????-??-??_??-??", false));
    EXPECT_EQ (panel.getVersionString (false, true, "").length(), 4 + 16);

    struct Case { bool name, time; const char* separator; const char* expected; };
    const Case cases[] =
    {
        { false, false, "", "2_5" },
        { false, false, ".", "2.5" },
        { true, false, ".", "2.5.beta" },
        { true, false, "", "2_5_beta" },
    };
    for (auto& c : cases)
        EXPECT_EQ (panel.getVersionString (c.name, c.time, c.separator), c.expected);
}

TEST_F (TreskPanelTest, DestroyingAPanelJoinsItsThreadsAndLetsGo)
{
    auto panel = std::make_unique<TreskPanel> (*manager, "Gone");
    manager->getManagerTree().appendChild (panel->getObjectTree(), nullptr);

    auto& deviceThread = panel->getInputThread (false);
    auto& controllerThread = panel->getInputThread (true);
    EXPECT_TRUE (pumpUntil ([&] { return deviceThread.isThreadRunning() && controllerThread.isThreadRunning(); }));
    EXPECT_EQ (deviceThread.getThreadName(), "PANEL MIDI INPUT THREAD");

    juce::WeakReference<TreskPanel> weak (panel.get());
    EXPECT_EQ (weak.get(), panel.get());

    panel.reset();

    EXPECT_EQ (weak.get(), nullptr);
    EXPECT_EQ (manager->getManagerTree().getNumChildren(), 0);
}

TEST_F (TreskPanelTest, LuaManagerFollowsTheGlobalSettings)
{
    TreskLog log;
    TreskLogCapture capture (log);

    manager->getManagerTree().setProperty (TreskIds::treskLuaDebug, true, nullptr);
    auto& traced = makePanel();
    EXPECT_TRUE (traced.getLuaManager()->getMethodManager().getTraceCalls());
    EXPECT_FALSE (traced.getLuaManager()->isLuaDisabled());

    manager->getManagerTree().setProperty (TreskIds::treskLuaDebug, false, nullptr);
    EXPECT_FALSE (makePanel().getLuaManager()->getMethodManager().getTraceCalls());

    manager->getManagerTree().setProperty (TreskIds::treskLuaDisabled, true, nullptr);
    manager->getManagerTree().setProperty (TreskIds::treskLuaDebug, true, nullptr);
    auto& disabled = makePanel();
    EXPECT_TRUE (disabled.getLuaManager()->isLuaDisabled());
    EXPECT_FALSE (disabled.getLuaManager()->getMethodManager().getTraceCalls());

    pumpUntil ([] { return false; }, 50);
    int disabledNotices = 0;
    for (auto& m : capture.messages)
        if (m.message == "TreskLuaManager::ctor, lua is disabled")
            ++disabledNotices;
    EXPECT_EQ (disabledNotices, 1);
}
