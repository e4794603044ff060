/*
 * Brings the manager up the two ways it can start, with its normal defaults or as an embedded
 * instance, and checks what is left in its tree, its panels and its settings files. An embedded
 * start is fed by TreskInstanceBlocks, which holds a packed panel and a packed resource list;
 * startUp returns an empty string on success and the error text otherwise. Further tests cover the
 * settings store, which keeps its files under the configuration folder, and how a changed global
 * property acts on log, timer and Lua tracing. Delayed saves, start-up settings and action
 * messages need the message loop, so the tests wait with pumpUntil.
 */
#include "TreskFailingFileWriter.h"
#include "TreskManagerFixture.h"

#include "app/TreskDocumentPanel.h"
#include "app/TreskProgramShell.h"
#include "foundation/TreskLog.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"

namespace
{
    // The value is a var so that each row carries its type as well: false is a boolean, 8192 an
    // integer, 14.0 a real and "_" a text.
    struct DefaultRow
    {
        const char* property;
        juce::var value;
    };

    enum class Kind { boolean, integer, real, text };

    // juce::var compares across types, so an integer 1 equals true and the text "1". Comparing the
    // kind as well catches a default stored with the wrong type. Whatever is not a boolean,
    // integer or double counts as text, a void value included.
    Kind kindOf (const juce::var& v)
    {
        if (v.isBool()) return Kind::boolean;
        if (v.isInt() || v.isInt64()) return Kind::integer;
        if (v.isDouble()) return Kind::real;
        return Kind::text;
    }

    /** The manager tree holds exactly the rows, in order, with their types. */
    void expectRows (const juce::ValueTree& tree, const std::vector<DefaultRow>& rows, int first = 0)
    {
        // A failed ASSERT leaves this helper only, not the test that called it. Properties beyond
        // the listed rows pass unnoticed here, which is why the callers compare the total number
        // too.
        ASSERT_GE (tree.getNumProperties(), first + (int) rows.size());

        for (size_t i = 0; i < rows.size(); ++i)
        {
            const auto name = tree.getPropertyName (first + (int) i).toString();
            const auto& value = tree.getProperty (tree.getPropertyName (first + (int) i));
            SCOPED_TRACE (rows[i].property);
            EXPECT_EQ (name, juce::String (rows[i].property));
            EXPECT_TRUE (value == rows[i].value) << value.toString();
            EXPECT_EQ (kindOf (value), kindOf (rows[i].value));
        }
    }

    // A void argument leaves its property out altogether, which is not the same as storing a zero
    // or false. The restriction sits on the panel itself, while look, canvas and legacy flag
    // belong to its editor child.
    juce::ValueTree instancePanel (const juce::String& name, const juce::var& restricted = {},
                                   const juce::String& lookAndFeel = "V4 Light", const juce::var& legacy = {})
    {
        juce::ValueTree tree (TreskIds::panel);
        tree.setProperty (TreskIds::name, name, nullptr);
        if (! restricted.isVoid())
            tree.setProperty (TreskIds::restricted, restricted, nullptr);

        juce::ValueTree editor (TreskIds::uiPanelEditor);
        editor.setProperty (TreskIds::uiPanelLookAndFeel, lookAndFeel, nullptr);
        editor.setProperty (TreskIds::uiPanelCanvasRectangle, "0 0 640 480", nullptr);
        if (! legacy.isVoid())
            editor.setProperty (TreskIds::uiPanelLegacyMode, legacy, nullptr);
        tree.appendChild (editor, nullptr);
        return tree;
    }

    juce::MemoryBlock emptyResourceList()
    {
        return TreskInstanceBlocks::pack (juce::ValueTree (TreskIds::resourceExportList));
    }

    juce::File configFolder()
    {
        return juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}));
    }
}

