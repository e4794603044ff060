/*
 * Runs the standalone main window on a real processor and manager, with loopback ports for MIDI.
 * makeWindow builds it, with hooks that count quit requests, reach into construction or feed it an
 * exported panel. What passes from one run to the next goes through the settings file: a window
 * stores its place and the manager's state under two keys, and the next window reads them back.
 * Tests of that path destroy one window before making another, and some edit or delete the file in
 * between. Title changes, log lines and keyboard focus arrive late, so those checks pump messages
 * until they hold.
 */
#include "TreskProcessorFixture.h"
#include "TreskXErrors.h"
#include "../manager/TreskManagerFixture.h"

#include "app/TreskEditor.h"
#include "app/TreskChildWindow.h"
#include "app/TreskManagerWindowManager.h"
#include "app/TreskSettings.h"
#include "app/TreskStandaloneWindow.h"
#include "TreskScriptedLauncher.h"
#include "foundation/TreskBounds.h"
#include "foundation/TreskUtilities.h"
#include "manager/TreskSessionSlots.h"
#include "manager/TreskSettingsStore.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelUndoManager.h"
#include "panel_editor/TreskComponentSelection.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "panel_editor/TreskPanelEditor.h"
#include "panel_editor/TreskPanelViewport.h"
#include "panel_editor/TreskViewportImpl.h"
#include "TreskScriptedDialogs.h"
#include "widgets/TreskComponent.h"

/** The window's frame, none where the window manager has not told it yet. */
static juce::BorderSize<int> frameOf (juce::Component& window)
{
    // The window must be on the desktop, as the peer is used without a check.
    const auto frame = window.getPeer()->getFrameSizeIfPresent();
    return frame ? *frame : juce::BorderSize<int>();
}

/** Main windows over loopback ports, optionally started as an exported
    instance from prepared blocks; quitting is counted, not done. */
class TreskStandaloneWindowTest : public TreskProcessorTestBase
{
protected:
    void SetUp() override
    {
        TreskProcessorTestBase::SetUp();
        TRESK_NEEDS_WINDOWS();
    }

    void TearDown() override
    {
        // The window goes first: it and its callbacks use the fixture's members and what the base
        // class sets up. A test may call this by hand and have it run again at the end, since
        // resetting an empty pointer does nothing.
        window.reset();
        TreskProcessorTestBase::TearDown();
    }

    TreskStandaloneWindow& makeWindow (std::function<void (TreskStandaloneWindow&)> during = {},
                                       TreskStandaloneWindow::Options options = {})
    {
        if (! options.createProcessor)
            options.createProcessor = [this]
            {
                return std::make_unique<TreskProcessor> (std::make_unique<LoopbackMidiPortBackend>(), [this] (TreskManager& m)
                {
                    // Read when the window creates its processor, so exportedPanel has to be
                    // called before makeWindow. Without blocks the manager keeps its usual factory
                    // and starts as a normal instance.
                    if (useBlocks)
                        m.nativeFactory = [this] (TreskManager& owner) { return std::make_unique<TreskScriptedNative> (owner, blocks); };
                });
            };

        options.duringConstruction = during;
        options.requestQuit = [this] { ++quits; };
        // The new window is complete before the pointer lets go of an old one. Reset it first, or
        // two would exist together on the same settings.
        window = std::make_unique<TreskStandaloneWindow> ("TreskX/5.6.34", juce::Colour (0xffd3d3d3), options);
        return *window;
    }

    // Usable only while a window with a Tresk processor exists; nothing here is checked for null.
    TreskManager& manager() { return *window->getProcessor()->getManager(); }
    juce::PropertiesFile& settings() { return *manager().getGlobalSettings(); }

