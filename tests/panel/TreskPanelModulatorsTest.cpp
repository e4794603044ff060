/*
 * Exercises the panel's collection of modulators: names, host indices, lookups, radio groups, edit
 * mode and the notices sent to listeners. Adding and removing tells the listeners before the call
 * returns, so those results are compared directly. Value changes and manager changes travel
 * through the message loop, so the tests that use them pump first. Several tests share one log
 * between listeners, which makes the order of calls visible. Listeners are locals and have to
 * leave the panel before their test ends.
 */
#include "TreskModulatorFixture.h"

#include "app/TreskManagerWindowManager.h"
#include "manager/TreskVstIndexMap.h"
#include "TreskScriptedDialogs.h"
#include "panel_editor/TreskComponentSelection.h"
#include "panel_editor/TreskPanelProperties.h"
#include "panel/TreskPanelUndoManager.h"

#include <atomic>
#include <thread>

namespace
{
    // Logs each event as listener name, event and modulator name into a list that several
    // listeners can share. It reads the modulator's name during the removal notice, so the
    // modulator must still exist at that moment.
    struct ModulatorEventLog : public TreskPanel::Listener
    {
        ModulatorEventLog (std::vector<juce::String>& l, const juce::String& n) : log (l), name (n) {}

        void modulatorAdded (TreskModulator* m) override   { log.push_back (name + " added " + m->getName()); }
        void modulatorRemoved (TreskModulator* m) override
        {
            log.push_back (name + " removed " + m->getName());
            if (onRemoved) onRemoved();
        }
        void modulatorChanged (TreskModulator* m) override { log.push_back (name + " changed " + m->getName()); }

        std::vector<juce::String>& log;
        juce::String name;
        // Runs after a removal has been logged, and is empty unless a test sets it. It lets a test
        // act on the panel in the middle of a notice.
        std::function<void()> onRemoved;
    };
}

TEST_F (TreskModulatorTest, NewWidgetsGetUniqueNamesAndHostIndices)
{
    std::vector<juce::String> told;
    ModulatorEventLog listener (told, "L");
    panel->addPanelListener (&listener);

    auto& first = add();
    EXPECT_EQ (first.getName(), "modulator-1");
    // Host indices count from 0 while the names count from 1, so modulator-3 below has index 2.
    EXPECT_EQ (first.getVstIndex(), 0);
    EXPECT_EQ (manager->getVstIndexMap().getModulator (0), &first);
    EXPECT_TRUE (manager->containsModulator (&first));
    EXPECT_EQ (first.getObjectTree().getParent(), panel->getObjectTree());
    // A new widget causes a single notice, and it has been given by the time add returns.
    EXPECT_EQ (told, std::vector<juce::String> ({ "L added modulator-1" }));

    auto& second = add();
    auto& third = add();
    EXPECT_EQ (second.getName(), "modulator-2");
    EXPECT_EQ (third.getName(), "modulator-3");
    EXPECT_EQ (third.getVstIndex(), 2);

    panel->removeModulator (&second);
    EXPECT_FALSE (manager->containsModulator (&second));
    // Removal also frees the host index, so the map must not keep a pointer to the removed
    // modulator.
    EXPECT_EQ (manager->getVstIndexMap().getModulator (1), nullptr);
    EXPECT_EQ (add().getName(), "modulator-2");
    EXPECT_EQ (panel->getNumModulators(), 3);

    // A modulator constructed with an index takes exactly that one, even though lower indices are
    // free. It is not created through the panel, so it is not counted among the three above.
    TreskModulator atFive (*panel, 5);
    EXPECT_TRUE (atFive.isExported());
    EXPECT_EQ (manager->getVstIndexMap().getModulator (5), &atFive);
    // The modulator is a local, so its entry leaves the map while the object is still alive.
    manager->getVstIndexMap().removeModulator (&atFive);

    panel->removePanelListener (&listener);
}