//==============================================================================
TEST_F (TreskManagerTest, NormalDefaultsAreWrittenInOrderWithTheirTypesAndTheSystemCode)
{
    // The system code goes to standard output. The capture ends before the first check, so that a
    // failure message is not swallowed by it.
    testing::internal::CaptureStdout();
    manager->setDefaults();
    const auto out = testing::internal::GetCapturedStdout();

    EXPECT_NE (out.find ("typeOS: 1024\n"), std::string::npos) << out;

    expectRows (manager->getManagerTree(), {
        { "treskLogToFile", false },
        { "treskLuaDebug", false },
        { "treskVersionSeparator", "_" },
        { "treskVersionCompressed", false },
        { "treskMidiMonInputBufferSize", 8192 },
        { "treskMidiMonOutputBufferSize", 8192 },
        { "treskLuaDisabled", false },
        { "treskOverwriteResources", true },
        { "treskAutoSave", true },
        { "treskAutoSaveInterval", 300 },
        { "treskLogOptions", 6014 },
        { "treskPropertiesAreURLs", true },
        { "treskNativeAlerts", false },
        { "treskNativeFileDialogs", true },
        { "treskFontSizeBaseValue", 14.0 },
        { "treskScrollbarThickness", 16.0 },
        { "treskMenuBarHeight", 24 },
        { "treskTabBarDepth", 24 },
        { "treskPropertyLineheightBaseValue", 36 },
        { "treskPropertyLineImprovedLegibility", false },
        { "uiLuaConsoleInputRemoveAfterRun", true },
        { "luaTreskSaveState", "-- None" },
        { "luaTreskRestoreState", "-- None" },
    });
    EXPECT_EQ (manager->getManagerTree().getNumProperties(), 23);
    EXPECT_EQ (manager->getInstanceMode(), TreskManager::InstanceMulti);
}

TEST_F (TreskManagerTest, EmbeddedDefaultsAreWrittenInOrderThenTheLookOfTheSinglePanel)
{
    TreskInstanceBlocks blocks;
    blocks.panel = TreskInstanceBlocks::pack (instancePanel ("Bass Station", {}, "V4 Midnight"));
    blocks.resources = emptyResourceList();

    ASSERT_EQ (startUp (*manager, blocks), juce::String());

    // The last three rows come from the panel: "V4 Midnight" is split into the look "V4" and the
    // scheme "Midnight", and the legacy mode is the text "0", so an integer 0 would fail the kind
    // check. The two script rows of the normal defaults are absent.
    const std::vector<DefaultRow> rows {
        { "treskLogToFile", false },
        { "treskWarningInBootstrapState", false },
        { "treskLuaDebug", false },
        { "treskVersionSeparator", "_" },
        { "treskVersionCompressed", false },
        { "treskMidiMonInputBufferSize", 8192 },
        { "treskMidiMonOutputBufferSize", 8192 },
        { "treskLuaDisabled", false },
        { "treskOverwriteResources", true },
        { "treskAutoSave", true },
        { "treskAutoSaveInterval", 300 },
        { "treskLogOptions", 6014 },
        { "treskScrollbarThickness", 16.0 },
        { "treskMenuBarHeight", 24 },
        { "treskTabBarDepth", 24 },
        { "treskPropertyLineheightBaseValue", 36 },
        { "treskPropertyLineImprovedLegibility", false },
        { "uiLuaConsoleInputRemoveAfterRun", true },
        { "treskLegacyMode", "0" },
        { "treskLookAndFeel", "V4" },
        { "treskColourScheme", "Midnight" },
    };

    expectRows (manager->getManagerTree(), rows);
    EXPECT_EQ (manager->getManagerTree().getNumProperties(), (int) rows.size());
}

