/*
 * Makes one edit at a time, by a canvas menu item or by a script, and checks whether the panel
 * then counts as changed: an asterisk in its title and a save question on closing. Each round
 * makes or opens a panel, brings it to a state with nothing to save, edits it, and closes it with
 * Discard queued, so the next round starts without panels. Menu answers, file names and button
 * answers all go through the shared dialogs(), so they have to be set before the command that asks
 * for them.
 */
#include "TreskEditorCommandFixture.h"
#include "TreskScriptedClipboard.h"

#include "foundation/TreskClipboard.h"
#include "lua/TreskLuaManager.h"
#include "modulators/TreskModulator.h"
#include "panel_editor/TreskComponentSelection.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "panel_editor/TreskPanelCanvasLayer.h"
#include "widgets/TreskComponent.h"

#include <functional>

/** Panels made by File › New Panel and opened from a file, edited through the
    canvas's menus, then closed with File › Close. */
class TreskUnsavedChangesTest : public TreskEditorCommandTest
{
protected:
    void TearDown() override
    {
        // The clipboard is reached through a global accessor, so its text would otherwise carry
        // "S" over into later tests. The cast to a reference throws std::bad_cast if another kind
        // of clipboard is installed.
        dynamic_cast<TreskScriptedClipboard&> (TreskClipboard::get()).text.clear();
        TreskEditorCommandTest::TearDown();
    }

    /** A right press on the component of the active panel's canvas, answered
        with the menu item, which runs once the message loop has run. */
    void rightPress (juce::Component& c, int answer)
    {
        auto* canvas = manager().getActivePanel()->getCanvas();
        ASSERT_NE (canvas, nullptr);

        dialogs().answers.push_back (answer);
        const juce::Point<float> at (2.0f, 2.0f);
        // Moves the clock on by one for each press, 5001 for the first, so no two presses of a
        // test share a time.
        const juce::Time t (++clock);
        // The canvas gets the event directly, but the event component is c and the position (2, 2)
        // is relative to c, so the canvas can tell which widget was pressed.
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), at,
                                  juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f,
                                  0.0f, &c, &c, t, at, t, 1, false);
        canvas->mouseDown (e);
        canvas->mouseUp (e.withNewPosition (at));
        emptyMessageQueue();
    }

    static TreskComponent* widgetOf (TreskPanel& panel, const juce::String& name)
    {
        auto* modulator = panel.getModulatorByName (name);
        return modulator != nullptr ? modulator->getComponent() : nullptr;
    }

    /** A group "G" holding nothing, a slider "S" on the layer, and "S" on the
        clipboard. */
    static void addWidgets (TreskPanel& panel)
    {
        auto* canvas = panel.getCanvas();
        auto* group = canvas->addNewComponent (TreskIds::uiGroup, { 20, 20 }, nullptr);
        auto* slider = canvas->addNewComponent (TreskIds::uiSlider, { 200, 20 }, nullptr);
        ASSERT_TRUE (group != nullptr && slider != nullptr);
        group->getOwner().setProperty (TreskIds::name, "G", false);
        slider->getOwner().setProperty (TreskIds::name, "S", false);

        // Copying takes what is selected, so the slider is selected alone and the group stays off
        // the clipboard. Clearing the selection afterwards leaves the next press to start from
        // none.
        auto& selection = panel.getEditor (false)->getSelection();
        selection.selectOnly (slider);
        canvas->copySelectionToClipboard();
        selection.deselectAll();
    }

    juce::int64 clock = 5000;
};