TEST_F (TreskModulatorTest, UniqueNamesFromProposals)
{
    add (TreskIds::uiSlider, "Cutoff");
    add (TreskIds::uiSlider, "x-7");

    struct Case { juce::String proposal; juce::String expected; };
    // A free name is kept. A taken one gets -1, or has its trailing number raised, so x-7 becomes
    // x-8. An empty proposal and one that ends in a dash are extended although nobody uses them: a
    // dash and the number of modulators, 2 here, are appended, giving Env--2 and -2.
    for (auto& c : { Case { "Free", "Free" }, Case { "Cutoff", "Cutoff-1" }, Case { "x-7", "x-8" },
                     Case { "Env-", "Env--2" }, Case { "", "-2" }, Case { "modulator-1", "modulator-1" } })
        EXPECT_EQ (panel->getUniqueModulatorName (c.proposal), c.expected) << c.proposal;

    add (TreskIds::uiSlider, "Cutoff-1");
    // Cutoff-1 is now taken as well, so the search goes on to the next number.
    EXPECT_EQ (panel->getUniqueModulatorName ("Cutoff"), "Cutoff-2");

    add(); add();   // five modulators
    // The suffix follows the number of modulators, which was 2 above and is 5 now.
    EXPECT_EQ (panel->getUniqueModulatorName ("Env-"), "Env--5");

    // While restoring, names stay as saved and the first of two equal ones is found.
    auto& restoring = makePanel ("Restoring");
    // A panel starts out restoring, and this state is what switches the unique naming off.
    ASSERT_TRUE (restoring.getRestoreState());
    auto* a = restoring.createNewModulator (TreskIds::uiSlider);
    auto* b = restoring.createNewModulator (TreskIds::uiSlider);
    EXPECT_EQ (a->getName(), "modulator-1");
    EXPECT_EQ (b->getName(), "modulator-1");
    EXPECT_EQ (restoring.getModulatorByName ("modulator-1"), a);
    // Removing the first holder of a shared name must leave the second one reachable under it.
    restoring.removeModulator (a);
    EXPECT_EQ (restoring.getModulatorByName ("modulator-1"), b);
}

TEST_F (TreskModulatorTest, NamesFreedByRenameOrRemovalAreGivenAgain)
{
    std::vector<TreskModulator*> made;
    for (int i = 0; i < 6; ++i)
        made.push_back (&add());

    EXPECT_EQ (made.back()->getName(), "modulator-6");
    // The numbers 1 to 6 are all in use, so the next free one is 7.
    EXPECT_EQ (panel->getUniqueModulatorName ("modulator-1"), "modulator-7");
    EXPECT_EQ (panel->getUniqueModulatorName ("modulator-1"), "modulator-7");   // asking takes nothing

    made[2]->setProperty (TreskIds::name, "Renamed");
    // The rename left a gap at 3, which is filled before the numbering goes on with 7.
    EXPECT_EQ (add().getName(), "modulator-3");
    EXPECT_EQ (add().getName(), "modulator-7");

    panel->removeModulator (made[0]);
    // Removal opens a gap just as a rename does. After 1 has been given again, 1 to 7 are in use
    // and 8 follows.
    EXPECT_EQ (add().getName(), "modulator-1");
    EXPECT_EQ (add().getName(), "modulator-8");
}

TEST_F (TreskModulatorTest, IndexOutsideTheListGivesThePlaceholder)
{
    TreskLog log;
    TreskLogCapture capture (log);
    auto& m = add();
    EXPECT_EQ (panel->getModulatorByIndex (0), &m);

    // With one modulator in the list only index 0 is valid, so these are the nearest misses on
    // either side. The caller gets the manager's placeholder instead of null, and each miss is
    // logged as an error.
    for (int index : { -1, 1 })
    {
        EXPECT_EQ (panel->getModulatorByIndex (index), &manager->getPlaceholderModulator());
        EXPECT_TRUE (logged (capture, TreskLog::LuaError,
                             "TreskPanel::getModulatorByIndex failed to fetch modulator index=" + juce::String (index)));
    }

    EXPECT_TRUE (manager->getPlaceholderModulator().isStatic());
}