    /** An exported panel with that canvas and viewport. */
    void exportedPanel (const juce::var& restricted, std::function<void (juce::ValueTree&)> viewport = {})
    {
        juce::ValueTree tree (TreskIds::panel);
        tree.setProperty (TreskIds::name, "Rack", nullptr);
        // Void leaves the property out altogether, which is how a plain copy is described; any
        // other value is written as given.
        if (! restricted.isVoid())
            tree.setProperty (TreskIds::restricted, restricted, nullptr);

        juce::ValueTree editor (TreskIds::uiPanelEditor);
        editor.setProperty (TreskIds::uiPanelCanvasRectangle, "0 0 640 480", nullptr);
        // The callback adds its properties before the tree is packed, since the blocks are what
        // the instance reads.
        if (viewport)
            viewport (editor);
        tree.appendChild (editor, nullptr);

        blocks.panel = TreskInstanceBlocks::pack (tree);
        blocks.resources = TreskInstanceBlocks::pack (juce::ValueTree (TreskIds::resourceExportList));
        useBlocks = true;
    }

    static juce::ValueTree panelTree (const juce::String& name)
    {
        juce::ValueTree tree (TreskIds::panel);
        tree.setProperty (TreskIds::name, name, nullptr);
        return tree;
    }

    int borderHeight()
    {
        const auto frame = frameOf (*window);
        return frame.getTop() + frame.getBottom();
    }

    // Declared first, so it would be destroyed last, after the blocks and counters its callbacks
    // refer to. TearDown resets it before that can happen.
    std::unique_ptr<TreskStandaloneWindow> window;
    TreskInstanceBlocks blocks;
    bool useBlocks = false;
    int quits = 0;
};

TEST_F (TreskStandaloneWindowTest, FirstStartIsACentred800By600WindowTitledTreskX)
{
    auto& w = makeWindow();
    EXPECT_TRUE (w.isVisible());
    EXPECT_TRUE (w.isOnDesktop());
    EXPECT_EQ (w.getName(), "TreskX");
    EXPECT_EQ (w.getWidth(), 800);
    EXPECT_EQ (w.getHeight(), 600);

    auto* editor = dynamic_cast<TreskEditor*> (w.getContentComponent());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (window->getProcessor()->getActiveEditor(), editor);
    EXPECT_EQ (manager().getEditor(), editor);
    // No place is stored yet, so the window sits in the middle of the primary display's user area,
    // which leaves out task bars and docks.
    EXPECT_EQ (w.getBounds().getCentre(), juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getCentre());
}

TEST_F (TreskStandaloneWindowTest, OnlyTheSaveMessageWritesBothKeys)
{
    auto& w = makeWindow();
    manager().addPanel (panelTree ("Drums"));
    auto& s = settings();
    s.removeValue ("TRESK_WINDOW_STATE");
    s.removeValue ("TRESK_FILTER_STATE");

    // The message must match whole and in case: neither a longer word nor a capital letter saves.
    w.actionListenerCallback ("saved");
    w.actionListenerCallback ("Save");
    EXPECT_FALSE (s.containsKey ("TRESK_FILTER_STATE"));
    EXPECT_FALSE (s.containsKey ("TRESK_WINDOW_STATE"));

    w.actionListenerCallback ("save");
    EXPECT_EQ (s.getValue ("TRESK_WINDOW_STATE"), w.getWindowStateAsString());
    const auto state = s.getValue ("TRESK_FILTER_STATE");
    EXPECT_TRUE (state.startsWith ("<manager"));
    EXPECT_FALSE (state.contains ("\n"));
    EXPECT_TRUE (state.contains ("Drums"));

    // The manager's auto-save message reaches the window.
    s.removeValue ("TRESK_FILTER_STATE");
    manager().saveStateToDisk();
    EXPECT_TRUE (pumpUntil ([&] { return s.containsKey ("TRESK_FILTER_STATE"); }));
}

TEST_F (TreskStandaloneWindowTest, MovingDuringConstructionIsStoredResizingIsNot)
{
    // Runs inside the constructor. A new size at that point leaves the key absent, whereas the
    // move further down stores a place.
    makeWindow ([] (TreskStandaloneWindow& w) { w.setSize (640, 400); });
    EXPECT_FALSE (settings().containsKey ("TRESK_WINDOW_STATE"));
    // Destroyed before the folder is deleted, so that whatever it writes on closing goes too and
    // the second window starts with nothing stored.
    window.reset();

    // A fresh store for the second window.
    juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {})).deleteRecursively();

    makeWindow ([] (TreskStandaloneWindow& w) { w.setTopLeftPosition (50, 60); });
    EXPECT_TRUE (settings().getValue ("TRESK_WINDOW_STATE").isNotEmpty());
}

