/*
 * Checks the modulator list against the panel it shows: columns and their stored state, sorting,
 * cell text and editing, selection, deletion, menus and row colours. The list is built on the
 * first call of list() or of a helper that uses it, so resetting madeList and calling again stands
 * for closing and reopening the window. A column's id is the index of its description plus one,
 * which leaves 0 for "no column". Sorts set on the header are reported asynchronously, so those
 * tests pump the message queue; direct calls of sortOrderChanged are checked at once.
 */
#include "TreskModulatorListFixture.h"

#include "TreskHugeTexts.h"

namespace
{
    // The names and the widths below are paired by index, so a column added to one needs an entry
    // at the same place in the other.
    const juce::StringArray defaultNames { "name", "modulatorValue", "vstIndex", "uiType", "componentRectangle",
                                           "componentGroupName", "componentTabName", "componentRadioGroupId",
                                           "midiMessageType", "midiMessageTreskNumber", "midiMessageSysExFormula",
                                           "modulatorCustomIndex", "modulatorCustomIndexGroup" };
    const int defaultWidths[] = { 100, 60, 60, 100, 80, 60, 60, 60, 60, 60, 100, 60, 60 };
}

//==============================================================================
TEST_F (TreskModulatorListTest, TheDefaultColumnsComeInOrderAtTheirWidthsWithIdsFromTheDescriptions)
{
    // This text stands for a layout that was never stored; later tests wait for it to change to
    // see that a state was written.
    EXPECT_EQ (panel->getProperty (TreskIds::panelModulatorListColumns).toString(), "-- None");
    ASSERT_EQ (columnNames(), defaultNames);

    const auto& descriptions = manager->getIdDescriptions().getIdTree();
    for (int i = 0; i < defaultNames.size(); ++i)
    {
        const auto id = header().getColumnIdOfIndex (i, false);
        EXPECT_EQ (descriptions.getChild (id - 1).getProperty (TreskIds::name).toString(), defaultNames[i]);
        EXPECT_EQ (header().getColumnWidth (id), defaultWidths[i]) << defaultNames[i];
    }

    // Squeezed, no column goes below 30.
    list().setSize (120, 400);
    // Thirteen columns at the minimum need 390, far more than the 120 given, so a plain fit to the
    // width would push them below it.
    for (int i = 0; i < header().getNumColumns (false); ++i)
        EXPECT_GE (header().getColumnWidth (header().getColumnIdOfIndex (i, false)), 30);

    // Opening the list adds nothing to the undo history.
    EXPECT_EQ (undoSteps(), 0);
    EXPECT_FALSE (panel->hasChangesToSave());
}

