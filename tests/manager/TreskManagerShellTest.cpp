// The manager and the panel reach the program around them only through the
// interfaces they declare: a scripted shell shows what they ask of it, and a
// manager without one stands alone. Nothing of app/ is included here.
#include "../panel/TreskPanelFixture.h"

#include "manager/TreskManagerDocuments.h"
#include "manager/TreskManagerEditor.h"
#include "manager/TreskManagerShell.h"
#include "manager/TreskManagerWindows.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanelWindows.h"

namespace
{
    /** What the shell's parts were asked, in order. */
    struct ShellLog
    {
        // One log is shared by reference among the shell and every part it makes, so a single
        // array comparison checks the order of calls across documents, windows and panel windows.
        // Tests clear it before a step to see that step's calls alone.
        juce::StringArray calls;
        // Read at the moment of asking, not copied when the windows are built, so a test can
        // change the answer for panels that are already open.
        bool scriptEditorMayClose = true;
        void add (const juce::String& call) { calls.add (call); }
    };

    // Stands in for the document area and decides the lifetime of the editors handed to it: they
    // are kept as raw pointers in the order they were added, and deleted here when closed. Its
    // destructor deletes none, so closeAllPanelEditors has to come first.
    class ScriptedDocuments : public TreskManagerDocuments
    {
    public:
        explicit ScriptedDocuments (ShellLog& l) : log (l) {}

        void addPanelEditor (TreskPanelEditor& editor) override
        {
            log.add ("add " + editor.getPanel().getProperty (TreskIds::name).toString());
            editors.add (&editor);
        }

        void closePanelEditor (TreskPanelEditor& editor, bool askFirst) override
        {
            // The name is read through the editor, so this entry has to be made before the editor
            // is deleted.
            log.add ("close " + editor.getPanel().getProperty (TreskIds::name).toString() + (askFirst ? " asking" : ""));
            // Taken off the list before it is deleted, so containsPanelEditor and
            // getActivePanelEditor cannot hand out the pointer if they are called while the editor
            // is being destroyed.
            editors.removeFirstMatchingValue (&editor);
            delete &editor;
        }

        void closeAllPanelEditors() override
        {
            log.add ("close all");
            for (auto* editor : editors)
                delete editor;
            editors.clear();
        }

        bool containsPanelEditor (TreskPanelEditor* editor) const override { return editors.contains (editor); }
        // The editor added last counts as active. With A and B open that is B, and once B is
        // closed it is A; with an empty list getLast gives a null pointer.
        TreskPanelEditor* getActivePanelEditor() const override { return editors.getLast(); }
        void updateTabs() override { log.add ("tabs"); }

        ShellLog& log;
        juce::Array<TreskPanelEditor*> editors;
    };

    class ScriptedWindows : public TreskManagerWindows
    {
    public:
        explicit ScriptedWindows (ShellLog& l) : log (l) {}
        juce::ValueTree& getManagerTree() override { return tree; }
        void restoreState (const juce::ValueTree& saved) override { log.add ("restore " + saved.getProperty ("mark").toString()); }
        void deleteAllWindows() override { log.add ("delete windows"); }
        void showMidiMonitor() override { log.add ("monitor"); }

        ShellLog& log;
        juce::ValueTree tree { TreskIds::uiWindowManager };
    };

    class ScriptedPanelWindows : public TreskPanelWindows
    {
    public:
        ScriptedPanelWindows (ShellLog& l, TreskPanel& p) : log (l), panel (p) {}
        juce::ValueTree& getManagerTree() override { return tree; }
        void restoreState (const juce::ValueTree& saved) override { log.add ("panel restore " + saved.getProperty ("mark").toString()); }
        // Returning null keeps a real editor out of the test; the log entry alone shows that the
        // panel passed the request on.
        TreskLuaMethodEditor* showLuaMethodEditor() override { log.add ("script editor"); return nullptr; }
        bool canCloseScriptEditor() override { log.add ("may the script editor close"); return log.scriptEditorMayClose; }
        void deleteAllWindows() override { log.add ("delete panel windows"); }

        ShellLog& log;
        TreskPanel& panel;
        juce::ValueTree tree { TreskIds::uiWindowManager };
    };

    class ScriptedShell : public TreskManagerShell
    {
    public:
        explicit ScriptedShell (ShellLog& l) : log (l) {}

        std::unique_ptr<TreskManagerDocuments> createDocuments (TreskManager&) override
        {
            log.add ("documents");
            return std::make_unique<ScriptedDocuments> (log);
        }

        std::unique_ptr<TreskManagerWindows> createWindows (TreskManager&) override
        {
            log.add ("windows");
            return std::make_unique<ScriptedWindows> (log);
        }

        // Called for each panel, the fallback one included. When a panel is added its windows are
        // made before the document area hears of it: "panel windows", then "add A".
        std::unique_ptr<TreskPanelWindows> createPanelWindows (TreskPanel& panel) override
        {
            log.add ("panel windows");
            return std::make_unique<ScriptedPanelWindows> (log, panel);
        }