TEST_F (TreskManagerTest, EmbeddedLookAndFeelBecomesTheGlobalLook)
{
    struct Row { const char* lookAndFeel; juce::var legacy; const char* legacyMode; const char* look; const char* scheme; };
    // A known scheme after "V4 " sets both look and scheme; an unknown one, or a scheme without
    // the prefix, gives V4 and no scheme. V1 and V2 switch to legacy mode with the look V3, and a
    // legacy flag does the same even for "V4 Dark", whether stored as text or boolean. A null
    // scheme means that the property must be missing.
    const Row rows[] {
        { "V4 Midnight", {}, "0", "V4", "Midnight" },
        { "V4 AiraGreen", {}, "0", "V4", "AiraGreen" },
        { "V4 Foo", {}, "0", "V4", nullptr },
        { "Midnight", {}, "0", "V4", nullptr },
        { "V2", {}, "1", "V3", nullptr },
        { "V1", {}, "1", "V3", nullptr },
        { "V4 Dark", "1", "1", "V3", nullptr },
        { "V4 Dark", true, "1", "V3", nullptr },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.lookAndFeel) + " legacy " + row.legacy.toString());
        // A new manager for each row, as a scheme left by the row before would break the check
        // that the property is missing.
        auto m = std::make_unique<TreskManager> (TreskProgramShell::create());
        TreskInstanceBlocks blocks;
        blocks.panel = TreskInstanceBlocks::pack (instancePanel ("Synth", {}, row.lookAndFeel, row.legacy));
        blocks.resources = emptyResourceList();

        ASSERT_EQ (startUp (*m, blocks), juce::String());

        const auto& tree = m->getManagerTree();
        EXPECT_EQ (tree.getProperty (TreskIds::treskLegacyMode).toString(), row.legacyMode);
        EXPECT_EQ (tree.getProperty (TreskIds::treskLookAndFeel).toString(), row.look);

        if (row.scheme != nullptr)
            EXPECT_EQ (tree.getProperty (TreskIds::treskColourScheme).toString(), row.scheme);
        else
            EXPECT_FALSE (tree.hasProperty (TreskIds::treskColourScheme));
    }
}