TEST_F (TreskModulatorListTest, ColumnStatesFromThePanelFileAreTakenWithinBounds)
{
    const auto& descriptions = manager->getIdDescriptions().getIdTree();
    // Works the id out from the descriptions and not through idOf, which would build the list
    // before a state has been set. A property without a description gives -1 + 1 = 0.
    auto idText = [&descriptions] (const char* property)
    {
        return juce::String (descriptions.indexOf (descriptions.getChildWithProperty (TreskIds::name, property)) + 1);
    };
    const auto nameId = idText ("name"), uiTypeId = idText ("uiType");

    struct Case { const char* what; juce::String state; juce::StringArray columns; };
    // Text that is no column layout gives a list without columns, not the default set. Of the six
    // entries in the fifth state two survive, the first uiType and name; the width of -5 costs
    // name nothing but its size, which the loop below still finds to be at least 30.
    const Case cases[] = {
        { "empty text", "", {} },
        { "not XML", "<TABLELAYOUT sortedCol=", {} },
        { "another root", "<X><COLUMN id=\"" + nameId + "\" visible=\"1\" width=\"80\"/></X>", {} },
        { "hidden columns shown", "<TABLELAYOUT sortedCol=\"0\" sortForwards=\"1\"><COLUMN id=\"" + nameId
              + "\" visible=\"0\" width=\"80\"/><COLUMN id=\"" + uiTypeId + "\" visible=\"0\" width=\"70\"/></TABLELAYOUT>",
          { "name", "uiType" } },
        { "ids 0, 9999 and a repeat skipped", "<TABLELAYOUT sortedCol=\"0\" sortForwards=\"1\"><COLUMN id=\"0\" width=\"80\"/>"
              "<COLUMN id=\"" + uiTypeId + "\" visible=\"1\" width=\"80\"/><COLUMN id=\"9999\" width=\"80\"/>"
              "<COLUMN id=\"" + uiTypeId + "\" visible=\"1\" width=\"90\"/><COLUMN id=\"" + nameId + "\" width=\"-5\"/>"
              "<COLUMN id=\"-2147483648\" width=\"99999999999\"/></TABLELAYOUT>",
          { "uiType", "name" } },
        { "numbers beyond any integer", "<TABLELAYOUT sortedCol=\"99999999999999\" sortForwards=\"1\"><COLUMN id=\"" + nameId
              + "\" width=\"1e300\"/><COLUMN id=\"" + uiTypeId + "\" width=\"nan\"/></TABLELAYOUT>",
          { "name", "uiType" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The stored state is read when a list is built, so the old list has to go before the
        // property is set and the new one is made.
        madeList.reset();
        panel->setProperty (TreskIds::panelModulatorListColumns, c.state);
        EXPECT_EQ (columnNames(), c.columns);
        // Asking for the visible columns gives the same names, which shows that visible="0" in a
        // state does not keep a column hidden.
        EXPECT_EQ (columnNames (true), c.columns);

        for (int i = 0; i < header().getNumColumns (false); ++i)
            EXPECT_GE (header().getColumnWidth (header().getColumnIdOfIndex (i, false)), 30);

        // The table still paints and reports its rows.
        EXPECT_EQ (list().getNumRows(), 4);
        juce::ignoreUnused (list().getTable().createComponentSnapshot (list().getLocalBounds()));
    }
}

TEST_F (TreskModulatorListTest, SortingAndShowingColumnsWriteTheStateAsOneStepEachButResizingDoesNot)
{
    const auto nameId = idOf ("name");
    const auto columns = [this] { return panel->getProperty (TreskIds::panelModulatorListColumns).toString(); };

    // A header click sorts through the framework's own notification.
    header().setSortColumnId (nameId, true);
    // The header delivers its sort notification later from the message queue, so the state is not
    // there yet when setSortColumnId returns.
    ASSERT_TRUE (pumpUntil ([&] { return columns() != "-- None"; }));

    auto state = TreskXmlLimits::parse (columns());
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getTagName(), "TABLELAYOUT");
    EXPECT_EQ (state->getIntAttribute ("sortedCol"), nameId);
    EXPECT_EQ (state->getStringAttribute ("sortForwards"), "1");
    EXPECT_EQ (state->getNumChildElements(), 13);
    EXPECT_EQ (undoSteps(), 1);

    const auto afterSort = columns();
    // A width change is left out of the stored state until something else writes it. The queue is
    // emptied before the check so that a late notification would still be noticed.
    header().setColumnWidth (nameId, 200);
    emptyMessageQueue();
    EXPECT_EQ (columns(), afterSort);
    EXPECT_EQ (undoSteps(), 1);

    const auto position = list().getPropertyIndex ("panelAuthorName");
    ASSERT_GE (position, 0);
    // With stretching on, the header shares its width out among the columns, and the new column
    // could not be expected at exactly 60.
    header().setStretchToFitActive (false);
    // Menu items count from the description's index, column ids from index plus one: the item is
    // firstColumnItem + position, but the column it shows is position + 1.
    list().menuItemSelected (TreskPanelModulatorList::firstColumnItem + position, 2);
    EXPECT_EQ (columnNames().joinIntoString (","), defaultNames.joinIntoString (",") + ",panelAuthorName");
    EXPECT_EQ (header().getColumnWidth (position + 1), 60);
    EXPECT_TRUE (columns().contains ("id=\"" + juce::String (position + 1) + "\""));
    EXPECT_EQ (undoSteps(), 2);

    // The same item again takes it away.
    list().menuItemSelected (TreskPanelModulatorList::firstColumnItem + position, 2);
    EXPECT_EQ (columnNames(), defaultNames);
    EXPECT_EQ (undoSteps(), 3);

    // The layout travels with the panel: a new list opens as it was left.
    list().menuItemSelected (TreskPanelModulatorList::firstColumnItem + list().getPropertyIndex ("uiType"), 2);
    const auto saved = columnNames();
    madeList.reset();
    EXPECT_EQ (columnNames(), saved);

    list().menuItemSelected (TreskPanelModulatorList::resetColumnsItem, 2);
    EXPECT_EQ (columnNames(), defaultNames);
}

TEST_F (TreskModulatorListTest, OpeningTheListWritesNothing)
{
    // Sorted by a header click, the window made wider, closed; the panel
    // saved as it is then, and the tree view left showing.
    header().setSortColumnId (idOf ("name"), true);
    ASSERT_TRUE (pumpUntil ([&] { return panel->getProperty (TreskIds::panelModulatorListColumns).toString() != "-- None"; }));
    list().setSize (1400, 600);
    // Leaves the flag for the tree view set in the panel, so the reopened list has something to
    // put back without that counting as a change.
    list().switchView();
    madeList.reset();
    // Clears the undo history and takes the present change count as the saved one; whatever the
    // opening writes after this shows up as a step or as an unsaved change.
    markSaved();

    list();
    emptyMessageQueue();
    EXPECT_EQ (undoSteps(), 0);
    EXPECT_FALSE (unsaved());
    EXPECT_FALSE ((bool) panel->getProperty (TreskIds::uiPanelModulatorListViewTree));
    EXPECT_TRUE (list().getTable().isVisible());

    // The restored sort is shown and followed.
    EXPECT_EQ (header().getSortColumnId(), idOf ("name"));
    EXPECT_EQ (rowNames(), juce::StringArray ({ "Cutoff", "Logo", "osc2", "osc10" }));

    // A header click after the opening is the user's: one step.
    header().setSortColumnId (idOf ("name"), false);
    // Only the direction differs from the restored sort, and that is enough for a new state and
    // its undo step.
    ASSERT_TRUE (pumpUntil ([&] { return undoSteps() == 1; }));
    EXPECT_EQ (rowNames(), juce::StringArray ({ "osc10", "osc2", "Logo", "Cutoff" }));
}

TEST_F (TreskModulatorListTest, RebuiltRowsKeepTheSortTheHeaderShows)
{
    header().setSortColumnId (idOf ("name"), true);
    ASSERT_TRUE (pumpUntil ([&] { return rowNames()[0] == "Cutoff"; }));

    // Deleted from the list, removed or added elsewhere, refreshed.
    auto& table = list().getTable();
    // The row is looked up by modulator because the sort has moved it: Logo is last in the panel
    // but second in the sorted table.
    table.selectRow (rowOf (logo));
    list().menuItemSelected (TreskPanelModulatorList::deleteSelectedItem, 1);
    EXPECT_EQ (rowNames(), juce::StringArray ({ "Cutoff", "osc2", "osc10" }));
    EXPECT_EQ (header().getSortColumnId(), idOf ("name"));

    // Removed through the panel and not through the list, and the rows are read without pumping
    // the queue, so the rebuild has to happen within the call.
    panel->removeModulator (osc2);
    EXPECT_EQ (rowNames(), juce::StringArray ({ "Cutoff", "osc10" }));

    slider ("Attack", 73);
    list().menuItemSelected (TreskPanelModulatorList::refreshItem, 2);
    EXPECT_EQ (rowNames(), juce::StringArray ({ "Attack", "Cutoff", "osc10" }));
    // Has the table bring its cell components up to date with the new rows; the label read next
    // could otherwise still belong to the former ones.
    table.updateContent();
    EXPECT_EQ (cell ("name", 0)->getText(), "Attack");
}

//==============================================================================
TEST_F (TreskModulatorListTest, HeadersSortNaturallyOrByTheLeadingNumber)
{
    struct Case { const char* property; bool natural; bool forwards; juce::StringArray order; };
    // The controller numbers are 7 for osc2, 10 for Cutoff and 74 for osc10. Logo has none and
    // counts as the lowest, first going forwards and last going backwards.
    const Case cases[] = {
        { "name", true, true, { "Cutoff", "Logo", "osc2", "osc10" } },
        { "name", true, false, { "osc10", "osc2", "Logo", "Cutoff" } },
        { "midiMessageTreskNumber", false, true, { "Logo", "osc2", "Cutoff", "osc10" } },
        { "midiMessageTreskNumber", false, false, { "osc10", "Cutoff", "osc2", "Logo" } },
        // Text order: "10" < "7" < "74" would be wrong; natural order reads the numbers.
        { "midiMessageTreskNumber", true, true, { "Logo", "osc2", "Cutoff", "osc10" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.property) + (c.natural ? " natural" : " numeric") + (c.forwards ? " forwards" : " backwards"));
        // True selects the natural order and false the numeric one. The rows are then rebuilt, so
        // a case does not start from the order the one before it left.
        panel->setProperty (TreskIds::panelModulatorListSortOption, c.natural);
        list().refreshList();
        list().sortOrderChanged (idOf (c.property), c.forwards);
        EXPECT_EQ (rowNames(), c.order);
    }

    // Numbers beyond any integer and signs compare by their value, held to the range.
    osc2->getProcessor().getMainMessage().setProperty (TreskIds::midiMessageTreskNumber, "99999999999999999999999");
    osc10->getProcessor().getMainMessage().setProperty (TreskIds::midiMessageTreskNumber, " -5x");
    panel->setProperty (TreskIds::panelModulatorListSortOption, false);
    list().sortOrderChanged (idOf ("midiMessageTreskNumber"), true);
    EXPECT_EQ (rowNames(), juce::StringArray ({ "osc10", "Logo", "Cutoff", "osc2" }));
}

TEST_F (TreskModulatorListTest, ChoosingASortModeTicksItAndWaitsForTheNextSort)
{
    list().sortOrderChanged (idOf ("name"), true);
    const auto sorted = rowNames();
    // Counted after the first sort, so that whatever the sort itself stored is not taken for a
    // step of the menu item.
    const auto steps = undoSteps();

    list().menuItemSelected (TreskPanelModulatorList::sortNumericItem, 2);
    EXPECT_EQ (rowNames(), sorted);
    EXPECT_FALSE ((bool) panel->getProperty (TreskIds::panelModulatorListSortOption));
    EXPECT_TRUE (itemsOf (list().getMenuForIndex (2, "View")).contains ("6:Sort using simple numeric comparison+"));
    EXPECT_TRUE (itemsOf (list().getMenuForIndex (2, "View")).contains ("5:Sort using lexicographical algorithm"));
    EXPECT_EQ (undoSteps(), steps + 1);

    // In numeric mode every name counts as 0: the order is left to the sort.
    list().sortOrderChanged (idOf ("name"), true);
    EXPECT_EQ (rowNames().size(), 4);

    // The same sort column and direction again leave the state as it was.
    list().menuItemSelected (TreskPanelModulatorList::switchViewItem, 2);
    // One step for the sort mode and one for the switch of view; the repeated sort in between
    // added none.
    EXPECT_EQ (undoSteps(), steps + 2);
    EXPECT_TRUE (list().getTreeView().isVisible());
    EXPECT_FALSE (list().getTable().isVisible());
    EXPECT_TRUE (itemsOf (list().getMenuForIndex (2, "View")).contains ("3:Switch to List"));

    list().switchView();
    EXPECT_FALSE (list().getTreeView().isVisible());
    EXPECT_TRUE (itemsOf (list().getMenuForIndex (2, "View")).contains ("3:Switch to Tree"));

    // A list always opens on the table, without a step of its own.
    list().switchView();
    madeList.reset();
    // Has to be read before the next line, because the call of list() there is what builds the new
    // list and could add a step.
    const auto before = undoSteps();
    EXPECT_TRUE (list().getTable().isVisible());
    EXPECT_FALSE ((bool) panel->getProperty (TreskIds::uiPanelModulatorListViewTree));
    EXPECT_EQ (undoSteps(), before);
}

//==============================================================================
TEST_F (TreskModulatorListTest, CellsShowTheFirstTreeThatHoldsTheirProperty)
{
    showColumns ({ "name", "uiType", "midiMessageType", "midiMessageTreskNumber", "panelAuthorName" });
    list().getTable().updateContent();

    struct Case { TreskModulator** modulator; const char* property; const char* text; };
    // Logo is an image and holds neither of the two MIDI properties, and no modulator here holds
    // panelAuthorName. Such cells show empty text and not a default such as 0, which is a real
    // value for osc2's message type.
    const Case cases[] = {
        { &osc2, "name", "osc2" },
        { &osc2, "uiType", "uiSlider" },
        { &osc2, "midiMessageType", "0" },
        { &osc10, "midiMessageTreskNumber", "74" },
        { &logo, "uiType", "uiImage" },
        { &logo, "midiMessageType", "" },
        { &logo, "midiMessageTreskNumber", "" },
        { &cutoff, "panelAuthorName", "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE ((*c.modulator)->getName() + " " + c.property);
        EXPECT_EQ (TreskPanelModulatorList::getModulatorPropertyText (*c.modulator, c.property), c.text);
        auto* label = cell (c.property, rowOf (*c.modulator));
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getText(), c.text);
    }

    // A null modulator gives empty text, so a row whose modulator has gone can still be asked for
    // its cells.
    EXPECT_EQ (TreskPanelModulatorList::getModulatorPropertyText (nullptr, TreskIds::name), "");
}

TEST_F (TreskModulatorListTest, EditingACellWritesThePropertyOutsideTheUndoHistoryAndMarksThePanel)
{
    // Goes through the label's own editor as typing does. The false passed to hideEditor keeps the
    // typed text and commits it; true would throw it away. A failed assertion in here leaves this
    // lambda only, and the test goes on.
    auto edit = [] (juce::Label& label, const juce::String& text)
    {
        label.showEditor();
        ASSERT_NE (label.getCurrentTextEditor(), nullptr);
        label.getCurrentTextEditor()->setText (text, false);
        label.hideEditor (false);
    };

    showColumns ({ "name", "panelAuthorName" });
    list().getTable().updateContent();

    // A property no tree holds: the text stays in the label.
    auto* loose = cell ("panelAuthorName", rowOf (osc2));
    ASSERT_NE (loose, nullptr);
    edit (*loose, "Someone");
    emptyMessageQueue();
    // The modulator, its component and its MIDI message are the trees a cell may write to. The
    // edit must not create the property in one of them just because the column is shown.
    EXPECT_FALSE (osc2->getObjectTree().hasProperty (TreskIds::panelAuthorName));
    EXPECT_FALSE (osc2->getComponent()->getObjectTree().hasProperty (TreskIds::panelAuthorName));
    EXPECT_FALSE (osc2->getProcessor().getMainMessage().getMidiMessageTree().hasProperty (TreskIds::panelAuthorName));
    EXPECT_FALSE (panel->hasChangesToSave());

    auto* name = cell ("name", rowOf (osc2));
    ASSERT_NE (name, nullptr);
    edit (*name, "osc3");
    EXPECT_EQ (panel->getModulatorByName ("osc3"), osc2);
    EXPECT_EQ (panel->getModulatorByName ("osc2"), nullptr);
    // The rename is no undo step, yet it has to count as a change to save, or closing the panel
    // could lose it without a question.
    EXPECT_EQ (undoSteps(), 0);
    EXPECT_TRUE (unsaved());
}

TEST_F (TreskModulatorListTest, ACellOpensReadOnlyOnTheStartOfAPropertyItsEditorDoesNotTakeWhole)
{
    showColumns ({ "name", "componentVisibleName" });
    // A ValueTree is a handle to shared data, so what the loop sets through this copy is what the
    // component and the cell see.
    auto tree = osc2->getComponent()->getObjectTree();

    for (const auto& c : TreskHugeTexts::cases())
    {
        SCOPED_TRACE (c.name);
        tree.setProperty (TreskIds::componentVisibleName, c.text, nullptr);
        list().getTable().updateContent();
        emptyMessageQueue();
        auto* label = cell ("componentVisibleName", rowOf (osc2));
        ASSERT_NE (label, nullptr);
        EXPECT_LE (label->getText().length(), TreskShownText::maxEditedChars);

        label->showEditor();
        auto* editor = label->getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        // When the text is too long for the editor, the cell holds just its start. Read-only keeps
        // that start from being edited and written back over the full property.
        EXPECT_EQ (editor->isReadOnly(), ! c.whole);
        TreskHugeTexts::expectBounded (*editor);
        TreskHugeTexts::painted (list());

        // This commits and does not discard, so it would write the shortened text if the cell let
        // it; the property must still be whole afterwards.
        label->hideEditor (false);
        emptyMessageQueue();
        // Compared inside EXPECT_TRUE, so a failure does not print two huge texts as EXPECT_EQ
        // would.
        EXPECT_TRUE (tree[TreskIds::componentVisibleName].toString() == c.text);
    }
}

TEST_F (TreskModulatorListTest, ChangesFromElsewhereMoveTheCellsAndMarkNothing)
{
    showColumns ({ "name", "modulatorValue" });
    list().getTable().updateContent();
    auto* value = cell ("modulatorValue", rowOf (osc2));
    ASSERT_NE (value, nullptr);

    // A control change on channel 1 for controller 7, which is osc2's, with the value 0x20 = 32.
    // It comes in on another thread, so the cell follows only after the message thread has run.
    injectFromAnotherThread (bytes ({ 0xb0, 0x07, 0x20 }), [&] { return value->getText().getDoubleValue() == 32.0; });
    EXPECT_EQ (value->getText().getDoubleValue(), 32.0) << value->getText();
    emptyMessageQueue();
    EXPECT_FALSE (panel->hasChangesToSave());

    // A script's rename is no edit of the list's either.
    osc10->setProperty (TreskIds::name, "osc11");
    ASSERT_TRUE (pumpUntil ([&] { return cell ("name", rowOf (osc10))->getText() == "osc11"; }));
    emptyMessageQueue();
    EXPECT_FALSE (panel->isDirty());

    // Sorting reuses the cells: none writes the text of its old row into its new one.
    list().sortOrderChanged (idOf ("name"), false);
    emptyMessageQueue();
    EXPECT_EQ (rowNames(), juce::StringArray ({ "osc11", "osc2", "Logo", "Cutoff" }));
    // Each cell is looked up by its modulator's present row: after the sort a label may serve
    // another modulator than before, and must show that one's name.
    for (auto* m : { osc2, osc10, cutoff, logo })
        EXPECT_EQ (cell ("name", rowOf (m))->getText(), m->getName());
    EXPECT_FALSE (panel->isDirty());
}

TEST_F (TreskModulatorListTest, ModulatorsAddedOrRemovedElsewhereRebuildTheRows)
{
    // The sort is asked of the list directly and not through the header, as it is in the test of
    // rebuilt rows. After the rebuild the rows are expected back in the panel's own order, with
    // the new modulator at the end.
    list().sortOrderChanged (idOf ("name"), true);

    auto* added = panel->createNewModulator (TreskIds::uiSlider);
    added->setProperty (TreskIds::name, "osc99");
    EXPECT_EQ (rowNames(), juce::StringArray ({ "osc2", "osc10", "Cutoff", "Logo", "osc99" }));

    panel->removeModulator (osc10);
    EXPECT_EQ (rowNames(), juce::StringArray ({ "osc2", "Cutoff", "Logo", "osc99" }));
    list().getTable().updateContent();
    EXPECT_EQ (cell ("name", 1)->getText(), "Cutoff");
}

//==============================================================================
TEST_F (TreskModulatorListTest, SelectedRowsSelectTheirWidgetsOnTheCanvasOneWayOnly)
{
    auto& selection = editor->getSelection();
    auto& table = list().getTable();

    table.selectRow (0);
    // The last argument keeps the rows that are already selected; with its default of true, row 0
    // would be dropped.
    table.selectRow (2, false, false);
    EXPECT_EQ (selection.getItemArray(), (juce::Array<TreskComponent*> { osc2->getComponent(), cutoff->getComponent() }));

    table.deselectAllRows();
    // Clearing the rows leaves the canvas selection as it is, and a selection made on the canvas
    // does not select rows either.
    EXPECT_EQ (selection.getNumSelected(), 2);

    selection.selectOnly (logo->getComponent());
    // The selection reports its changes asynchronously. Sending them now and then emptying the
    // queue gives the list every chance to react before the check that it did not.
    selection.dispatchPendingMessages();
    emptyMessageQueue();
    EXPECT_EQ (table.getNumSelectedRows(), 0);

    // A click on a cell selects its row as the framework's rules say.
    table.updateContent();
    auto* label = cell ("name", 1);
    ASSERT_NE (label, nullptr);
    list().mouseDown (treskMouseEvent (*label, { 2.0f, 2.0f }));
    EXPECT_TRUE (table.isRowSelected (1));
    EXPECT_EQ (selection.getItemArray(), (juce::Array<TreskComponent*> { osc10->getComponent() }));
    // Shift extends the selection from row 1, clicked before, to row 3: three rows.
    list().mouseDown (treskMouseEvent (*cell ("name", 3), { 2.0f, 2.0f }, 1,
                                       juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier)));
    EXPECT_EQ (table.getNumSelectedRows(), 3);
}

