#pragma once

#include "TreskWidgetFixture.h"
#include "TreskScriptedLauncher.h"
#include "TreskSyntheticMouse.h"

#include "foundation/TreskUtilities.h"
#include "panel_editor/TreskComponentSelection.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "panel_editor/TreskPanelCanvasLayer.h"
#include "widgets/TreskGrouppingComponent.h"
#include "panel_editor/TreskModulatorTreeLabel.h"
#include "panel_editor/TreskModulatorTreeViewItem.h"
#include "panel_editor/TreskPanelModulatorList.h"
#include "panel_editor/TreskPanelModulatorListTree.h"
#include "properties/TreskIdDescriptions.h"

/** The panel "Drums" (panelUID "drums01", an editor, input "Loop A") with
    the sliders "osc2" (CC 7), "osc10" (CC 74) and "Cutoff" (CC 10) and the
    static image "Logo", in that order; no undo history, nothing unsaved.
    The modulator list is made on first use. */
class TreskModulatorListTest : public TreskWidgetTest
{
protected:
    void SetUp() override
    {
        TreskWidgetTest::SetUp();
        panel->setProperty (TreskIds::name, "Drums");
        panel->setProperty (TreskIds::panelUID, "drums01");
        connectLoopback();

        osc2 = &slider ("osc2", 7);
        osc10 = &slider ("osc10", 74);
        cutoff = &slider ("Cutoff", 10);
        logo = &makeWidget (TreskIds::uiImage, {}, 0).getOwner();
        logo->setProperty (TreskIds::name, "Logo");

        leaveEditMode();
        markSaved();
    }

    void TearDown() override
    {
        madeList.reset();
        TreskWidgetTest::TearDown();
    }

    TreskModulator& slider (const juce::String& name, int controller)
    {
        auto& m = makeWidget (TreskIds::uiSlider, {}, controller).getOwner();
        m.setProperty (TreskIds::name, name);
        return m;
    }

    void markSaved()
    {
        undo().clearUndoHistory();
        panel->setSavedChangeCount (panel->getChangeCounter());
        panel->setDirty (false);
    }

    /** The list, 920 wide: the default columns at their own widths. */
    TreskPanelModulatorList& list()
    {
        if (madeList == nullptr)
        {
            madeList = std::make_unique<TreskPanelModulatorList> (*panel);
            madeList->setSize (920, 400);
            madeList->getTable().updateContent();
        }
        return *madeList;
    }

    juce::TableHeaderComponent& header() { return list().getTable().getHeader(); }

    int idOf (const juce::String& property) { return list().getPropertyIndex (property) + 1; }

    /** The column names in display order. */
    juce::StringArray columnNames (bool visibleOnly = false)
    {
        juce::StringArray names;
        for (int i = 0; i < header().getNumColumns (visibleOnly); ++i)
            names.add (header().getColumnName (header().getColumnIdOfIndex (i, visibleOnly)));
        return names;
    }

    /** The rows' modulator names in table order. */
    juce::StringArray rowNames()
    {
        juce::StringArray names;
        for (int row = 0; row < list().getNumRows(); ++row)
            names.add (list().getRowModulator (row) != nullptr ? list().getRowModulator (row)->getName() : "(gone)");
        return names;
    }

    juce::Label* cell (const juce::String& property, int row)
    {
        return dynamic_cast<juce::Label*> (list().getTable().getCellComponent (idOf (property), row));
    }

    int rowOf (TreskModulator* m)
    {
        for (int row = 0; row < list().getNumRows(); ++row)
            if (list().getRowModulator (row) == m)
                return row;
        return -1;
    }

    int undoSteps() { return undo().getUndoDescriptions().size(); }

    bool unsaved() { return panel->hasChangesToSave() && panel->getPanelWindowTitle().endsWith ("*"); }

    /** Columns from a column state naming these properties in order. */
    void showColumns (std::initializer_list<const char*> properties)
    {
        juce::String state ("<TABLELAYOUT sortedCol=\"0\" sortForwards=\"1\">");
        for (auto* p : properties)
            state << "<COLUMN id=\"" << idOf (p) << "\" visible=\"1\" width=\"80\"/>";
        list().restoreColumns (state + "</TABLELAYOUT>");
    }

    /** A menu's items as "id:text", "+" for ticked, "--" for a separator,
        "[text]" for a section header and "text>" for a sub-menu. */
    static juce::StringArray itemsOf (const juce::PopupMenu& menu)
    {
        juce::StringArray items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();
            if (item.isSeparator)             items.add ("--");
            else if (item.isSectionHeader)    items.add ("[" + item.text + "]");
            else if (item.subMenu != nullptr) items.add (item.text + ">");
            else                              items.add (juce::String (item.itemID) + ":" + item.text + (item.isTicked ? "+" : ""));
        }
        return items;
    }

    TreskModulator* osc2 = nullptr;
    TreskModulator* osc10 = nullptr;
    TreskModulator* cutoff = nullptr;
    TreskModulator* logo = nullptr;
    std::unique_ptr<TreskPanelModulatorList> madeList;
};