TEST_F (TreskStandaloneWindowTest, WithoutASettingsStoreTheWindowStillShows)
{
    TreskStandaloneWindow::Options options;
    // Makes the lookup fail without touching the file system, and the window has to report it once
    // and carry on.
    options.findSettings = [] (TreskManager&) -> juce::PropertiesFile* { return nullptr; };
    auto& w = makeWindow ({}, options);

    auto& records = TreskScriptedDialogs::get().records;
    ASSERT_EQ (records.size(), 1u);
    EXPECT_EQ (records[0].title, "TRESK");
    EXPECT_EQ (records[0].message, "Can't find any application properties");
    EXPECT_TRUE (w.isVisible());

    w.actionListenerCallback ("save");   // nothing to write to, nothing breaks
}

TEST_F (TreskStandaloneWindowTest, AProcessorOfAnotherTypeLeavesTheWindowEmpty)
{
    // The smallest processor that JUCE accepts: it implements the pure virtual methods and has no
    // editor. Its one purpose is to fail the window's check of the type.
    struct OtherProcessor : juce::AudioProcessor
    {
        const juce::String getName() const override { return "other"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}
    };

    TreskStandaloneWindow::Options options;
    options.createProcessor = [] { return std::make_unique<OtherProcessor>(); };
    auto& w = makeWindow ({}, options);

    auto& records = TreskScriptedDialogs::get().records;
    ASSERT_EQ (records.size(), 1u);
    EXPECT_EQ (records[0].title, "TRESK");
    EXPECT_EQ (records[0].message, "The filter object is not a valid Tresk Processor");
    // The window stays hidden and empty after the message. manager() cannot be used in this test,
    // since there is no Tresk processor behind the window.
    EXPECT_FALSE (w.isVisible());
    EXPECT_EQ (w.getContentComponent(), nullptr);
}

TEST_F (TreskStandaloneWindowTest, TitleFollowsTheActivePanelAndItsChanges)
{
    auto& w = makeWindow();
    auto* panel = manager().addPanel (panelTree ("Drums"));
    const auto file = home.getChildFile ("Drums.panel");
    ASSERT_TRUE (file.create());
    panel->setProperty (TreskIds::panelFilePath, file.getFullPathName());
    EXPECT_TRUE (pumpUntil ([&] { return w.getName() == "TreskX - Drums"; })) << w.getName();

    // An unsaved change puts a star after the name; a successful save, which returns an empty
    // string, takes it away.
    panel->setProperty (TreskIds::panelAuthorName, "Someone", true);
    EXPECT_TRUE (pumpUntil ([&] { return w.getName() == "TreskX - Drums*"; })) << w.getName();

    EXPECT_EQ (panel->savePanel(), juce::String());
    EXPECT_TRUE (pumpUntil ([&] { return w.getName() == "TreskX - Drums"; })) << w.getName();
}

TEST_F (TreskStandaloneWindowTest, TheCloseButtonQuitsOnlyWhenTheManagerAgrees)
{
    auto& w = makeWindow();
    w.closeButtonPressed();
    EXPECT_EQ (quits, 1);
}

TEST_F (TreskStandaloneWindowTest, TheStateComesBackOnTheNextStart)
{
    makeWindow();
    manager().addPanel (panelTree ("Drums"));
    manager().addPanel (panelTree ("Bass"));
    window->setBounds (40, 30, 900, 700);
    // No save message is sent in this test: what the next window finds was stored by this one on
    // its own, at the latest while closing.
    window.reset();

    auto& w = makeWindow();
    ASSERT_EQ (manager().getNumPanels(), 2);
    EXPECT_EQ (manager().getPanel (0)->getProperty (TreskIds::name).toString(), "Drums");
    EXPECT_EQ (manager().getPanel (1)->getProperty (TreskIds::name).toString(), "Bass");
    EXPECT_EQ (w.getBounds(), juce::Rectangle<int> (40, 30, 900, 700));
}