TEST_F (TreskModulatorListTest, DeleteSelectedRemovesModulatorsWithWidgetsAndMarksThePanel)
{
    auto* bare = panel->createNewModulator (TreskIds::uiSlider);
    bare->setProperty (TreskIds::name, "bare");
    ASSERT_EQ (bare->getComponent(), nullptr);
    // The weak references tell a deleted modulator from one merely taken off the list: gone turns
    // null with the object, and kept can be compared without touching freed memory.
    juce::WeakReference<TreskModulator> gone (osc2), kept (bare);

    auto& table = list().getTable();
    table.selectRow (rowOf (osc2));
    table.selectRow (rowOf (logo), false, false);
    table.selectRow (rowOf (bare), false, false);

    // Three rows are selected but two are removed. The modulator without a widget stays in the
    // panel and in the list, though its row is no longer selected.
    list().menuItemSelected (TreskPanelModulatorList::deleteSelectedItem, 1);
    EXPECT_EQ (gone.get(), nullptr);
    EXPECT_EQ (panel->getModulatorByName ("Logo"), nullptr);
    EXPECT_EQ (kept.get(), bare);
    EXPECT_EQ (rowNames(), juce::StringArray ({ "osc10", "Cutoff", "bare" }));
    EXPECT_EQ (table.getNumSelectedRows(), 0);
    EXPECT_EQ (editor->getSelection().getNumSelected(), 0);
    EXPECT_TRUE (unsaved());
}

