/*
 * Exercises the tool windows of a panel and the global ones of the manager, from the first request
 * to deletion. A window manager keeps a tree with an entry per window: its name, its place as "x y
 * width height" and, as a child, the state tree of its content. Closing a window leaves the entry
 * behind, and the next getWindow() builds the new window from it. Tests that must see the restored
 * state or the moment of deletion install TreskTestWindowContent with setContentFactory(), before
 * they request the window.
 */
#include "TreskToolWindowFixture.h"

#include "app/TreskManagerWindowManager.h"
#include "app/TreskPanelWindowManager.h"
#include "app/TreskProgramShell.h"
#include "lua_editor/TreskLuaMethodEditor.h"
#include "midi_devices/TreskMIDIDeviceManager.h"
#include "modulators/TreskModulator.h"
#include "lua/TreskLuaManager.h"

namespace
{
    // Counts and does not just look up, because a tree can hold two entries of one name after a
    // restore.
    int countEntries (const juce::ValueTree& tree, const juce::String& name)
    {
        int n = 0;
        for (const auto& child : tree)
            if (child.getProperty (TreskIds::uiChildWindowName).toString() == name)
                ++n;
        return n;
    }

    // Builds an entry as a saved state would hold it. Without an answer there is no content state
    // child at all, as with entry ("LuaMethodEditor", "500 60 640 480").
    juce::ValueTree entry (const juce::String& name, const juce::String& state, const juce::var& answer = {})
    {
        juce::ValueTree e (TreskIds::uiChildWindow);
        e.setProperty (TreskIds::uiChildWindowName, name, nullptr);
        e.setProperty (TreskIds::uiChildWindowState, state, nullptr);
        if (! answer.isVoid())
        {
            juce::ValueTree contentState (TreskIds::uiChildWindowContentState);
            contentState.setProperty ("answer", answer, nullptr);
            e.appendChild (contentState, nullptr);
        }
        return e;
    }
}

//==============================================================================
// The windows of a panel

TEST_F (TreskToolWindowTest, FirstScriptEditorRequestMakesOneHiddenCentredWindowAndOneEntry)
{
    auto& windows = TreskPanelWindowManager::of (add ("Drums"));
    auto* window = windows.getWindow (TreskPanelWindowManager::LuaMethodEditor);
    ASSERT_NE (window, nullptr);

    EXPECT_EQ (window->getName(), "Drums/LUA Editor");
    EXPECT_FALSE (window->isVisible());
    EXPECT_EQ (window->getWidth(), 800);
    EXPECT_EQ (window->getHeight(), 500);
    EXPECT_EQ (window->getBounds().getCentre(), screenArea().getCentre());
    EXPECT_NE (dynamic_cast<TreskLuaMethodEditor*> (window->getContent()), nullptr);
    EXPECT_EQ (windows.getLuaMethodEditor(), window->getContent());

    const auto& tree = windows.getManagerTree();
    ASSERT_EQ (tree.getNumChildren(), 1);
    const auto e = tree.getChild (0);
    EXPECT_EQ (e.getType(), TreskIds::uiChildWindow);
    EXPECT_EQ (e.getProperty (TreskIds::uiChildWindowName).toString(), "LuaMethodEditor");
    // Position and size in one text. On a user area of 1920 by 1040 at the origin, for example,
    // the centre is 960, 520 and the text reads "560 270 800 500".
    EXPECT_EQ (e.getProperty (TreskIds::uiChildWindowState).toString(),
               juce::String (window->getX()) + " " + juce::String (window->getY()) + " 800 500");
    // The content's own tree, not a copy.
    ASSERT_EQ (e.getNumChildren(), 1);
    // ValueTree's == compares identity, not values, so this holds if both refer to the same node.
    EXPECT_EQ (e.getChild (0), window->getContent()->getCustomState());

    EXPECT_EQ (windows.getWindow (TreskPanelWindowManager::LuaMethodEditor), window);
    EXPECT_EQ (windows.getNumWindows(), 1);
    EXPECT_EQ (tree.getNumChildren(), 1);
}