TEST_F (TreskManagerTest, EmbeddedStartUpOutcomes)
{
    // The colon tells the two names apart: the instance keeps "My:Synth", while the settings name
    // drops it.
    const auto good = TreskInstanceBlocks::pack (instancePanel ("My:Synth"));

    struct Row
    {
        const char* what;
        std::optional<juce::MemoryBlock> panel, resources;
        const char* error;
        int mode;
        const char* instanceName;
        const char* settingsName;
        int panels;
    };

    juce::MemoryBlock garbage ("not a zlib stream at all", 24);
    auto truncated = good;
    // The first half of a genuine block starts correctly and ends too soon; it must be refused
    // with the same message as plain garbage.
    truncated.setSize (good.getSize() / 2);

    // How far the start got decides what is left. Without a usable panel block there is no
    // instance: mode 1, the name TreskX and the normal defaults. Once the panel block is read,
    // mode and name are the instance's, so a failed resource import keeps them and only the panel
    // is missing. A restricted value of 2 becomes mode 2.
    const Row rows[] {
        { "no block 1040", std::nullopt, emptyResourceList(),
          "InitEmbeddedInstance failed to initialize the OS Native object", 1, "TreskX", "TreskX", 0 },
        { "broken block 1040", garbage, emptyResourceList(),
          "InitEmbeddedInstance instance data is invalid", 1, "TreskX", "TreskX", 0 },
        { "cut block 1040", truncated, emptyResourceList(),
          "InitEmbeddedInstance instance data is invalid", 1, "TreskX", "TreskX", 0 },
        { "no block 1041", good, std::nullopt,
          "ImportInstanceResources getDefaultResources() failed", 0, "My:Synth", "MySynth", 0 },
        { "undecodable block 1041", good, garbage,
          "ImportInstanceResources got some data but couldn't understand it", 0, "My:Synth", "MySynth", 0 },
        { "good", good, emptyResourceList(), "", 0, "My:Synth", "MySynth", 1 },
        { "restricted", TreskInstanceBlocks::pack (instancePanel ("Rack", 2)), emptyResourceList(), "", 2, "Rack", "Rack", 1 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // A good start leaves a marker file that makes the next start of the same instance skip
        // its import, so rows must not share a folder. The calls name the base class so that only
        // its part of the fixture is renewed, and they come before the row's manager is made.
        TreskTempHomeTest::TearDown();   // a fresh settings folder per row
        TreskTempHomeTest::SetUp();

        auto m = std::make_unique<TreskManager> (TreskProgramShell::create());
        TreskInstanceBlocks blocks;
        blocks.panel = row.panel;
        blocks.resources = row.resources;

        EXPECT_EQ (startUp (*m, blocks), juce::String (row.error));
        EXPECT_EQ (m->getInstanceMode(), row.mode);
        EXPECT_EQ (m->getInstanceName(), juce::String (row.instanceName));
        ASSERT_NE (m->getSettingsStore(), nullptr);
        EXPECT_EQ (m->getSettingsStore()->getName(), juce::String (row.settingsName));
        EXPECT_EQ (m->getNumPanels(), row.panels);

        if (row.panels == 1)
        {
            EXPECT_EQ (m->getPanel (0)->getProperty (TreskIds::name).toString(), juce::String (row.instanceName));
            EXPECT_EQ (TreskDocumentPanel::of (*m).getNumDocuments(), 1);
        }

        // Only the normal defaults print the system code.
        if (row.mode == 1)
            EXPECT_TRUE (m->getManagerTree().hasProperty (TreskIds::luaTreskSaveState));
    }
}

TEST_F (TreskManagerTest, AnInstancePanelWhoseRestoreFailsIsWarnedAboutAndLeavesNoPanel)
{
    // Its resources carry a licence that the user declines.
    juce::ValueTree resources (TreskIds::resourceExportList);
    juce::ValueTree licence (TreskIds::resourceLicense);
    licence.setProperty (TreskIds::resourceData, "Terms", nullptr);
    resources.appendChild (licence, nullptr);

    TreskInstanceBlocks blocks;
    blocks.panel = TreskInstanceBlocks::pack (instancePanel ("Licensed"));
    blocks.resources = TreskInstanceBlocks::pack (resources);

    EXPECT_EQ (startUp (*manager, blocks), juce::String ("User did not agree to embedded license"));

    bool warned = false;
    for (auto& r : dialogs().records)
        warned |= r.kind == "modal" && r.title == "WARNING"
                    && r.message == "AddInstancePanel failed to restore the state of the panel";

    EXPECT_TRUE (warned);
    // A panel that was only partly restored must not stay anywhere: not in the manager's list, not
    // as a document, and not as a child of the manager's tree.
    EXPECT_EQ (manager->getNumPanels(), 0);
    EXPECT_EQ (TreskDocumentPanel::of (*manager).getNumDocuments(), 0);
    EXPECT_FALSE (manager->getManagerTree().getChildWithName (TreskIds::panel).isValid());

    // Left to the normal defaults, it keeps the instance's mode and name.
    EXPECT_EQ (manager->getInstanceMode(), TreskManager::InstanceSingle);
    EXPECT_EQ (manager->getSettingsStore()->getName(), juce::String ("Licensed"));
    // Without the marker the next start tries the import again instead of taking the resources as
    // already installed.
    EXPECT_FALSE (manager->getSettingsStore()->getResourceMarkerFile().exists());
}

TEST_F (TreskManagerTest, TheResourceMarkerIsMadeByAGoodStartAndSkipsTheNextImport)
{
    TreskInstanceBlocks blocks;
    blocks.panel = TreskInstanceBlocks::pack (instancePanel ("Marked"));

    // A failed import leaves no marker, so the next start tries again.
    {
        auto m = std::make_unique<TreskManager> (TreskProgramShell::create());
        EXPECT_EQ (startUp (*m, blocks), juce::String ("ImportInstanceResources getDefaultResources() failed"));
        EXPECT_FALSE (m->getSettingsStore()->getResourceMarkerFile().exists());
    }

    blocks.resources = emptyResourceList();
    const int before = blocks.resourceRequests;

    juce::File marker;
    {
        auto m = std::make_unique<TreskManager> (TreskProgramShell::create());
        EXPECT_EQ (startUp (*m, blocks), juce::String());
        marker = m->getSettingsStore()->getResourceMarkerFile();
        EXPECT_TRUE (marker.existsAsFile());
        EXPECT_EQ (marker.getParentDirectory(), configFolder().getChildFile ("Marked"));
        EXPECT_EQ (marker.getFileName(), juce::String (".delete_me_to_reload_resources"));
        EXPECT_EQ (blocks.resourceRequests, before + 1);
    }

    // The second start finds the marker: no import, even without a block.
    blocks.resources.reset();
    {
        auto m = std::make_unique<TreskManager> (TreskProgramShell::create());
        EXPECT_EQ (startUp (*m, blocks), juce::String());
        // The unchanged count shows that the block was not even asked for, so the resource list
        // stays invalid while the panel is still restored.
        EXPECT_EQ (blocks.resourceRequests, before + 1);
        EXPECT_FALSE (m->getInstanceResourceList().isValid());
        EXPECT_EQ (m->getNumPanels(), 1);
    }
}

//==============================================================================
TEST_F (TreskManagerTest, SettingsStoreWritesTheBinaryFileAfterTheDelayAndReopensIt)
{
    manager->setDefaults();
    auto* settings = manager->getGlobalSettings();
    ASSERT_NE (settings, nullptr);

    const auto file = configFolder().getChildFile ("TreskX").getChildFile ("TreskX.settings");
    EXPECT_EQ (settings->getFile(), file);

    settings->setValue ("TRESK_WINDOW_STATE", "fs 10 20 800 600");
    settings->setValue ("TRESK_FILTER_STATE", "<manager treskAutoSave=\"1\"/>");

    // The save is delayed, so the message loop has to run. A size above 4 makes sure the four
    // bytes compared below are there, even if the file exists before it is filled.
    ASSERT_TRUE (pumpUntil ([&] { return file.existsAsFile() && file.getSize() > 4; }));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    // "PROP" opens JUCE's uncompressed binary properties format, so this rules out both the XML
    // and the compressed form.
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes.getData(), 4), juce::String ("PROP"));

    TreskSettingsStore reopened ("TreskX");
    EXPECT_EQ (reopened.getUserSettings()->getValue ("TRESK_WINDOW_STATE"), juce::String ("fs 10 20 800 600"));
    EXPECT_EQ (reopened.getUserSettings()->getValue ("TRESK_FILTER_STATE"), juce::String ("<manager treskAutoSave=\"1\"/>"));
    EXPECT_FALSE (reopened.getUserSettings()->containsKey ("tresk_window_state"));
}