        void attach (TreskManager&) override { log.add ("attach"); }

        ShellLog& log;
    };

    class ScriptedEditor : public TreskManagerEditor
    {
    public:
        explicit ScriptedEditor (ShellLog& l) : log (l) {}
        void updateLookAndFeel() override { log.add ("look"); }
        void invokeCommand (int id, juce::Component*) override { log.add ("command " + juce::String::toHexString (id)); }
        void setEditorSize (int w, int h) override { log.add ("size " + juce::String (w) + "x" + juce::String (h)); }
        void setUsingNativeAlertWindows (bool native) override { log.add (native ? "native alerts" : "own alerts"); }

        ShellLog& log;
    };

    juce::ValueTree namedPanelTree (const juce::String& name)
    {
        juce::ValueTree tree (TreskIds::panel);
        tree.setProperty (TreskIds::name, name, nullptr);
        return tree;
    }

    // Counts direct children only. A window entry inside a panel's tree is therefore not counted
    // for the manager, and one tree for each owner gives 1.
    int countChildren (const juce::ValueTree& tree, const juce::Identifier& type)
    {
        int n = 0;
        for (const auto& child : tree)
            n += child.hasType (type) ? 1 : 0;
        return n;
    }
}

/** A manager built with a scripted shell. */
class TreskScriptedShellTest : public TreskPanelTest
{
protected:
    std::unique_ptr<TreskManager> createManager() override
    {
        return std::make_unique<TreskManager> (std::make_unique<ScriptedShell> (log));
    }

    // The parts go on writing here while the manager is taken down, so the log has to outlive the
    // manager.
    ShellLog log;
};

TEST_F (TreskScriptedShellTest, TheManagerAsksItsShellForItsPartsAndEachPanelForItsWindows)
{
    // The fallback panel is built with the manager: it gets windows too.
    EXPECT_EQ (log.calls, juce::StringArray ({ "windows", "documents", "panel windows", "attach" }));
    log.calls.clear();

    manager->attachToTree();
    EXPECT_EQ (countChildren (manager->getManagerTree(), TreskIds::uiWindowManager), 1);

    auto* a = manager->addPanel (namedPanelTree ("A"));
    auto* b = manager->addPanel (namedPanelTree ("B"));
    EXPECT_EQ (log.calls, juce::StringArray ({ "panel windows", "add A", "panel windows", "add B" }));
    EXPECT_EQ (manager->getActivePanel(), b);
    EXPECT_EQ (countChildren (a->getObjectTree(), TreskIds::uiWindowManager), 1);
    log.calls.clear();

    // The document area closes and deletes the editor first, then the panel's windows go, and only
    // then are the tabs updated. With B off the list, A is the last editor and so the active one.
    manager->removePanel (b->getEditor (false));
    EXPECT_EQ (log.calls, juce::StringArray ({ "close B asking", "delete panel windows", "tabs" }));
    EXPECT_EQ (manager->getActivePanel(), a);
    log.calls.clear();

    manager->showMidiMonitor();
    EXPECT_EQ (a->showLuaMethodEditor(), nullptr);
    EXPECT_EQ (log.calls, juce::StringArray ({ "monitor", "script editor" }));
}

TEST_F (TreskScriptedShellTest, ThePanelsWindowsKeepItOpenAndSavedWindowStatesReachTheirOwners)
{
    manager->attachToTree();
    auto* panel = manager->addPanel (namedPanelTree ("A"));
    log.calls.clear();

    log.scriptEditorMayClose = false;
    EXPECT_FALSE (manager->canCloseWindow());
    EXPECT_FALSE (panel->canClose (false));
    log.scriptEditorMayClose = true;
    EXPECT_TRUE (manager->canCloseWindow());
    // One question for each of the three checks. The fallback panel has windows too, but
    // canCloseWindow does not ask it.
    EXPECT_EQ (log.calls.size(), 3);
    log.calls.clear();

    // A saved manager state hands its window entries to the windows; a
    // saved panel hands its own to the panel's windows.
    juce::ValueTree state (TreskIds::manager);
    juce::ValueTree windows (TreskIds::uiWindowManager);
    // "mark" is a property that the scripted windows read back; it shows which saved entry reached
    // which owner.
    windows.setProperty ("mark", "global", nullptr);
    state.appendChild (windows, nullptr);
    auto panelState = namedPanelTree ("B");
    juce::ValueTree panelWindows (TreskIds::uiWindowManager);
    panelWindows.setProperty ("mark", "B's", nullptr);
    panelState.appendChild (panelWindows, nullptr);
    state.appendChild (panelState, nullptr);

    manager->restoreState (state);
    // Looked up rather than compared as a whole list, because restoring also builds panel B, which
    // logs calls of its own.
    EXPECT_TRUE (log.calls.contains ("restore global"));
    EXPECT_TRUE (log.calls.contains ("panel restore B's"));
}