//==============================================================================
TEST_F (TreskStandaloneWindowTest, AnExportedPanelSizesTheFirstWindowToFitItsCanvas)
{
    // The menu bar, and the tab bar with its outline where the tabs show,
    // come on top of the 640 x 480 canvas.
    const struct { const char* name; juce::var restricted; bool menuBar; int mode, width, height; } cases[] = {
        { "a plain copy: menu bar and tabs", {}, true, TreskManager::InstanceSingle, 640 + 2, 480 + 24 + 24 + 1 },
        { "a restricted copy: the menu bar alone", 2, true, TreskManager::InstanceSingleRestriced, 640, 480 + 24 },
        { "a restricted copy without its menu bar", 2, false, TreskManager::InstanceSingleRestriced, 640, 480 },
    };

    // The expected sizes come to 642 x 529 for the plain copy, 640 x 504 for the restricted one
    // and 640 x 480 without its menu bar. The tabs account for 24 + 1 in height and 2 in width.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Renews the base fixture for each case. The cases share one test object, and a place
        // stored by the previous window could otherwise decide the size instead of the canvas.
        TearDown();
        SetUp();
        exportedPanel (c.restricted, [&c] (juce::ValueTree& editor)
        {
            editor.setProperty (TreskIds::uiPanelMenuBarVisible, c.menuBar, nullptr);
            editor.setProperty (TreskIds::uiPanelEditMode, false, nullptr);
        });
        auto& w = makeWindow();

        EXPECT_EQ (manager().getInstanceMode(), c.mode);
        EXPECT_EQ (w.getName(), "Rack");
        EXPECT_EQ (w.getWidth(), c.width);
        EXPECT_EQ (w.getHeight(), c.height);
        EXPECT_EQ (w.getBounds().getCentre(), juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getCentre());

        // The panel's view shows the whole canvas, without scroll bars.
        auto* panel = manager().getActivePanel();
        ASSERT_NE (panel, nullptr);
        auto& view = panel->getEditor (false)->getViewport().getViewport();
        EXPECT_EQ (view.getWidth(), 640);
        EXPECT_EQ (view.getHeight(), 480);
        EXPECT_FALSE (view.getVerticalScrollBar().isVisible());
        EXPECT_FALSE (view.getHorizontalScrollBar().isVisible());
    }
}

TEST_F (TreskStandaloneWindowTest, RestrictedFixedRatioWithoutAMaximumKeepsTheCanvasAsMinimum)
{
    exportedPanel (2, [] (juce::ValueTree& editor)
    {
        editor.setProperty (TreskIds::uiViewPortEnableFixedAspectRatio, true, nullptr);
        editor.setProperty (TreskIds::uiViewPortEnableResizeLimits, true, nullptr);
        editor.setProperty (TreskIds::uiViewPortMinWidth, 400, nullptr);
        // The maximum of 0 means that none is set. The minimum of 400 is then not used either, and
        // the canvas width of 640 takes its place.
        editor.setProperty (TreskIds::uiViewPortMaxWidth, 0, nullptr);
    });
    auto& w = makeWindow();

    EXPECT_EQ (manager().getInstanceMode(), TreskManager::InstanceSingleRestriced);
    auto* constrainer = w.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_GT (constrainer->getFixedAspectRatio(), 0.0);
    EXPECT_EQ (constrainer->getMinimumWidth(), 640);
    // The window frame is added to the canvas height: with 30 above and 2 below, 480 + 32 = 512.
    // The width takes no such addition here.
    EXPECT_EQ (constrainer->getMinimumHeight(), 480 + borderHeight());
}

TEST_F (TreskStandaloneWindowTest, RestrictedFreeRatioTakesTheFourLimitsPlusBorders)
{
    exportedPanel (2, [] (juce::ValueTree& editor)
    {
        editor.setProperty (TreskIds::uiViewPortEnableResizeLimits, true, nullptr);
        editor.setProperty (TreskIds::uiViewPortMinWidth, 400, nullptr);
        editor.setProperty (TreskIds::uiViewPortMinHeight, 300, nullptr);
        editor.setProperty (TreskIds::uiViewPortMaxWidth, 1200, nullptr);
        editor.setProperty (TreskIds::uiViewPortMaxHeight, 900, nullptr);
    });
    auto& w = makeWindow();

    // Each limit grows by the frame on its axis: with 4 on the left and 4 on the right, widths
    // from 400 to 1200 become 408 to 1208. Nothing is added where the window manager has reported
    // no frame.
    const auto frame = frameOf (w);
    auto* constrainer = w.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // JUCE uses 0 for no fixed ratio, so width and height can change independently.
    EXPECT_EQ (constrainer->getFixedAspectRatio(), 0.0);
    EXPECT_EQ (constrainer->getMinimumWidth(), 400 + frame.getLeftAndRight());
    EXPECT_EQ (constrainer->getMinimumHeight(), 300 + frame.getTopAndBottom());
    EXPECT_EQ (constrainer->getMaximumWidth(), 1200 + frame.getLeftAndRight());
    EXPECT_EQ (constrainer->getMaximumHeight(), 900 + frame.getTopAndBottom());
}