TEST_F (TreskManagerTest, SettingsThatCannotBeWrittenLeaveTheOldFile)
{
    TreskSettingsStore store ("TreskX");
    auto* settings = store.getUserSettings();
    settings->setValue ("TRESK_WINDOW_STATE", "first");
    ASSERT_TRUE (store.saveIfNeeded());

    const auto file = store.getSettingsFile();
    juce::MemoryBlock before;
    ASSERT_TRUE (file.loadFileAsData (before));

    {
        // A full disk: neither the delayed save nor an asked one harms the file.
        TreskFailingFileWriter::Scope disk;
        // Lets a few bytes through and then fails, so that the write breaks off inside the file
        // rather than at its start.
        disk->failAfterBytes = 6;
        settings->setValue ("TRESK_WINDOW_STATE", "second");
        pumpUntil ([&] { return disk->writeCalls > 0; }, 2000);
        EXPECT_GT (disk->writeCalls, 0);
        EXPECT_FALSE (store.saveIfNeeded());

        juce::MemoryBlock now;
        ASSERT_TRUE (file.loadFileAsData (now));
        EXPECT_EQ (now, before);
        // One entry, the settings file itself: a temporary file left by the failed save would be
        // counted as a second.
        EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
        // A failed save must not clear the changed state, or "second" would be lost: the later
        // saveIfNeeded would find nothing to write.
        EXPECT_TRUE (settings->needsToBeSaved());
    }

    // Room again: the change is still there to be saved.
    EXPECT_TRUE (store.saveIfNeeded());
    TreskSettingsStore reopened ("TreskX");
    EXPECT_EQ (reopened.getUserSettings()->getValue ("TRESK_WINDOW_STATE"), juce::String ("second"));
}