TEST_F (TreskModulatorTest, RadioGroupKeepsOneButtonOn)
{
    std::vector<TreskModulator*> buttons;
    for (int i = 0; i < 3; ++i)
    {
        auto& m = add (TreskIds::uiToggleButton);
        widgetOf (m).setProperty (TreskIds::componentRadioGroupId, 1);
        // Setting the property is followed by entering the component in the panel's component list
        // under its group.
        panel->updateComponentList (m.getComponent(), 1);
        buttons.push_back (&m);
    }

    auto& outside = add (TreskIds::uiToggleButton);   // group 0 is never touched
    widgetOf (outside).toggleState = true;

    auto& first = widgetOf (*buttons[0]);
    auto& second = widgetOf (*buttons[1]);
    first.toggleState = true;

    // The widget is switched first and the panel told afterwards, so the handler finds the new
    // state already in place and only has to settle the other buttons.
    second.toggleState = true;
    panel->handleRadioGroupChange (&second, true);
    EXPECT_FALSE (first.toggleState);
    EXPECT_FALSE ((bool) buttons[0]->getProperty (TreskIds::modulatorValue));
    // The cast above would accept an integer 0 too. This check makes sure that the stored value is
    // a real bool.
    EXPECT_TRUE (buttons[0]->getProperty (TreskIds::modulatorValue).isBool());
    EXPECT_TRUE (second.toggleState);
    EXPECT_TRUE (widgetOf (outside).toggleState);

    // Switching off the only button that is on is undone, because a group must keep one on.
    second.toggleState = false;
    panel->handleRadioGroupChange (&second, false);
    EXPECT_TRUE (second.toggleState);

    // Groups of 0 and below count as no group, so the button may go off and stay off. The handler
    // still returns true.
    for (int group : { 0, -1 })
    {
        widgetOf (outside).setProperty (TreskIds::componentRadioGroupId, group);
        widgetOf (outside).toggleState = false;
        EXPECT_TRUE (panel->handleRadioGroupChange (&widgetOf (outside), false));
        EXPECT_FALSE (widgetOf (outside).toggleState) << group;
    }

    // The component list: 3 -> 5 keeps one entry, 0 removes it.
    widgetOf (outside).setProperty (TreskIds::componentRadioGroupId, 0);
    // The three grouped buttons already have entries, so the sizes are compared with the count at
    // this point.
    const int before = panel->getComponentListSize();
    panel->updateComponentList (&widgetOf (outside), 3);
    panel->updateComponentList (&widgetOf (outside), 5);
    EXPECT_EQ (panel->getComponentListSize(), before + 1);
    panel->updateComponentList (&widgetOf (outside), 0);
    EXPECT_EQ (panel->getComponentListSize(), before);
}

TEST_F (TreskModulatorTest, FindModulatorsWithProperty)
{
    auto& both = add();
    // The value is set on both the modulator and its widget, yet the modulator must appear in the
    // result only once.
    both.setProperty (TreskIds::modulatorCustomName, "5");
    both.getComponent()->setProperty (TreskIds::modulatorCustomName, "5");
    auto& numeric = add();
    numeric.setProperty (TreskIds::modulatorCustomName, "x");
    numeric.getComponent()->setProperty (TreskIds::modulatorCustomName, "5");
    add().setProperty (TreskIds::modulatorCustomName, "6");

    // The search is for the number 5 while the stored values are texts, so the comparison has to
    // work across types. The second modulator matches through its widget alone.
    EXPECT_EQ (panel->findModulatorsWithProperty (TreskIds::modulatorCustomName, 5),
               juce::Array<TreskModulator*> ({ &both, &numeric }));
    EXPECT_TRUE (panel->findModulatorsWithProperty (TreskIds::modulatorCustomName, "7").isEmpty());
    EXPECT_EQ (panel->getModulatorsOfComponentType (TreskIds::uiSlider).size(), 3);
}