TEST_F (TreskModulatorListTest, DeletingAGroupPutsItsMembersBackOnTheirLayer)
{
    auto* canvas = editor->getCanvas();
    ASSERT_NE (canvas, nullptr);
    auto* group = dynamic_cast<TreskGrouppingComponent*> (canvas->addNewComponent (TreskIds::uiGroup, { 10, 10 }));
    auto* member = canvas->addNewComponent (TreskIds::uiSlider, { 20, 20 });
    ASSERT_NE (group, nullptr);
    ASSERT_NE (member, nullptr);
    group->setOwned (member, 0, true);
    // Makes sure the member really sits inside the group now; otherwise finding it on a layer
    // after the deletion would prove nothing.
    ASSERT_EQ (dynamic_cast<TreskPanelCanvasLayer*> (member->getParentComponent()), nullptr);

    juce::WeakReference<TreskComponent> kept (member);
    list().getTable().selectRow (rowOf (&dynamic_cast<TreskComponent*> (group)->getOwner()));
    list().deleteSelected();

    ASSERT_EQ (kept.get(), member);
    EXPECT_NE (dynamic_cast<TreskPanelCanvasLayer*> (member->getParentComponent()), nullptr);
    EXPECT_NE (rowOf (&member->getOwner()), -1);
    // The fixture's four modulators and the member; the group's own row is gone.
    EXPECT_EQ (list().getNumRows(), 5);
}