TEST_F (TreskUnsavedChangesTest, EveryEditOfTheWidgetsIsAChangeToSave)
{
    struct Case
    {
        const char* name;
        const char* widget;   // pressed, else the layer
        int answer;
        std::function<void (TreskPanel&)> check;
    };

    // Each panel starts with two modulators, "G" and "S", so "add" and "paste" must lead to three.
    // "replace with" keeps the name: the widget found as "S" afterwards is a uiLabel in place of
    // the slider.
    const Case cases[] = {
        { "add", nullptr, 19, [] (TreskPanel& p) { EXPECT_EQ (p.getNumModulators(), 3); } },
        { "paste", nullptr, 2049, [] (TreskPanel& p) { EXPECT_EQ (p.getNumModulators(), 3); } },
        { "cut", "S", 2050, [] (TreskPanel& p) { EXPECT_EQ (p.getModulatorByName ("S"), nullptr); } },
        { "delete", "S", 2051, [] (TreskPanel& p) { EXPECT_EQ (p.getModulatorByName ("S"), nullptr); } },
        { "replace with", "S", 18, [] (TreskPanel& p)
          {
              EXPECT_EQ (widgetOf (p, "S")->getProperty (TreskIds::uiType).toString(), "uiLabel");
          } },
        { "delete with children", "G", 1026, [] (TreskPanel& p) { EXPECT_EQ (p.getModulatorByName ("G"), nullptr); } },
    };

    // The opened panel's file, written from a new panel.
    const auto file = home.getChildFile ("Opened.panel");
    {
        invoke (0x2002);
        auto& source = *manager().getActivePanel();
        addWidgets (source);
        dialogs().files = { file };
        invoke (0x3007);
        ASSERT_TRUE (file.existsAsFile());
        invoke (0x3015);
        ASSERT_EQ (manager().getNumPanels(), 0);
    }

    for (bool opened : { false, true })
    {
        for (auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + (opened ? " on an opened panel" : " on a new panel"));

            if (opened)
            {
                dialogs().files = { file };
                invoke (0x2001);
            }
            else
            {
                invoke (0x2002);
            }

            auto* panel = manager().getActivePanel();
            ASSERT_NE (panel, nullptr);

            // An opened panel has its widgets from the file and skips addWidgets(); its "paste"
            // uses the "S" that earlier steps left on the clipboard.
            if (! opened)
            {
                addWidgets (*panel);

                // As a save leaves it: nothing to save.
                panel->setDirty (false);
                // An undoable edit counts as a change as well, so the history goes along with the
                // dirty flag.
                panel->getUndoManager()->clearUndoHistory();
                panel->updatePanelWindowTitle();
            }

            const auto name = panel->getProperty (TreskIds::name).toString();
            ASSERT_FALSE (panel->hasChangesToSave());
            ASSERT_EQ (panel->getPanelWindowTitle(), name);

            if (c.widget != nullptr)
                rightPress (*widgetOf (*panel, c.widget), c.answer);
            else
                rightPress (*panel->getCanvas()->getCurrentLayer(), c.answer);

            c.check (*panel);
            EXPECT_EQ (panel->getPanelWindowTitle(), name + "*");
            EXPECT_EQ (panel->getEditor (false)->getName(), name + "*");

            // The close question; Discard then closes it.
            const int asked = dialogs().count ("saveDiscardCancel");
            dialogs().answers = { TreskDialogs::discard };
            invoke (0x3015);
            EXPECT_EQ (dialogs().count ("saveDiscardCancel"), asked + 1);
            EXPECT_EQ (dialogs().records.back().title, "Save panel (" + name + ")");
            ASSERT_EQ (manager().getNumPanels(), 0);
            // rightPress() appends its menu answer to this list, so an answer left over here would
            // come before it in the next round.
            dialogs().answers.clear();
        }
    }
}

TEST_F (TreskUnsavedChangesTest, AScriptsPropertyChangeIsAChangeToSaveOnlyWhenItIsUndoable)
{
    // The typed setters set a property without undo: no edit, no "*", and
    // Close asks nothing. setProperty with its third argument true goes
    // through the panel's undo manager: an edit like any other.
    struct Case { const char* name; const char* code; bool counts; };
    // The last three scripts set the same properties to the same values as the first three, so a
    // different outcome can come from the setter alone.
    const Case cases[] =
    {
        { "widget, typed setter", "panel:getModulatorByName ('S'):getComponent ():setPropertyString ('componentVisibleName', 'Renamed')", false },
        { "modulator, typed setter", "panel:getModulatorByName ('S'):setPropertyInt ('modulatorMax', 99)", false },
        { "panel, typed setter", "panel:setPropertyString ('panelAuthorName', 'Someone')", false },
        { "widget, undoable", "panel:getModulatorByName ('S'):getComponent ():setProperty ('componentVisibleName', 'Renamed', true)", true },
        { "modulator, undoable", "panel:getModulatorByName ('S'):setProperty ('modulatorMax', 99, true)", true },
        { "panel, undoable", "panel:setProperty ('panelAuthorName', 'Someone', true)", true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        invoke (0x2002);
        auto* panel = manager().getActivePanel();
        ASSERT_NE (panel, nullptr);
        addWidgets (*panel);

        // As a save leaves it: nothing to save.
        panel->setDirty (false);
        panel->getUndoManager()->clearUndoHistory();
        panel->updatePanelWindowTitle();
        emptyMessageQueue();
        const auto name = panel->getProperty (TreskIds::name).toString();

        // A script that fails would change nothing, and the three cases that expect no change
        // would pass without having tested anything.
        ASSERT_TRUE (panel->getLuaManager()->runCode (c.code)) << panel->getLuaManager()->getLastError();
        emptyMessageQueue();

        EXPECT_EQ (panel->hasChangesToSave(), c.counts);
        EXPECT_EQ (panel->getPanelWindowTitle(), c.counts ? name + "*" : name);

        const int asked = dialogs().count ("saveDiscardCancel");
        dialogs().answers = { TreskDialogs::discard };
        invoke (0x3015);
        // In the cases that do not count, closing asks nothing, so the queued Discard stays unused
        // until it is cleared below.
        EXPECT_EQ (dialogs().count ("saveDiscardCancel"), asked + (c.counts ? 1 : 0));
        ASSERT_EQ (manager().getNumPanels(), 0);
        dialogs().answers.clear();
    }
}
