/*
 * Common ground for the container tests: helpers that put groups, tabs and named widgets on a
 * canvas, and helpers that replace the panel or save and restore it. Names are set on a widget's
 * owner, the modulator, because that is where widgets are later looked up by name. A test that
 * calls freshPanel must fetch its canvas and widgets again afterwards, since the earlier ones are
 * gone.
 */
#pragma once

#include "../panel_editor/TreskCanvasEditingFixture.h"
#include "TreskScriptedDialogs.h"

#include "panel/TreskPanelUndoManager.h"
#include "widgets/TreskGroup.h"
#include "widgets/TreskTabsComponent.h"

/** A restored canvas in edit mode with real groups and tabs; the other
    widgets are test widgets. */
class TreskContainersTest : public TreskCanvasEditingTest
{
protected:
    void SetUp() override
    {
        TreskCanvasEditingTest::SetUp();
        /* The dialogs object is shared by the whole process, so answers left by an earlier test
           would otherwise be used here. */
        TreskScriptedDialogs::get().records.clear();
        TreskScriptedDialogs::get().answers.clear();
    }

    TreskGroup& groupAt (TreskPanelCanvas& canvas, int x, int y, const juce::String& name = {},
                         juce::Component* layer = nullptr)
    {
        auto* w = dynamic_cast<TreskGroup*> (canvas.addNewComponent (TreskIds::uiGroup, { x, y }, layer));
        EXPECT_NE (w, nullptr);
        if (name.isNotEmpty())
            w->getOwner().setProperty (TreskIds::name, name);
        return *w;
    }

    /** A tabs widget with that many tabs. */
    TreskTabsComponent& tabsAt (TreskPanelCanvas& canvas, int x, int y, int numTabs, const juce::String& name = {})
    {
        auto* w = dynamic_cast<TreskTabsComponent*> (canvas.addNewComponent (TreskIds::uiTabs, { x, y }));
        EXPECT_NE (w, nullptr);
        if (name.isNotEmpty())
            w->getOwner().setProperty (TreskIds::name, name);
        /* Each write of true adds one tab, even though the value is the same as before. */
        for (int i = 0; i < numTabs; ++i)
            w->setProperty (TreskIds::uiTabsAddTab, true);
        return *w;
    }

    TreskComponent& named (TreskPanelCanvas& canvas, int x, int y, const juce::String& name, juce::Component* layer = nullptr)
    {
        auto& w = widgetAt (canvas, x, y, layer);
        w.getOwner().setProperty (TreskIds::name, name);
        return w;
    }

    /** Replaces the panels of the test by one new loaded panel. */
    void freshPanel()
    {
        for (auto& p : panels)
            adoptEditor (*p);
        /* Editors are destroyed before the panels they show. */
        editors.clear();
        panels.clear();
        panel = &makePanel();
        panel->setRestoreState (false);
    }

    void setScheme (int scheme) { panel->setProperty (TreskIds::panelScheme, scheme); }

    TreskPanelUndoManager& undo() { return *panel->getUndoManager(); }

    /** The panel saved and restored into a new panel with its own editor. */
    TreskPanel& reload()
    {
        markSaved();
        /* A deep copy, so the two panels share no tree nodes and a change in one cannot show up in
           the other. */
        const auto saved = panel->getObjectTree().createCopy();
        auto& copy = makePanel ("Copy");
        /* An empty string means that the restore succeeded. */
        EXPECT_EQ (copy.restoreState (saved), "");
        adoptEditor (copy);
        return copy;
    }

    static TreskComponent* widgetNamed (TreskPanel& p, const juce::String& name)
    {
        auto* m = p.getModulatorByName (name);
        return m != nullptr ? m->getComponent() : nullptr;
    }

    /* Null when the widget is missing as well as when it has no parent, so a comparison with a
       real parent fails instead of crashing. */
    static juce::Component* parentOf (TreskPanel& p, const juce::String& name)
    {
        auto* w = widgetNamed (p, name);
        return w != nullptr ? w->getParentComponent() : nullptr;
    }

    /* The source component is null: the description alone marks the drag, and the widgets to move
       come from the editor's selection. */
    static juce::DragAndDropTarget::SourceDetails selectionDrop (juce::Point<int> at)
    {
        return { "__tresk_component_selection", nullptr, at };
    }
};