TEST_F (TreskModulatorListTest, MakeSelectedVisibleMovesWidgetsToTheOriginAsOneUndoStep)
{
    auto* widget = cutoff->getComponent();
    // No width or height, so the widget can't be seen even at the origin. It has to be given 32 by
    // 32, while the other one keeps its 40 by 20.
    widget->setBounds (50, 60, 0, 0);
    auto* other = osc10->getComponent();
    other->setBounds (70, 80, 40, 20);
    markSaved();

    list().getTable().selectRow (rowOf (cutoff));
    list().getTable().selectRow (rowOf (osc10), false, false);
    // Selecting the rows also selects widgets on the canvas; whatever that sets off is done before
    // the steps are counted.
    emptyMessageQueue();
    const auto steps = undoSteps();
    list().menuItemSelected (TreskPanelModulatorList::showOnCanvasItem, 1);
    EXPECT_EQ (widget->getBounds(), juce::Rectangle<int> (0, 0, 32, 32));
    EXPECT_EQ (other->getBounds(), juce::Rectangle<int> (0, 0, 40, 20));
    EXPECT_EQ (undoSteps(), steps + 1) << undo().getUndoDescriptions().joinIntoString ("|");
    EXPECT_TRUE (panel->hasUnsavedChanges());

    // One undo has to bring back both widgets, including the empty size of the first.
    ASSERT_TRUE (undo().undo());
    EXPECT_EQ (widget->getBounds(), juce::Rectangle<int> (50, 60, 0, 0));
    EXPECT_EQ (other->getBounds(), juce::Rectangle<int> (70, 80, 40, 20));
}