TEST_F (TreskModulatorTest, ModulatorsAreFoundByTheirWidgetType)
{
    auto& slider = add (TreskIds::uiSlider);
    auto& group = add (TreskIds::uiGroup);
    auto& tabs = add (TreskIds::uiTabs);
    auto& bare = *panel->createNewModulator (TreskIds::uiSlider);   // no widget: uiNone
    // The widget is created as a group and loses its type afterwards. The lookup must follow the
    // current type, so it is listed under uiNone and no longer under uiGroup.
    auto& emptyType = add (TreskIds::uiGroup);
    emptyType.getComponent()->setProperty (TreskIds::uiType, "");   // an empty type is uiNone too

    struct Case { const juce::Identifier* type; juce::Array<TreskModulator*> expected; };
    const Case cases[] = {
        { &TreskIds::uiSlider, { &slider } },
        { &TreskIds::uiGroup, { &group } },
        { &TreskIds::uiTabs, { &tabs } },
        { &TreskIds::uiNone, { &bare, &emptyType } },
        { &TreskIds::uiCombo, {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (panel->getModulatorsOfComponentType (*c.type), c.expected) << c.type->toString();
}

namespace
{
    // Records which windows are requested and opens none. It returns null, so the caller has to
    // manage without a window.
    struct CountingWindows : public TreskManagerWindowManager
    {
        using TreskManagerWindowManager::TreskManagerWindowManager;

        TreskChildWindow* show (int type, bool bringToFront) override
        {
            requested.push_back ({ type, bringToFront });
            return nullptr;
        }

        std::vector<std::pair<int, bool>> requested;
    };
}

TEST_F (TreskModulatorTest, EditModeAndInternalFunctions)
{
    auto& a = add();
    auto& b = add (TreskIds::uiToggleButton);
    panel->setEditMode (true);
    EXPECT_TRUE (panel->getEditMode());
    // Each widget hears a change of edit mode once, and the second change is appended to the
    // first.
    EXPECT_EQ (widgetOf (a).editModes, std::vector<bool> ({ true }));
    EXPECT_EQ (widgetOf (b).editModes, std::vector<bool> ({ true }));
    panel->setEditMode (false);
    EXPECT_EQ (widgetOf (a).editModes, std::vector<bool> ({ true, false }));

    auto windows = std::make_unique<CountingWindows> (*manager);
    // The manager takes ownership below, so this plain pointer is kept to read the requests later.
    auto* requests = windows.get();
    manager->setWindows (std::move (windows));
    auto& button = widgetOf (b);

    auto& dialogs = TreskScriptedDialogs::get();
    dialogs.records.clear();

    // Functions 0 and 3 open nothing, function 1 shows the dialog and function 2 asks for the MIDI
    // monitor window. One dialog and one request in total cover all four calls.
    for (int function : { 0, 3, 1, 2 })
    {
        button.setProperty (TreskIds::componentInternalFunction, function);
        panel->performInternalFunction (&button);
    }

    // Function 1 shows the panel's MIDI settings once, on its editor.
    ASSERT_EQ (dialogs.count ("component"), 1);
    EXPECT_EQ (dialogs.records.back().title, "MIDI Settings");
    EXPECT_EQ (dialogs.records.back().centreAround, panel->getEditor (false));
    // Shown and brought to the front.
    EXPECT_EQ (requests->requested, (std::vector<std::pair<int, bool>> { { TreskManagerWindowManager::MidiMonWindow, true } }));
}

TEST_F (TreskModulatorTest, ListenersAreToldLastRegisteredFirstAndMayLeave)
{
    std::vector<juce::String> told;
    ModulatorEventLog first (told, "1"), second (told, "2"), third (told, "3");
    for (auto* l : { &first, &second, &third })
        panel->addPanelListener (l);

    // The third listener leaves during its own notice. It is told first, so the other two show
    // that the round goes on correctly after the list has shrunk.
    third.onRemoved = [&] { panel->removePanelListener (&third); };

    auto& m = add();
    panel->removeModulator (&m);
    EXPECT_EQ (told, std::vector<juce::String> ({ "3 added modulator-1", "2 added modulator-1", "1 added modulator-1",
                                                  "3 removed modulator-1", "2 removed modulator-1", "1 removed modulator-1" }));

    panel->removePanelListener (&first);
    panel->removePanelListener (&second);
}

TEST_F (TreskModulatorTest, ValueChangeReachesWidgetScriptAndListenersInOrder)
{
    std::vector<juce::String> told;
    ModulatorEventLog listener (told, "L");
    auto& m = add();
    panel->addPanelListener (&listener);

    auto* method = scriptMethod ("valueChanged");
    panel->luaPanelModulatorValueChangedCbk = method;
    auto& calls = recordScriptCalls();

    // The script runs after the widget shows the value and before the listeners hear of it.
    size_t shownBeforeScript = 0, toldBeforeScript = 1;
    auto& methods = panel->getLuaManager()->getMethodManager();
    auto record = methods.callObserver;
    // The recording observer is wrapped, not replaced, so the calls are still collected.
    methods.callObserver = [&] (TreskLuaMethod* mt, const juce::Array<juce::var>& args)
    {
        // The two counters start at 0 and 1, the opposite of what is expected, so the checks fail
        // if the script is never called.
        shownBeforeScript = widgetOf (m).shownValues.size();
        toldBeforeScript = told.size();
        return record (mt, args);
    };

    // The script sees the value once the processor holds it.
    m.getProcessor().setValueGeneric ({ 7.6, changedByLua });
    // Listeners are the last step of a value change, so once they have been told, the widget and
    // the script are done as well.
    ASSERT_TRUE (pumpUntil ([&] { return ! told.empty(); }));
    EXPECT_DOUBLE_EQ (widgetOf (m).shownValues.back().first, 7.6);
    EXPECT_FALSE (widgetOf (m).shownValues.back().second);
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].first, method);
    // The cast drops the fraction, so 7.6 is compared as 7.
    EXPECT_EQ ((int) calls[0].second[1], 7);
    EXPECT_EQ (told, std::vector<juce::String> ({ "L changed modulator-1" }));
    // One value had been shown and no listener told when the script ran, which fixes the order as
    // widget, script, listeners.
    EXPECT_EQ (shownBeforeScript, 1u);
    EXPECT_EQ (toldBeforeScript, 0u);

    // Nothing of it while the modulator restores.
    m.setRestoreState (true);
    m.setProperty (TreskIds::modulatorValue, 3);
    EXPECT_EQ (widgetOf (m).shownValues.size(), 1u);
    EXPECT_EQ (calls.size(), 1u);
    EXPECT_EQ (told.size(), 1u);

    panel->removePanelListener (&listener);
}

TEST_F (TreskModulatorTest, ManagerChangesRefreshTheEditorButUndoChangesDoNot)
{
    auto& editor = editorOf (*panel);

    struct Counter : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } selectionChanges;
    editor.getSelection().dispatchPendingMessages();   // the editor's own first message
    editor.getSelection().addChangeListener (&selectionChanges);

    const int refreshes = editor.getPanelProperties().getNumRefreshes();
    // The callback is called directly with the undo manager as its source, and that source alone
    // must not cause a refresh.
    panel->changeListenerCallback (panel->getUndoManager());
    EXPECT_EQ (editor.getPanelProperties().getNumRefreshes(), refreshes);

    // This message is delivered later, so the test waits for the selection's change notice before
    // it reads the refresh count.
    manager->sendChangeMessage();
    ASSERT_TRUE (pumpUntil ([&] { return selectionChanges.count == 1; }));
    EXPECT_EQ (editor.getPanelProperties().getNumRefreshes(), refreshes + 1);

    editor.getSelection().removeChangeListener (&selectionChanges);
}