TEST_F (TreskScriptedShellTest, TheEditorIsToldThroughItsInterfaceAndForgottenWhenItGoes)
{
    manager->attachToTree();
    manager->setInstanceMode (TreskManager::InstanceSingle);
    // Set before there is an editor: setEditor has to pass on the alert style and the size itself.
    // The canvas rectangle is x, y, width and height, so "0 0 640 480" becomes 640x480.
    manager->getManagerTree().setProperty (TreskIds::treskNativeAlerts, true, nullptr);
    manager->addPanel (namedPanelTree ("Solo"))->getEditor (false)->setProperty (TreskIds::uiPanelCanvasRectangle, "0 0 640 480");
    log.calls.clear();

    {
        // The editor dies at the end of this block without a setEditor (nullptr), and the manager
        // has to notice by itself; a pointer kept past that point would be used by the two calls
        // that follow.
        ScriptedEditor editor (log);
        manager->setEditor (&editor);
        EXPECT_EQ (manager->getEditor(), &editor);
        manager->updateEditorLookAndFeel();
        manager->performEditorCommand (0x2005, nullptr);
        EXPECT_EQ (log.calls, juce::StringArray ({ "native alerts", "size 640x480", "look", "command 2005" }));
    }

    EXPECT_EQ (manager->getEditor(), nullptr);
    log.calls.clear();
    manager->updateEditorLookAndFeel();
    manager->performEditorCommand (0x2005, nullptr);
    EXPECT_TRUE (log.calls.isEmpty());
}

TEST_F (TreskScriptedShellTest, ItsWindowsGoFirstAndItsDocumentsBeforeThePanels)
{
    manager->attachToTree();
    manager->addPanel (namedPanelTree ("A"));
    log.calls.clear();

    manager.reset();
    // At least three, not exactly three: the fallback panel has windows as well, so further
    // entries may follow. The editors go while their panels still exist.
    ASSERT_GE (log.calls.size(), 3);
    EXPECT_EQ (log.calls[0], juce::String ("delete windows"));
    EXPECT_EQ (log.calls[1], juce::String ("close all"));
    EXPECT_EQ (log.calls[2], juce::String ("delete panel windows"));
}

/** A manager built without any shell: the model alone. */
class TreskManagerWithoutShellTest : public TreskPanelTest
{
protected:
    // With a null shell the manager has no documents and no windows, and its panels get no windows
    // either, so each call that would reach them has to cope with null.
    std::unique_ptr<TreskManager> createManager() override { return std::make_unique<TreskManager> (nullptr); }
};

TEST_F (TreskManagerWithoutShellTest, PanelsOpenPlaySaveAndCloseWithoutWindows)
{
    manager->setDefaults();
    manager->attachToTree();
    EXPECT_EQ (manager->getDocuments(), nullptr);
    EXPECT_EQ (manager->getWindows(), nullptr);
    EXPECT_EQ (countChildren (manager->getManagerTree(), TreskIds::uiWindowManager), 0);

    auto* a = manager->addPanel (namedPanelTree ("A"));
    auto* b = manager->addPanel (namedPanelTree ("B"));
    ASSERT_NE (a, nullptr);
    EXPECT_EQ (a->getPanelWindows(), nullptr);
    EXPECT_EQ (countChildren (a->getObjectTree(), TreskIds::uiWindowManager), 0);

    // No document area: the active panel is the one an editor was named for.
    EXPECT_EQ (manager->getActivePanel(), nullptr);
    manager->setActivePanelEditor (b->getEditor (true));
    EXPECT_EQ (manager->getActivePanel(), b);

    auto* volume = a->createNewModulator (TreskIds::uiSlider);
    volume->getObjectTree().setProperty (TreskIds::name, "Volume", nullptr);
    EXPECT_TRUE (manager->containsModulator (volume));

    EXPECT_EQ (a->showLuaMethodEditor(), nullptr);
    EXPECT_TRUE (a->canClose (false));
    EXPECT_TRUE (manager->canCloseWindow());
    // Nothing is expected of these two calls except that they return: there is no monitor window
    // and no editor to take the command.
    manager->showMidiMonitor();
    manager->performEditorCommand (0x2005, nullptr);

    // The saved state carries both panels and no window entries; a saved
    // window entry is passed over, the panels come back.
    const auto saved = manager->saveState();
    ASSERT_NE (saved, nullptr);
    auto state = juce::ValueTree::fromXml (*saved);
    EXPECT_EQ (countChildren (state, TreskIds::panel), 2);
    EXPECT_EQ (countChildren (state, TreskIds::uiWindowManager), 0);
    state.appendChild (juce::ValueTree (TreskIds::uiWindowManager), nullptr);

    manager->restoreState (state);
    // Two, not four: restoring replaces the open panels instead of adding to them.
    EXPECT_EQ (manager->getNumPanels(), 2);
    EXPECT_EQ (countChildren (manager->getManagerTree(), TreskIds::uiWindowManager), 0);

    manager->removePanel (manager->getPanel (0)->getEditor (true));
    EXPECT_EQ (manager->getNumPanels(), 1);
}