//==============================================================================
TEST_F (TreskModulatorListTest, TheMenusOfferTheirItemsByIdAndText)
{
    EXPECT_EQ (list().getMenuBarNames(), juce::StringArray ({ "File", "Edit", "View" }));
    EXPECT_EQ (itemsOf (list().getMenuForIndex (0, "File")),
               juce::StringArray ({ "1:Close", "[Export list]", "10:Export as HTML", "11:Export as CSV", "12:Export as XML" }));
    EXPECT_EQ (itemsOf (list().getMenuForIndex (1, "Edit")),
               juce::StringArray ({ "2:Delete selected", "7:Make selected visible on canvas" }));
    EXPECT_EQ (itemsOf (list().getMenuForIndex (2, "View")),
               juce::StringArray ({ "4:Refresh view", "5:Sort using lexicographical algorithm+",
                                    "6:Sort using simple numeric comparison", "--", "3:Switch to Tree",
                                    "Visible columns>", "13:Reset columns to default" }));

    // Every description by name, ticked while its column is shown.
    const juce::PopupMenu::Item* sub = nullptr;
    // Kept in a variable because sub points into one of its items; a menu returned straight into
    // the loop would be gone when sub is read.
    auto view = list().getMenuForIndex (2, "View");
    for (juce::PopupMenu::MenuItemIterator it (view); it.next();)
        if (it.getItem().subMenu != nullptr)
            sub = &it.getItem();
    ASSERT_NE (sub, nullptr);

    juce::StringArray expected;
    const auto& descriptions = manager->getIdDescriptions().getIdTree();
    // Item ids are 8192 plus the description's index. A description without a name gets no item
    // but still uses up its number, so the ids after it do not move.
    for (int i = 0; i < descriptions.getNumChildren(); ++i)
    {
        const auto name = descriptions.getChild (i).getProperty (TreskIds::name).toString();
        if (name.isNotEmpty())
            expected.add (juce::String (8192 + i) + ":" + name + (defaultNames.contains (name) ? "+" : ""));
    }
    // Keeps the comparison below from passing on two empty lists if no descriptions were loaded.
    EXPECT_GT (expected.size(), 700);
    EXPECT_EQ (itemsOf (*sub->subMenu), expected);
}