TEST_F (TreskToolWindowTest, MovingChangesOnlyTheStateTextAndReopeningRestoresPlaceAndContent)
{
    auto& windows = TreskPanelWindowManager::of (add ("Drums"));
    auto* window = windows.getWindow (TreskPanelWindowManager::LuaMethodEditor);
    ASSERT_NE (window, nullptr);
    // The content's state is the entry's own child, so the 42 is in the saved tree at once,
    // without any save step.
    window->getContent()->getCustomState().setProperty ("answer", 42, nullptr);
    window->setVisible (true);

    auto& tree = windows.getManagerTree();
    // Copied after the 42 was set and with one property changed by hand, so the comparison fails
    // if the move touches anything else in the tree.
    auto expected = tree.createCopy();
    expected.getChild (0).setProperty (TreskIds::uiChildWindowState, "100 120 800 500", nullptr);
    window->setTopLeftPosition (100, 120);
    EXPECT_TRUE (tree.isEquivalentTo (expected)) << tree.toXmlString();

    // The close button keeps the entry.
    window->getPeer()->handleUserClosingWindow();
    EXPECT_FALSE (windows.isCreated (TreskPanelWindowManager::LuaMethodEditor));
    EXPECT_TRUE (tree.isEquivalentTo (expected));

    TreskTestWindowContent* reopened = nullptr;
    // Set after the first window was made, so the factory serves the reopening alone and the test
    // can see what state the new content is handed.
    windows.setContentFactory ([&] (int type)
    {
        auto made = std::make_unique<TreskTestWindowContent> (type);
        reopened = made.get();
        return made;
    });

    window = windows.getWindow (TreskPanelWindowManager::LuaMethodEditor);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (100, 120, 800, 500));
    ASSERT_EQ (reopened->restored.size(), 1u);
    EXPECT_EQ (reopened->restored[0].getType(), TreskIds::uiChildWindowContentState);
    EXPECT_EQ ((int) reopened->restored[0].getProperty ("answer"), 42);

    // From now on the new content's tree is the saved one.
    ASSERT_EQ (tree.getNumChildren(), 1);
    // One child, so the new content's tree has replaced the old state and was not added beside it.
    ASSERT_EQ (tree.getChild (0).getNumChildren(), 1);
    EXPECT_EQ (tree.getChild (0).getChild (0), reopened->getCustomState());
    EXPECT_EQ (tree.getChild (0).getProperty (TreskIds::uiChildWindowState).toString(), "100 120 800 500");
}

TEST_F (TreskToolWindowTest, ToggleWithForceBringsToTheFrontWithoutForceCloses)
{
    auto& windows = TreskPanelWindowManager::of (add ("Drums"));

    // No window exists yet: toggling then makes one and shows it.
    windows.toggle (TreskPanelWindowManager::LayerEditor, true);
    auto* window = windows.getWindow (TreskPanelWindowManager::LayerEditor);
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isVisible());

    // Covers the layer editor, so that the second forced toggle has a visible effect. Without it
    // the window could be in front already.
    juce::DocumentWindow other ("other", juce::Colours::black, 0, true);
    other.setVisible (true);
    other.toFront (false);
    EXPECT_EQ (frontWindow(), &other);

    windows.toggle (TreskPanelWindowManager::LayerEditor, true);
    EXPECT_EQ (windows.getWindow (TreskPanelWindowManager::LayerEditor), window);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (frontWindow(), window);

    // The same call without force closes a window that is visible. The entry stays, so its place
    // is not lost.
    windows.toggle (TreskPanelWindowManager::LayerEditor, false);
    EXPECT_FALSE (windows.isCreated (TreskPanelWindowManager::LayerEditor));
    EXPECT_EQ (countEntries (windows.getManagerTree(), "LayerEditor"), 1);

    // A hidden window is shown, not closed.
    windows.getWindow (TreskPanelWindowManager::LayerEditor);
    windows.toggle (TreskPanelWindowManager::LayerEditor, false);
    ASSERT_TRUE (windows.isCreated (TreskPanelWindowManager::LayerEditor));
    EXPECT_TRUE (windows.getWindow (TreskPanelWindowManager::LayerEditor)->isVisible());
}