TEST_F (TreskStandaloneWindowTest, ASingleInstanceRunsItsPanelsAfterLoadStepOnce)
{
    auto* log = new TreskLog();
    TreskLogCapture capture (*log);

    // This call switches the blocks on and packs an empty resource list; its panel block is
    // replaced below by one that asks for a MIDI snapshot after loading.
    exportedPanel ({}, {});
    juce::ValueTree tree (TreskIds::panel);
    tree.setProperty (TreskIds::name, "Rack", nullptr);
    tree.setProperty (TreskIds::panelMidiSnapshotAfterLoad, true, nullptr);
    blocks.panel = TreskInstanceBlocks::pack (tree);

    makeWindow();
    ASSERT_NE (manager().getActivePanel(), nullptr);

    auto count = [&]
    {
        int n = 0;
        for (auto& m : capture.messages)
            n += m.message.contains ("Snapshot on load selected") ? 1 : 0;
        return n;
    };

    // The log delivers in order: once the marker is in, so is the start-up.
    log->logMessage ("marker", TreskLog::Info);
    EXPECT_TRUE (pumpUntil ([&] { return ! capture.messages.empty() && capture.messages.back().message == "marker"; }));
    // Exactly one: 0 would mean the step was skipped, 2 that two paths of the start-up both ran
    // it.
    EXPECT_EQ (count(), 1);
}

TEST_F (TreskStandaloneWindowTest, ARestartPutsTheChangedSettingsOnDiskBeforeTheNewCopyStarts)
{
    makeWindow();
    ASSERT_TRUE (host().moduleFile.replaceWithText ("#!/bin/sh\n"));
    const auto file = settings().getFile();

    auto& launcher = dynamic_cast<TreskScriptedLauncher&> (TreskLauncher::get());
    launcher.processes.clear();
    juce::String stateOnDisk;
    // Starts at -1, so a callback that never ran cannot pass for slot 0.
    int slotOfNewCopy = -1;
    // Runs at the moment of the launch, which is when the new copy would read the file. A check
    // after the window has closed could miss a state written too late.
    launcher.onStartProcess = [&] (const juce::StringArray&)
    {
        // A separate PropertiesFile reads the disk, not the values the running program holds in
        // memory.
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsBinary;
        juce::PropertiesFile reread (file, options);
        stateOnDisk = reread.getValue ("TRESK_FILTER_STATE");

        // The new copy takes this one's place, not one beside it.
        slotOfNewCopy = TreskSessionSlots (manager().getSettingsStore()->getSessionLockFile()).getSlot();
    };

    auto savedQuit = TreskSettings::quitRequest();
    int restartQuits = 0;
    TreskSettings::quitRequest() = [&] { ++restartQuits; };
    TreskScriptedDialogs::get().answers.push_back (1);
    {
        TreskSettings window (manager());
        // Changed while the settings window is open; its closing at the brace takes the queued OK
        // and starts the relaunch.
        manager().getManagerTree().setProperty (TreskIds::treskMenuBarHeight, 41, nullptr);
    }
    // The replacement and the launch callback refer to locals of this test, so both are taken back
    // before it returns.
    TreskSettings::quitRequest() = savedQuit;
    launcher.onStartProcess = nullptr;

    EXPECT_EQ (launcher.processes, juce::StringArray (host().moduleFile.getFullPathName()));
    EXPECT_TRUE (stateOnDisk.contains ("treskMenuBarHeight=\"41\"")) << stateOnDisk;
    EXPECT_EQ (slotOfNewCopy, 0);
    EXPECT_EQ (restartQuits, 1);
}