TEST_F (TreskModulatorListTest, ASelectedRowIsPaintedInTheBrightenedOnColour)
{
    struct Case { juce::Colour on; };
    const Case cases[] = { { juce::Colour (0xff4364ff) }, { juce::Colour (0xff000000) }, { juce::Colour (0xff80c020) } };

    for (auto& c : cases)
    {
        list().setColour (juce::TextButton::buttonOnColourId, c.on);

        juce::Image image (juce::Image::ARGB, 120, 20, true);
        {
            // The Graphics ends with this block, so that its drawing is complete before pixels are
            // read from the image.
            juce::Graphics g (image);
            list().paintRowBackground (g, 0, 120, 20, true);
        }

        // What Colour::brighter gives for 0.6: the distance to 255 shrinks by 1 / 1.6 = 0.625.
        // Black therefore becomes about 96, and a red of 67 about 138.
        auto lift = [] (juce::uint8 v) { return 255.0 - (255.0 - v) * 0.625; };
        // The middle and two opposite corners, to show that the fill covers the whole row without
        // a margin.
        for (auto at : { juce::Point<int> (60, 10), juce::Point<int> (0, 0), juce::Point<int> (119, 19) })
        {
            const auto pixel = image.getPixelAt (at.x, at.y);
            EXPECT_NEAR (pixel.getRed(), lift (c.on.getRed()), 2.0) << at.toString();
            EXPECT_NEAR (pixel.getGreen(), lift (c.on.getGreen()), 2.0) << at.toString();
            EXPECT_NEAR (pixel.getBlue(), lift (c.on.getBlue()), 2.0) << at.toString();
        }

        juce::Image unselected (juce::Image::ARGB, 120, 20, true);
        {
            juce::Graphics g (unselected);
            list().paintRowBackground (g, 0, 120, 20, false);
        }
        // The image started out transparent, so an alpha of 0 means that nothing was painted for
        // an unselected row.
        EXPECT_EQ (unselected.getPixelAt (60, 10).getAlpha(), 0);
    }

    // The selected row's cells take the on colours of the content.
    list().setColour (juce::TextButton::buttonOnColourId, juce::Colours::red);
    list().setColour (juce::TextButton::textColourOnId, juce::Colours::yellow);
    list().getTable().selectRow (1);
    list().getTable().updateContent();
    // The cells take the on colour as it is; the brightening checked above applies to the row
    // background alone.
    EXPECT_EQ (cell ("name", 1)->findColour (juce::Label::backgroundColourId), juce::Colours::red);
    EXPECT_EQ (cell ("name", 1)->findColour (juce::Label::textColourId), juce::Colours::yellow);
    EXPECT_NE (cell ("name", 0)->findColour (juce::Label::backgroundColourId), juce::Colours::red);
}