TEST_F (TreskToolWindowTest, RestoredEntriesAreAppendedAndAnEntryAlreadyPresentWins)
{
    auto& windows = TreskPanelWindowManager::of (add ("Drums"));
    auto* editor = windows.getWindow (TreskPanelWindowManager::LuaMethodEditor);
    ASSERT_NE (editor, nullptr);
    // Writes "30 40 700 450" into the entry already in the tree, which the restore below has to
    // compete with.
    editor->setBounds (30, 40, 700, 450);

    juce::ValueTree saved (TreskIds::uiWindowManager);
    saved.appendChild (entry ("LuaConsole", "10 20 300 200", 7), nullptr);
    saved.appendChild (entry ("LuaMethodEditor", "500 60 640 480"), nullptr);
    windows.restoreState (saved);

    auto& tree = windows.getManagerTree();
    // One entry was there and two are appended. The second LuaMethodEditor entry stays in the
    // tree, but a lookup takes the first.
    EXPECT_EQ (tree.getNumChildren(), 3);
    EXPECT_EQ (countEntries (tree, "LuaMethodEditor"), 2);

    TreskTestWindowContent* console = nullptr;
    windows.setContentFactory ([&] (int type)
    {
        auto made = std::make_unique<TreskTestWindowContent> (type);
        if (type == TreskPanelWindowManager::LuaConsole)
            console = made.get();
        return made;
    });

    auto* consoleWindow = windows.getWindow (TreskPanelWindowManager::LuaConsole);
    ASSERT_NE (consoleWindow, nullptr);
    EXPECT_EQ (consoleWindow->getBounds(), juce::Rectangle<int> (10, 20, 300, 200));
    ASSERT_EQ (console->restored.size(), 1u);
    EXPECT_EQ ((int) console->restored[0].getProperty ("answer"), 7);

    // The live window would be returned as it is, so it has to be closed before a request reads
    // the tree again. The first entry gives 30, 40, 700, 450; the restored one would give 500, 60,
    // 640, 480.
    editor->getPeer()->handleUserClosingWindow();
    editor = windows.getWindow (TreskPanelWindowManager::LuaMethodEditor);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (30, 40, 700, 450));
}

TEST_F (TreskToolWindowTest, SavedPlacesFromAFileNeverMakeAWindowLargerThanTheScreen)
{
    auto& windows = TreskPanelWindowManager::of (add ("Drums"));
    const auto screen = screenArea();

    struct Case { int type; const char* state; int width, height; };
    // Expected sizes after the limits: too large a number is cut to the screen, also one too long
    // for an int, while the 600 beside it is kept. Text that is no place falls back to the default
    // 800 by 500, and a size that fits is used as it is.
    const Case cases[] = {
        { TreskPanelWindowManager::LuaConsole,    "0 0 100000 90000",                screen.getWidth(), screen.getHeight() },
        { TreskPanelWindowManager::LayerEditor,   "5 5 99999999999999999999999 600", screen.getWidth(), 600 },
        { TreskPanelWindowManager::ModulatorList, "not a place",                     800,               500 },
        { TreskPanelWindowManager::MIDISettings,  "20 30 640 480",                   640,               480 },
    };

    juce::ValueTree saved (TreskIds::uiWindowManager);
    for (const auto& c : cases)
        saved.appendChild (entry (TreskPanelWindowManager::getWindowName (c.type), c.state), nullptr);
    windows.restoreState (saved);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.state);
        auto* window = windows.getWindow (c.type);
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getWidth(), c.width);
        EXPECT_EQ (window->getHeight(), c.height);
    }
}

TEST_F (TreskToolWindowTest, PanelWindowTitlesAndTypesWithoutAWindow)
{
    auto& windows = TreskPanelWindowManager::of (add ("Drums"));

    struct Case { int type; const char* title; };
    // A null title marks a type that gets no window. MIDISettings does get one, though its title
    // ends in "Unknown".
    const Case cases[] = {
        { TreskPanelWindowManager::LuaConsole,    "Drums/LUA Console" },
        { TreskPanelWindowManager::ModulatorList, "Drums/Panel modulator list" },
        { TreskPanelWindowManager::LayerEditor,   "Drums/Panel layers" },
        { TreskPanelWindowManager::MIDISettings,  "Drums/Unknown" },
        { TreskPanelWindowManager::MIDILibrary,   nullptr },
        { 9,                                      nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        // Taken anew for each case, since the cases before have left their windows and entries
        // behind.
        const int windowsBefore = windows.getNumWindows();
        const int entriesBefore = windows.getManagerTree().getNumChildren();
        auto* window = windows.getWindow (c.type);

        if (c.title == nullptr)
        {
            EXPECT_EQ (window, nullptr);
            EXPECT_EQ (windows.getNumWindows(), windowsBefore);
            EXPECT_EQ (windows.getManagerTree().getNumChildren(), entriesBefore);
            continue;
        }

        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getName(), c.title);
        EXPECT_EQ (window->getType(), c.type);
        // Entries are filed under getWindowName(), which differs from the title: the script editor
        // is "LuaMethodEditor" in the tree and "LUA Editor" in its title.
        EXPECT_EQ (countEntries (windows.getManagerTree(), TreskPanelWindowManager::getWindowName (c.type)), 1);
    }
}