TEST_F (TreskModulatorTest, LookupsByNameFromAnotherThreadWhileModulatorsComeAndGo)
{
    add (TreskIds::uiSlider, "target");
    std::atomic<bool> stop { false };
    std::atomic<int> found { 0 };

    std::thread reader ([&]
    {
        while (! stop.load())
        {
            // The lock is held over both the lookup and the use of the pointer. Without it the
            // message thread could remove the modulator in between.
            const juce::ScopedLock sl (panel->getModulatorListLock());
            // The name can be missing for a moment, so null is a normal result here. A hit counts
            // when the value read is below 0.
            if (auto* m = panel->getModulatorByName ("target"))
                found += m->getProcessor().getValue() < 0.0 ? 1 : 0;
        }
    });

    for (int round = 0; round < 200; ++round)
    {
        // Each round adds one modulator, removes the one found as target and gives that name to
        // the new one. In odd rounds no modulator is called target between the removal and the
        // rename, while the reader keeps looking.
        auto& m = add (TreskIds::uiSlider, round % 2 == 0 ? "target" : "other");
        panel->removeModulator (panel->getModulatorByName ("target"));
        m.setProperty (TreskIds::name, "target");
    }

    EXPECT_TRUE (pumpUntil ([&] { return found.load() > 0; }));
    stop = true;
    reader.join();
    // Every round adds one and removes one, so the single modulator from the start is matched by a
    // single one at the end.
    EXPECT_EQ (panel->getNumModulators(), 1);
}