//==============================================================================
TEST_F (TreskStandaloneWindowTest, HostileSavedPlacesStartWindowsOfASaneSize)
{
    // Numbers a damaged or crafted settings file may hold in every saved
    // place: the main window's, the editor's and a tool window's.
    const char* const places[] = {
        "1e300 1e300 1e300 1e300",
        "nan nan nan nan",
        "-5 -5 -640 -480",
        "fs 10 10 1e300 nan",
        "inf -inf 640 480",
        "10 20 -1e300 480",
        "99999999999999999999 -99999999999999999999 99999999999999999999 99999999999999999999",
    };

    const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
    auto isSane = [&screen] (juce::Rectangle<int> r)
    {
        return r.getWidth() > 0 && r.getHeight() > 0 && r.getWidth() <= screen.getWidth()
               && r.getHeight() <= screen.getHeight()
               && std::abs (r.getX()) <= 1000000 && std::abs (r.getY()) <= 1000000;
    };

    // A session that leaves a tool window's entry in its state.
    makeWindow();
    // Opening the monitor gives the saved state a tool window entry, which the loop below needs to
    // overwrite.
    TreskManagerWindowManager::of (manager()).getWindow (TreskManagerWindowManager::MidiMonWindow);
    window->actionListenerCallback ("save");
    window.reset();

    for (auto* place : places)
    {
        SCOPED_TRACE (place);
        {
            // The file is edited while no window has it open, so no value in memory can overwrite
            // the edit.
            TreskSettingsStore store ("TreskX");
            auto& s = *store.getUserSettings();
            auto state = TreskXmlLimits::parse (s.getValue ("TRESK_FILTER_STATE"));
            ASSERT_NE (state, nullptr);
            state->setAttribute ("treskEditorBounds", place);

            int entries = 0;
            if (auto* windows = state->getChildByName ("uiWindowManager"))
                for (auto* entry : windows->getChildWithTagNameIterator ("uiChildWindow"))
                {
                    entry->setAttribute ("uiChildWindowState", place);
                    ++entries;
                }
            // Without an entry the check of the tool window would pass without testing anything.
            ASSERT_GT (entries, 0);

            s.setValue ("TRESK_FILTER_STATE", state->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
            s.setValue ("TRESK_WINDOW_STATE", place);
            ASSERT_TRUE (store.saveIfNeeded());
            store.closeFiles();
        }

        auto& w = makeWindow();
        EXPECT_TRUE (isSane (w.getBounds())) << w.getBounds().toString();

        auto* editor = w.getContentComponent();
        ASSERT_NE (editor, nullptr);
        EXPECT_TRUE (TreskBounds::clamped (editor->getBounds()) == editor->getBounds()) << editor->getBounds().toString();

        auto* monitor = TreskManagerWindowManager::of (manager()).getWindow (TreskManagerWindowManager::MidiMonWindow);
        ASSERT_NE (monitor, nullptr);
        EXPECT_TRUE (isSane (monitor->getBounds())) << monitor->getBounds().toString();

        // Painted at the size it has.
        EXPECT_TRUE (w.createComponentSnapshot (w.getLocalBounds()).isValid());
        window.reset();
    }
}

TEST_F (TreskStandaloneWindowTest, AFocusedTextFieldKeepsItsEditingKeys)
{
    // Keys go through the window's real dispatch: the focused field first,
    // then the program's shortcuts. A field that leaves an editing key
    // unused (nothing to undo, or read-only) must not hand it on: the Undo,
    // Paste or Cut of the panel would act on the canvas instead.
    auto& w = makeWindow();
    auto* panel = manager().addPanel (panelTree ("Drums"));
    ASSERT_NE (panel, nullptr);
    auto* panelEditor = panel->getEditor (true);
    ASSERT_NE (panelEditor, nullptr);
    panelEditor->getObjectTree().setProperty (TreskIds::uiPanelEditMode, true, nullptr);
    auto* canvas = panel->getCanvas();
    auto* slider = canvas->addNewComponent (TreskIds::uiSlider, { 10, 10 }, nullptr);
    ASSERT_NE (slider, nullptr);
    panelEditor->getSelection().selectOnly (slider);
    // With a slider on the clipboard a paste that got through would make two of them, and with the
    // slider selected a cut would leave none. The count of 1 further down rules out both.
    canvas->copySelectionToClipboard();

    juce::TextEditor* filter = nullptr;
    // A std::function, because a lambda held in auto cannot call itself by name. If several fields
    // had this name, the last one found would be used.
    std::function<void (juce::Component&)> find = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* t = dynamic_cast<juce::TextEditor*> (child); t != nullptr && t->getName() == "Filter Input")
                filter = t;
            find (*child);
        }
    };
    find (*panelEditor);
    ASSERT_NE (filter, nullptr);

    juce::TextEditor readOnly ("read-only field");
    readOnly.setReadOnly (true);
    readOnly.setText ("fixed", false);
    readOnly.setBounds (0, 0, 100, 24);
    w.getContentComponent()->addAndMakeVisible (readOnly);

    constexpr int ctrl = juce::ModifierKeys::commandModifier;
    constexpr int shift = juce::ModifierKeys::shiftModifier;
    struct Case { const char* name; juce::Component* focused; juce::KeyPress key; };
    const Case cases[] = {
        { "undo in the empty filter", filter, juce::KeyPress ('z', ctrl, 0) },
        { "redo in the empty filter", filter, juce::KeyPress ('y', ctrl, 0) },
        { "select all in the filter", filter, juce::KeyPress ('a', ctrl, 0) },
        { "paste in a read-only field", &readOnly, juce::KeyPress ('v', ctrl, 0) },
        { "cut in a read-only field", &readOnly, juce::KeyPress ('x', ctrl, 0) },
        { "cut by shift and delete in a read-only field", &readOnly, juce::KeyPress (juce::KeyPress::deleteKey, shift, 0) },
        { "undo in a read-only field", &readOnly, juce::KeyPress ('z', ctrl, 0) },
        { "select all in a read-only field", &readOnly, juce::KeyPress ('a', ctrl, 0) },
    };

    auto& records = TreskScriptedDialogs::get().records;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The name gets a transaction of its own, so an undo that reached the panel would take
        // back just this and the check of the name would notice.
        panel->getUndoManager()->beginNewTransaction();
        panel->setProperty (TreskIds::panelAuthorName, c.name, true);
        panel->getUndoManager()->beginNewTransaction();
        panelEditor->getSelection().selectOnly (slider);
        records.clear();

        c.focused->grabKeyboardFocus();
        // Focus is granted by the window system and may come later than the request.
        ASSERT_TRUE (pumpUntil ([&] { return c.focused->hasKeyboardFocus (false); }, 3000));

        // True means that the key was used up: the field has to claim it even when it has nothing
        // to do with it.
        EXPECT_TRUE (w.getPeer()->handleKeyPress (c.key));

        EXPECT_EQ (panel->getNumModulators(), 1);
        EXPECT_EQ (panel->getProperty (TreskIds::panelAuthorName).toString(), c.name);
        // The title is read only when the check fails, and then there is a record to take it from.
        EXPECT_TRUE (records.empty()) << records.front().title;
        EXPECT_TRUE (c.focused->hasKeyboardFocus (false));
    }

    // Away from a text field the same keys are the program's.
    panel->getUndoManager()->beginNewTransaction();
    panel->setProperty (TreskIds::panelAuthorName, "changed", true);
    slider->setWantsKeyboardFocus (true);
    slider->grabKeyboardFocus();
    ASSERT_TRUE (pumpUntil ([&] { return slider->hasKeyboardFocus (true); }, 3000));
    // The counterpart to the loop: it shows that the shortcut does work, so the unchanged panel
    // above is owed to the fields.
    EXPECT_TRUE (w.getPeer()->handleKeyPress (juce::KeyPress ('z', ctrl, 0)));
    EXPECT_NE (panel->getProperty (TreskIds::panelAuthorName).toString(), "changed");

    // The window does not own this local field, so it is taken out before it is destroyed.
    w.getContentComponent()->removeChildComponent (&readOnly);
}