//==============================================================================
// The global windows

TEST_F (TreskToolWindowTest, GlobalWindowTitlesShowAndTypesWithoutAWindow)
{
    auto& windows = TreskManagerWindowManager::of (*manager);

    struct Case { int type; const char* title; };
    const Case cases[] = {
        { TreskManagerWindowManager::MidiMonWindow,  "TreskX/MIDI Monitor" },
        { TreskManagerWindowManager::LogViewer,      "TreskX/Log viewer" },
        { TreskManagerWindowManager::MIDICalculator, "TreskX/MIDI Calculator" },
        { TreskManagerWindowManager::Repository,     nullptr },
        { 7,                                         nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        const int windowsBefore = windows.getNumWindows();
        // With false, show() hands back the window without showing it. The pointer has to be
        // fetched this way first, because the call with true returns null.
        auto* window = windows.show (c.type, false);

        if (c.title == nullptr)
        {
            EXPECT_EQ (window, nullptr);
            // Null is also the answer when a window was brought to the front, so here the
            // unchanged number of windows is what proves that none was made.
            EXPECT_EQ (windows.show (c.type, true), nullptr);
            EXPECT_EQ (windows.getNumWindows(), windowsBefore);
            continue;
        }

        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getName(), c.title);
        EXPECT_FALSE (window->isVisible());

        // Brought to the front: shown, and the answer is null.
        EXPECT_EQ (windows.show (c.type, true), nullptr);
        EXPECT_TRUE (window->isVisible());
        EXPECT_EQ (frontWindow(), window);
        EXPECT_EQ (windows.show (c.type, false), window);
        EXPECT_EQ (countEntries (windows.getManagerTree(), TreskManagerWindowManager::getWindowName (c.type)), 1);
    }
}

TEST_F (TreskToolWindowTest, ARestoredManagerStateOpensGlobalWindowsWhereTheyWere)
{
    TreskInstanceBlocks blocks;
    startUp (*manager, blocks);

    auto* viewer = TreskManagerWindowManager::of (*manager).getWindow (TreskManagerWindowManager::LogViewer);
    ASSERT_NE (viewer, nullptr);
    // The entry follows the bounds, so the saved state holds "50 60 640 400" for the log viewer.
    viewer->setBounds (50, 60, 640, 400);
    const auto saved = manager->saveState();
    ASSERT_NE (saved, nullptr);
    const auto state = juce::ValueTree::fromXml (*saved);

    auto second = std::make_unique<TreskManager> (TreskProgramShell::create());
    startUp (*second, blocks);
    auto& windows = TreskManagerWindowManager::of (*second);

    // Restoring twice must leave one entry. This differs from a panel's restoreState(), which
    // appends entries even if the name is present.
    for (int i = 0; i < 2; ++i)
        second->restoreState (state);

    EXPECT_EQ (countEntries (windows.getManagerTree(), "LogViewer"), 1);
    EXPECT_EQ (windows.getNumWindows(), 0);   // restoring opens nothing

    auto* reopened = windows.getWindow (TreskManagerWindowManager::LogViewer);
    ASSERT_NE (reopened, nullptr);
    EXPECT_EQ (reopened->getBounds(), juce::Rectangle<int> (50, 60, 640, 400));
    EXPECT_EQ (countEntries (windows.getManagerTree(), "LogViewer"), 1);
}