TEST_F (TreskManagerTest, SettingsFilesTheFrameworkCannotReadSafelyAreMovedAside)
{
    struct Row { const char* text; const char* value; bool movedAside; };
    // The first file is XML, not the binary form the store writes, and is still read. The second
    // holds a readable value, yet gives an empty one: the whole file is given up rather than used
    // in part.
    const Row rows[] {
        { "<PROPERTIES><VALUE name=\"TRESK_WINDOW_STATE\" val=\"fs 1 2 3 4\"/></PROPERTIES>", "fs 1 2 3 4", false },
        // A processing instruction inside an element hangs the framework's parser.
        { "<PROPERTIES><VALUE name=\"TRESK_WINDOW_STATE\" val=\"x\"/><a><?b?>c</a></PROPERTIES>", "", true },
        { "not a settings file at all", "", true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        TreskSettingsStore store ("TreskX");
        // The text is put in place through the path alone, before getUserSettings is called for
        // the first time, since the row's file has to be there when the settings are read.
        const auto file = store.getSettingsFile();
        const auto aside = file.getSiblingFile ("TreskX.settings.unreadable");
        // An aside file left by an earlier row would pass for one made by this row.
        aside.deleteFile();
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (row.text));

        EXPECT_EQ (store.getUserSettings()->getValue ("TRESK_WINDOW_STATE"), juce::String (row.value));
        EXPECT_EQ (aside.existsAsFile(), row.movedAside);
        if (row.movedAside)
            EXPECT_EQ (aside.loadFileAsString(), juce::String (row.text));
        store.closeFiles();
    }
}

TEST_F (TreskManagerTest, SettingsStoreNamesFollowTheInstanceName)
{
    // The cut brings the name to 128 characters and spares the ending: 140 characters become 123
    // of "x" and the 5 of ".bank".
    const juce::String longName = juce::String::repeatedString ("x", 135) + ".bank";
    ASSERT_EQ (longName.length(), 140);
    const juce::String cutName = juce::String::repeatedString ("x", 123) + ".bank";

    struct Row { juce::String instanceName, expected; };
    // Characters that do not suit a file name are dropped, not replaced. Names of dots alone would
    // point at the folder itself or its parent; "../.." becomes "...." without its slash and falls
    // back to TreskX like them, as does an empty name.
    const Row rows[] {
        { "TreskX", "TreskX" },
        { "My:Synth", "MySynth" },
        { "\"A#B@C,D;E:F<G>H*I^J|K?L\\M/N", "ABCDEFGHIJKLMN" },
        { "..", "TreskX" },
        { ".", "TreskX" },
        { "", "TreskX" },
        { "../..", "TreskX" },
        { longName, cutName },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.instanceName);
        TreskSettingsStore store (row.instanceName);
        EXPECT_EQ (store.getName(), row.expected);
        EXPECT_EQ (store.getSettingsFile(), configFolder().getChildFile (row.expected).getChildFile (row.expected + ".settings"));
    }

    // A normal start.
    manager->setDefaults();
    EXPECT_EQ (manager->getSettingsStore()->getSettingsFile(),
               configFolder().getChildFile ("TreskX").getChildFile ("TreskX.settings"));
}