//==============================================================================
TEST_F (TreskToolWindowTest, AnEntrySurvivesSavingAndReopeningThePanel)
{
    for (const char* extension : { ".panel", ".bpanel" })
    {
        SCOPED_TRACE (extension);
        auto& panel = add ("Drums");
        auto* window = TreskPanelWindowManager::of (panel).getWindow (TreskPanelWindowManager::LuaMethodEditor);
        ASSERT_NE (window, nullptr);
        window->setBounds (70, 80, 600, 420);
        // Lands in the entry's content state and so is written along with the panel.
        window->getContent()->getCustomState().setProperty ("answer", 5, nullptr);

        const auto file = home.getChildFile (juce::String ("Drums") + extension);
        const auto error = juce::String (extension) == ".panel" ? TreskPanel::savePanelXml (file, &panel, false)
                                                                : TreskPanel::savePanelBin (file, &panel, false);
        ASSERT_TRUE (error.isEmpty()) << error;

        // The saved panel stays open, so the opened one is appended and its index is the former
        // count: with one panel before, it is getPanel (1).
        const int before = manager->getNumPanels();
        manager->openPanelFromFile (file);
        ASSERT_EQ (manager->getNumPanels(), before + 1);
        auto& windows = TreskPanelWindowManager::of (*manager->getPanel (before));

        // Checked before the window is requested, because getWindow() adds a missing entry itself
        // and would hide a loss on loading.
        const auto e = windows.getManagerTree().getChildWithProperty (TreskIds::uiChildWindowName, "LuaMethodEditor");
        ASSERT_TRUE (e.isValid()) << windows.getManagerTree().toXmlString();
        EXPECT_EQ (e.getProperty (TreskIds::uiChildWindowState).toString(), "70 80 600 420");
        EXPECT_EQ ((int) e.getChildWithName (TreskIds::uiChildWindowContentState).getProperty ("answer"), 5);

        auto* reopened = windows.getWindow (TreskPanelWindowManager::LuaMethodEditor);
        ASSERT_NE (reopened, nullptr);
        EXPECT_EQ (reopened->getBounds(), juce::Rectangle<int> (70, 80, 600, 420));
        EXPECT_EQ (reopened->getName(), manager->getPanel (before)->getProperty (TreskIds::name).toString() + "/LUA Editor");
    }
}

//==============================================================================
// Lifetime

TEST_F (TreskToolWindowTest, ClosingAPanelDeletesItsWindowsWhileItsModulatorsAndLuaStateLive)
{
    const int desktopBefore = juce::Desktop::getInstance().getNumComponents();
    auto& panel = add ("Drums");
    panel.createNewModulator (TreskIds::uiSlider);
    panel.createNewModulator (TreskIds::uiSlider);

    // modulators starts at -1 so that a probe that was not deleted cannot be mistaken for one that
    // found an empty panel.
    struct Seen { int modulators = -1; bool lua = false; bool deleted = false; };
    Seen seen;
    auto& windows = TreskPanelWindowManager::of (panel);
    // The return type is spelled out because the probe is a pointer to a derived class, which a
    // deduced type would not convert.
    windows.setContentFactory ([&] (int type) -> std::unique_ptr<TreskChildWindowContent>
    {
        if (type != TreskPanelWindowManager::LuaConsole)
            return TreskPanelWindowManager::createDefaultContent (panel, type);

        auto probe = std::make_unique<TreskTestWindowContent> (type);
        // Runs inside the panel's own removal and reads the panel, which works as long as the
        // windows go before the modulators and the Lua state.
        probe->onDelete = [&seen, &panel]
        {
            seen.deleted = true;
            seen.modulators = panel.getNumModulators();
            seen.lua = panel.getLuaManager() != nullptr;
        };
        return probe;
    });

    for (int type : { 0, 1, 2, 3, 5 })
        windows.toggle (type, true);

    EXPECT_EQ (windows.getNumWindows(), 5);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopBefore + 5);

    // The panel is not used after this line; what the probe found was copied into seen while the
    // panel could still be read.
    manager->removePanel (panel.getEditor (false));

    EXPECT_TRUE (seen.deleted);
    EXPECT_EQ (seen.modulators, 2);
    EXPECT_TRUE (seen.lua);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopBefore);
}

TEST_F (TreskToolWindowTest, DeletingTheManagerDeletesItsWindowsBeforeTheDeviceManager)
{
    const int desktopBefore = juce::Desktop::getInstance().getNumComponents();
    auto& windows = TreskManagerWindowManager::of (*manager);
    bool reachedDevices = false;
    windows.setContentFactory ([&] (int type) -> std::unique_ptr<TreskChildWindowContent>
    {
        if (type != TreskManagerWindowManager::MidiMonWindow)
            return TreskManagerWindowManager::createDefaultContent (*manager, type);

        auto probe = std::make_unique<TreskTestWindowContent> (type);
        // A raw pointer, because unique_ptr::reset() sets manager to null before it deletes the
        // object; inside onDelete manager.get() would return null.
        auto* m = manager.get();
        probe->onDelete = [&reachedDevices, m]
        {
            // A monitor lets go of the devices it listens to.
            m->getMidiDeviceManager().getManagedDevices (0);
            reachedDevices = true;
        };
        return probe;
    });

    for (int type : { 1, 2, 3 })
        windows.show (type, true);

    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopBefore + 3);

    // Deleted here and not left to the fixture, because onDelete writes to reachedDevices, a local
    // of this test.
    manager.reset();

    EXPECT_TRUE (reachedDevices);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopBefore);
}