//==============================================================================
TEST_F (TreskManagerTest, PropertyHandlerActsOnTheGlobalSettings)
{
    TreskLog log;
    TreskInstanceBlocks none;
    startUp (*manager, none);

    // Applied once the start-up is over.
    ASSERT_TRUE (pumpUntil ([&] { return manager->isTimerRunning (TreskManager::autoSaveTimerId); }));
    // The setting is in seconds and the timer in milliseconds: 300 gives 300000.
    EXPECT_EQ (manager->getTimerInterval (TreskManager::autoSaveTimerId), 300000);
    EXPECT_EQ (log.getOptions(), 6014);
    EXPECT_FALSE (log.isLoggingToFile());

    auto& tree = manager->getManagerTree();
    auto* a = &add ("A");
    auto* b = &add ("B");

    tree.setProperty (TreskIds::treskAutoSave, false, nullptr);
    EXPECT_FALSE (manager->isTimerRunning (TreskManager::autoSaveTimerId));

    // A new interval must not start a timer that is switched off. It is kept until auto-save comes
    // back on, when 60 gives 60000; changed while the timer runs, as with 120 below, it takes
    // effect at once.
    tree.setProperty (TreskIds::treskAutoSaveInterval, 60, nullptr);
    EXPECT_FALSE (manager->isTimerRunning (TreskManager::autoSaveTimerId));

    tree.setProperty (TreskIds::treskAutoSave, true, nullptr);
    EXPECT_TRUE (manager->isTimerRunning (TreskManager::autoSaveTimerId));
    EXPECT_EQ (manager->getTimerInterval (TreskManager::autoSaveTimerId), 60000);

    tree.setProperty (TreskIds::treskAutoSaveInterval, 120, nullptr);
    EXPECT_EQ (manager->getTimerInterval (TreskManager::autoSaveTimerId), 120000);

    tree.setProperty (TreskIds::treskLogOptions, 0x300, nullptr);
    EXPECT_EQ (log.getOptions(), 0x300);

    // The switch reaches the Lua manager of both open panels, not only that of the active one.
    tree.setProperty (TreskIds::treskLuaDebug, true, nullptr);
    EXPECT_TRUE (a->getLuaManager()->getMethodManager().getTraceCalls());
    EXPECT_TRUE (b->getLuaManager()->getMethodManager().getTraceCalls());
    tree.setProperty (TreskIds::treskLuaDebug, false, nullptr);
    EXPECT_FALSE (a->getLuaManager()->getMethodManager().getTraceCalls());

    tree.setProperty (TreskIds::treskLogToFile, true, nullptr);
    EXPECT_TRUE (log.isLoggingToFile());
    tree.setProperty (TreskIds::treskLogToFile, false, nullptr);
    EXPECT_FALSE (log.isLoggingToFile());

    // A property of a panel's tree is not a global setting.
    a->getObjectTree().setProperty (TreskIds::treskAutoSave, false, nullptr);
    EXPECT_TRUE (manager->isTimerRunning (TreskManager::autoSaveTimerId));
}

TEST_F (TreskManagerTest, AFileLogStartedBeforeTheStartIsNotSwitchedOff)
{
    TreskLog log (true);
    TreskInstanceBlocks none;
    startUp (*manager, none);

    // The running timer shows that the start-up settings have been applied. Without this wait the
    // check could pass before the default treskLogToFile, which is false, had a chance to switch
    // the log off.
    ASSERT_TRUE (pumpUntil ([&] { return manager->isTimerRunning (TreskManager::autoSaveTimerId); }));
    EXPECT_TRUE (log.isLoggingToFile());
    log.setLogToFile (false);
}

TEST_F (TreskManagerTest, SaveStateToDiskSendsSaveOnlyStandalone)
{
    struct Recorder : juce::ActionListener
    {
        void actionListenerCallback (const juce::String& message) override { messages.add (message); }
        juce::StringArray messages;
    } recorder;

    manager->addActionListener (&recorder);

    manager->saveStateToDisk();
    ASSERT_TRUE (pumpUntil ([&] { return recorder.messages.size() == 1; }));
    EXPECT_EQ (recorder.messages[0], juce::String ("save"));

    host().standalone = false;
    manager->saveStateToDisk();
    // Calling the callback directly spares the wait for the interval and shows that auto-save
    // keeps the same rule: inside a host it sends nothing either.
    manager->timerCallback (TreskManager::autoSaveTimerId);   // the auto-save timer
    host().standalone = true;

    // Messages arrive in order: anything sent inside the host comes before this.
    manager->sendActionMessage ("marker");
    ASSERT_TRUE (pumpUntil ([&] { return recorder.messages.contains ("marker"); }));
    EXPECT_EQ (recorder.messages, juce::StringArray ({ "save", "marker" }));

    // The recorder is a local that ends with this test body, before the fixture's manager does, so
    // it has to be taken off the list.
    manager->removeActionListener (&recorder);
}
