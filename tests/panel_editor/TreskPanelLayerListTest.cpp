/*
 * Drives the layer list of a panel through its menu entries, row buttons and drag callbacks, and
 * reads the outcome back from the canvas layers, the window title and rendered pixels. The fixture
 * restores a known panel of three layers before a test, and table tests restore it again per case,
 * so no case inherits an earlier order or selection. List rows count from the top while layer
 * indices count from the bottom, so with three layers row 0 shows index 2. Scripted dialog answers
 * must be queued before the menu call that asks. Change checks rely on the saved mark being set
 * just before the step under test.
 */
#include "TreskPanelEditorFixture.h"

#include "TreskHugeTexts.h"
#include "TreskScriptedDialogs.h"
#include "TreskSyntheticMouse.h"

#include "panel/TreskPanelUndoManager.h"
#include "panel_editor/DragIconComponent.h"
#include "panel_editor/ToggleIconComponent.h"
#include "panel_editor/TreskPanelLayerList.h"
#include "panel_editor/TreskPanelLayerListHeader.h"
#include "panel_editor/TreskPanelLayerListItem.h"
#include "properties/TreskColourEditorComponent.h"
#include "widgets/TreskGroup.h"

namespace
{
    // The values are the item ids the list's menus report, starting at 1 because JUCE reserves id
    // 0 for "nothing chosen". They must stay equal to the ids checked in TheMenusOfTheWindow. The
    // second argument of menuItemSelected is the menu's position: 1 for "Edit", 2 for "View".
    enum Menu { closeItem = 1, addLayerItem, removeLayerItem, moveUpItem, moveDownItem, restoreViewItem };

    /** Counts the writes of one property of a tree. */
    struct PropertyWrites : juce::ValueTree::Listener
    {
        // A JUCE listener is attached to one ValueTree object, not to the data it shares with its
        // copies. The struct therefore listens through its own member, which lives as long as the
        // registration does.
        PropertyWrites (juce::ValueTree t, const juce::Identifier& p) : tree (t), property (p) { tree.addListener (this); }
        ~PropertyWrites() override { tree.removeListener (this); }

        // JUCE reports property changes of child trees here too, and the tree argument is ignored,
        // so a change of the same property further down counts as well. Setting a property to the
        // value it already has sends no callback and is not counted.
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& changed) override
        {
            if (changed == property)
                ++count;
        }

        juce::ValueTree tree;
        juce::Identifier property;
        int count = 0;
    };
}

/** A panel with layers A (index 0), B (1) and C (2), two sliders on C, and
    its layer list of 600 × 400. */
class TreskPanelLayerListTest : public TreskPanelEditorTest
{
protected:
    // The base goes first because it provides what restorePanel works on. The dialog script is
    // shared through TreskScriptedDialogs::get(), so it is emptied here as well as in TearDown,
    // and no test starts with another one's answers.
    void SetUp() override
    {
        TreskPanelEditorTest::SetUp();
        dialogs().records.clear();
        dialogs().answers.clear();
        restorePanel();
    }

    void TearDown() override
    {
        // The list was built on *panel, so it goes before the base takes down its part.
        list.reset();
        dialogs().records.clear();
        dialogs().answers.clear();
        TreskPanelEditorTest::TearDown();
    }

    static TreskScriptedDialogs& dialogs() { return TreskScriptedDialogs::get(); }

    void restorePanel()
    {
        // A fresh panel each time: a restore keeps the modulators it finds.
        list.reset();
        // On the first call, with no editor in the fixture yet, the panel at hand is used. Later
        // calls point panel at a new one, so references to layers or widgets taken before
        // restorePanel must be fetched again.
        if (! editors.empty())
        {
            panel = &makePanel();
            panel->setRestoreState (false);
        }
        auto& e = editor();

        auto second = savedModulator ("S2", "c");
        // S2 gets a rectangle of its own, so that a test moving both widgets can tell its bounds
        // from those of S1, which keeps 10, 10, 50, 20.
        second.getChildWithName (TreskIds::component).setProperty (TreskIds::componentRectangle, "100 50 60 30", nullptr);

        juce::NamedValueSet props;
        props.set (TreskIds::uiPanelEditMode, true);
        props.set (TreskIds::uiPanelCanvasRectangle, "0 0 400 300");
        e.restoreState (savedPanel (props, { savedLayer ("A", "a", 0), savedLayer ("B", "b", 1), savedLayer ("C", "c", 2),
                                             savedModulator ("S1", "c"), second }));
        // The restore itself must not count as a change, or showsChange would be true before a
        // test has done anything.
        ASSERT_FALSE (panel->hasChangesToSave());

        list = std::make_unique<TreskPanelLayerList> (*panel);
    }

    TreskPanelCanvas& canvas() { return *panel->getCanvas(); }
    TreskPanelCanvasLayer& layer (const juce::String& name) { return *canvas().getLayerByName (name); }

    // JUCE returns a component only for rows currently on screen. At 40 pixels a row, the 370
    // pixels under the header hold the three or four rows used here. Row r shows layer index n - 1
    // - r, so of three layers row 2 shows index 0.
    TreskPanelLayerListItem& row (int r)
    {
        auto* item = dynamic_cast<TreskPanelLayerListItem*> (list->getListBox().getComponentForRowNumber (r));
        EXPECT_NE (item, nullptr) << "row " << r;
        return *item;
    }

    /** The layer names from the bottom of the stack to its top. */
    juce::StringArray order()
    {
        juce::StringArray names;
        for (int i = 0; i < canvas().getNumLayers(); ++i)
            names.add (canvas().getLayerName (i));
        return names;
    }

    // Reads the stored property, which is what gets saved, not the visibility of the component
    // itself.
    bool visible (const juce::String& name)
    {
        return (bool) layer (name).getProperty (TreskIds::uiPanelCanvasLayerVisibility);
    }

    bool isolated (const juce::String& name)
    {
        return (bool) layer (name).getProperty (TreskIds::uiPanelCanvasLayerIsIsolated);
    }

    TreskComponent& widget (const juce::String& name) { return *panel->getModulatorByName (name)->getComponent(); }

    /** A click on a button of a row, as the framework delivers it. */
    static void click (juce::Button& button)
    {
        // triggerClick only posts a message, so the click has not happened when it returns. JUCE
        // calls onClick after the button's listeners, so once the flag is set the row has already
        // handled the click. The handler captures a local by reference and is removed before that
        // local goes away.
        bool clicked = false;
        button.onClick = [&clicked] { clicked = true; };
        button.triggerClick();
        EXPECT_TRUE (pumpUntil ([&clicked] { return clicked; }));
        button.onClick = nullptr;
    }

    void markSaved()
    {
        // Both the dirty flag and the saved change count are brought up to date, and the title
        // must then have lost its star. After this, a true showsChange comes from a later step.
        panel->setDirty (false);
        panel->setSavedChangeCount (panel->getChangeCounter());
        ASSERT_FALSE (panel->getPanelWindowTitle().endsWith ("*"));
    }

    bool showsChange() { return panel->getPanelWindowTitle().endsWith ("*"); }

    /** A drag of a row at the list's point (x, y). */
    juce::DragAndDropTarget::SourceDetails drag (const juce::String& description, int y)
    {
        // The position is relative to the list, header included. x stays at 100, and the tests
        // vary only y.
        return { description, list.get(), { 100, y } };
    }

    // The header takes 30 pixels and a row 40, so row 1 covers y 70 to 109 and its centre is 30 +
    // 40 + 20 = 90.
    static int rowCentre (int r) { return 30 + 40 * r + 20; }

    std::unique_ptr<TreskPanelLayerList> list;
};

//==============================================================================
TEST_F (TreskPanelLayerListTest, RowsShowTheLayersTopmostFirst)
{
    EXPECT_EQ (list->getType(), 3);
    EXPECT_EQ (list->getContentName(), "Panel layers");
    EXPECT_EQ (list->getNumRows(), 3);
    EXPECT_EQ (list->getListBox().getRowHeight(), 40);

    // The index label shows the layer's place on the canvas, not the row number, so it runs from 2
    // down to 0.
    const struct { int row; const char* name; const char* index; } rows[] = {
        { 0, "C", "2" }, { 1, "B", "1" }, { 2, "A", "0" } };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.row);
        EXPECT_EQ (row (r.row).getNameLabel().getText(), r.name);
        EXPECT_EQ (row (r.row).getIndexLabel().getText(), r.index);
        EXPECT_EQ (row (r.row).getLayer(), &layer (r.name));
        EXPECT_TRUE (row (r.row).getEditButton().isVisible());
        EXPECT_FALSE (row (r.row).getRestoreButton().isVisible());
    }

    // A row past the layers holds none and ignores presses, clicks and drags.
    std::unique_ptr<juce::Component> past (list->refreshComponentForRow (3, false, nullptr));
    auto& inert = dynamic_cast<TreskPanelLayerListItem&> (*past);
    EXPECT_EQ (inert.getLayer(), nullptr);
    // The component is not in the list box, so the handlers are called directly. With no layer
    // behind it, none of them may select a row, begin a drag, hide a layer or mark the panel as
    // changed.
    inert.mouseDown (treskMouseEvent (inert, { 200.0f, 20.0f }));
    inert.dragIconPressed (treskMouseEvent (inert, { 30.0f, 20.0f }));
    inert.dragIconDragged (treskMouseEvent (inert, { 60.0f, 20.0f }));
    inert.buttonClicked (&inert.getToggle());
    inert.buttonClicked (&inert.getEditButton());
    EXPECT_EQ (list->getListBox().getSelectedRow(), -1);
    EXPECT_FALSE (inert.isDragging());
    EXPECT_EQ (order(), juce::StringArray ({ "A", "B", "C" }));
    EXPECT_TRUE (visible ("A") && visible ("B") && visible ("C"));
    EXPECT_FALSE (panel->hasChangesToSave());

    // A row whose layer went away forgets it.
    auto* reused = list->refreshComponentForRow (0, false, past.release());
    EXPECT_EQ (dynamic_cast<TreskPanelLayerListItem&> (*reused).getLayer(), &layer ("C"));
    // refreshComponentForRow takes over the component passed in and returns either that one or a
    // replacement. The unique_ptr has let go of it, so the returned pointer is the one to delete.
    delete reused;
}

TEST_F (TreskPanelLayerListTest, TheHeaderAndTheRowsAreLaidOutInColumns)
{
    auto& header = list->getHeader();
    EXPECT_EQ (header.getBounds(), juce::Rectangle<int> (0, 0, 600, 30));
    EXPECT_EQ (list->getListBox().getBounds(), juce::Rectangle<int> (0, 30, 600, 370));

    // The widths add up to the full 600: three of 42, one of 198 and two of 138. Each column
    // starts where the previous one ends, so the separators are the left edges of columns 1 to 5.
    const struct { const char* text; int x, width; } titles[] = {
        { "z-index", 0, 42 }, { "Reorder", 42, 42 }, { "Visiblity", 84, 42 },
        { "Name", 126, 198 }, { "Colour", 324, 138 }, { "Edit View", 462, 138 } };

    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (titles[i].text);
        auto& label = header.getLabel (i);
        EXPECT_EQ (label.getText(), titles[i].text);
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (titles[i].x, 0, titles[i].width, 30));
        EXPECT_EQ (label.getFont().getHeight(), 12.0f);
        EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);
    }

    EXPECT_EQ (header.getSeparators(), juce::Array<int> ({ 42, 84, 126, 324, 462 }));

    // The lines over the whole height, and no background between them.
    header.getLabel (0).setVisible (false);
    // Label 0 is hidden beforehand so that its text cannot reach the pixel checked at (20, 1). The
    // rows 0 and 29 are the first and last of the 30 pixel header, which shows that the lines span
    // its whole height.
    const auto image = snapshot (header);
    for (int x : { 42, 84, 126, 324, 462 })
        for (int y : { 0, 29 })
            EXPECT_EQ (image.getPixelAt (x, y), juce::Colour (0xffd3d3d3)) << x << ", " << y;
    EXPECT_EQ (image.getPixelAt (20, 1).getAlpha(), 0);

    // An item outside the list box keeps the size it gives itself, 355 × 40, so the part bounds do
    // not depend on the list's width. "Edit" and "Restore" share one rectangle because a row shows
    // one of them at a time.
    auto item = std::make_unique<TreskPanelLayerListItem> (*list);
    ASSERT_EQ (item->getBounds(), juce::Rectangle<int> (0, 0, 355, 40));
    const struct { const char* part; juce::Component* component; juce::Rectangle<int> bounds; } parts[] = {
        { "index", &item->getIndexLabel(), { 0, 10, 24, 20 } },
        { "handle", &item->getDragHandle(), { 24, 10, 24, 20 } },
        { "toggle", &item->getToggle(), { 50, 8, 24, 24 } },
        { "name", &item->getNameLabel(), { 79, 10, 112, 20 } },
        { "colour", &item->getColourEditor(), { 196, 10, 71, 20 } },
        { "Edit", &item->getEditButton(), { 278, 10, 71, 20 } },
        { "Restore", &item->getRestoreButton(), { 278, 10, 71, 20 } } };

    for (const auto& p : parts)
        EXPECT_EQ (p.component->getBounds(), p.bounds) << p.part;
}

TEST_F (TreskPanelLayerListTest, ALayerNameItsEditorDoesNotTakeWholeOpensReadOnlyOnItsStart)
{
    // A name from the panel file, of the issue's text.
    const auto huge = TreskHugeTexts::issueText();
    // The name is set on the layer itself, past the label, and the list is built anew so that its
    // rows read it.
    layer ("C").setProperty (TreskIds::uiPanelCanvasLayerName, huge, false);
    list = std::make_unique<TreskPanelLayerList> (*panel);
    list->setSize (600, 400);
    markSaved();

    auto& label = row (0).getNameLabel();
    // The label holds just the start of the name. Writing the label's text back would therefore
    // cut the stored name, which is why the editor has to be read-only.
    EXPECT_EQ (label.getText().length(), TreskShownText::maxChars);
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (editor->isReadOnly());
    TreskHugeTexts::expectBounded (*editor);
    TreskHugeTexts::painted (*list);

    // In JUCE, false means the editor's contents are not discarded, so this takes the path that
    // would commit a changed text. The full name must survive it.
    label.hideEditor (false);
    // Leaves 30 ms for posted messages, so that a late write to the layer would show in the checks
    // below.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    // Compared inside EXPECT_TRUE so that a failure does not print the huge text, as EXPECT_EQ
    // would.
    EXPECT_TRUE (canvas().getLayerName (2) == huge);
    EXPECT_FALSE (showsChange());
}

TEST_F (TreskPanelLayerListTest, EditsGoIntoTheLayerWithoutUndo)
{
    auto& top = row (0);

    // A committed name.
    top.getNameLabel().setText ("Lead", juce::sendNotificationSync);
    // The synchronous notification has already run the label's callback here. Finding uid "c"
    // under the new name shows that layer C was renamed, not replaced.
    EXPECT_EQ (layer ("Lead").getProperty (TreskIds::uiPanelCanvasLayerUid), "c");
    EXPECT_TRUE (showsChange());

    // The colour text: hexadecimal ARGB without prefix or leading zeros.
    const struct { juce::uint32 argb; const char* text; } colours[] = {
        { 0x00000000, "0" }, { 0xff000000, "ff000000" }, { 0x80ff0000, "80ff0000" }, { 0x01020304, "1020304" } };

    for (const auto& c : colours)
    {
        SCOPED_TRACE (c.text);
        markSaved();
        // Starts from a colour outside the table, so the next call is a real change even where the
        // case equals the colour already shown.
        top.getColourEditor().setColour (juce::Colour (0xff123456), false);
        top.getColourEditor().setColour (juce::Colour (c.argb), true);
        // The write to the layer is waited for, since it need not have happened when setColour
        // returns.
        EXPECT_TRUE (pumpUntil ([&] { return layer ("Lead").getProperty (TreskIds::uiPanelCanvasLayerColour) == juce::var (c.text); }));
        EXPECT_TRUE (showsChange());
    }

    // The layer default reads as transparent.
    EXPECT_EQ (row (1).getColourEditor().getColour(), juce::Colour (0x00000000));
    // Showing the default in the editor must not rewrite it: the stored text keeps its prefix,
    // unlike the texts written by an edit.
    EXPECT_EQ (layer ("B").getProperty (TreskIds::uiPanelCanvasLayerColour), "0x000000");

    // The toggle hides the layer and its widgets with it.
    markSaved();
    // A click flips the state, so the toggle has to be on for the click to hide the layer.
    ASSERT_TRUE (top.getToggle().getToggleState());
    click (top.getToggle());
    EXPECT_FALSE (visible ("Lead"));
    EXPECT_FALSE (layer ("Lead").isVisible());
    // isShowing also looks at the parents, so S1 counts as hidden through its layer without its
    // own visibility being touched.
    EXPECT_FALSE (widget ("S1").isShowing());
    EXPECT_TRUE (visible ("B"));
    EXPECT_TRUE (showsChange());

    EXPECT_FALSE (panel->getUndoManager()->canUndo());
}

TEST_F (TreskPanelLayerListTest, EditIsolatesALayerUntilTheViewIsRestored)
{
    auto& overlay = list->getOverlay();
    // Renders the same pixel without and with the overlay. At y 33 it lies just below the 30 pixel
    // header, in the area of row 0. The overlay is left visible, so equal colours later mean that
    // it paints nothing there, not that it is hidden.
    const auto bannerPixel = [&]
    {
        overlay.setVisible (false);
        const auto without = snapshot (*list).getPixelAt (3, 33);
        overlay.setVisible (true);
        return std::make_pair (without, snapshot (*list).getPixelAt (3, 33));
    };

    // A layer hidden before the isolation stays hidden after it.
    layer ("A").setProperty (TreskIds::uiPanelCanvasLayerVisibility, false);
    markSaved();

    click (row (0).getEditButton());
    // These arrays list the layers in the order A, B, C, from the bottom up, while the clicks use
    // row numbers from the top.
    EXPECT_EQ (juce::Array<bool> ({ visible ("A"), visible ("B"), visible ("C") }), juce::Array<bool> ({ false, false, true }));
    EXPECT_TRUE (isolated ("C"));
    EXPECT_FALSE (isolated ("B"));
    EXPECT_TRUE (list->isIsolating());
    EXPECT_TRUE (row (0).getRestoreButton().isVisible());
    EXPECT_FALSE (row (0).getEditButton().isVisible());
    EXPECT_EQ (row (0).getRestoreButton().findColour (juce::TextButton::buttonColourId), juce::Colour (0xff008000));
    EXPECT_TRUE (row (1).getEditButton().isVisible());
    EXPECT_TRUE (showsChange());
    // The panel remembers the view from before the isolation: A hidden, B and C shown.
    EXPECT_EQ (panel->getLayerVisibility(), juce::Array<juce::var> ({ false, true, true }));

    // The banner lies over the rows: orange at alpha 0.3 on what they show.
    auto [under, banner] = bannerPixel();
    // The tolerance of 2 per channel absorbs rounding in the alpha blend.
    EXPECT_TRUE (near (banner, under.overlaidWith (juce::Colour (0xffffa500).withAlpha (0.3f)), 2))
        << banner.toString() << " over " << under.toString();

    // Another layer: the view comes back first, then only that one shows.
    click (row (1).getEditButton());
    EXPECT_EQ (juce::Array<bool> ({ visible ("A"), visible ("B"), visible ("C") }), juce::Array<bool> ({ false, true, false }));
    EXPECT_TRUE (isolated ("B"));
    EXPECT_FALSE (isolated ("C"));
    EXPECT_TRUE (row (0).getEditButton().isVisible());
    EXPECT_TRUE (row (1).getRestoreButton().isVisible());
    // Still the original view. Had the second "Edit" remembered what was on screen, this would be
    // false, false, true, and "Restore view" would lose B.
    EXPECT_EQ (panel->getLayerVisibility(), juce::Array<juce::var> ({ false, true, true }));

    // "Restore view": the remembered visibilities, no isolation, no banner.
    list->menuItemSelected (restoreViewItem, 2);
    EXPECT_EQ (juce::Array<bool> ({ visible ("A"), visible ("B"), visible ("C") }), juce::Array<bool> ({ false, true, true }));
    EXPECT_FALSE (isolated ("A") || isolated ("B") || isolated ("C"));
    EXPECT_FALSE (list->isIsolating());
    EXPECT_TRUE (panel->getLayerVisibility().isEmpty());
    EXPECT_TRUE (row (1).getEditButton().isVisible());
    std::tie (under, banner) = bannerPixel();
    EXPECT_EQ (banner, under);

    // With nothing isolated it changes no visibility.
    layer ("B").setProperty (TreskIds::uiPanelCanvasLayerVisibility, false);
    list->menuItemSelected (restoreViewItem, 2);
    EXPECT_EQ (juce::Array<bool> ({ visible ("A"), visible ("B"), visible ("C") }), juce::Array<bool> ({ false, false, true }));

    // "Restore" on the isolated row ends it the same way.
    click (row (0).getEditButton());
    click (row (0).getRestoreButton());
    EXPECT_EQ (juce::Array<bool> ({ visible ("A"), visible ("B"), visible ("C") }), juce::Array<bool> ({ false, false, true }));
    EXPECT_FALSE (isolated ("C"));
    EXPECT_TRUE (row (0).getEditButton().isVisible());

    EXPECT_FALSE (panel->getUndoManager()->canUndo());
}

TEST_F (TreskPanelLayerListTest, RememberedVisibilitiesGoBackToTheLayersThatRemain)
{
    // Remembers the visibilities directly, without an isolation. C then leaves through the canvas,
    // not through the list, so three values are remembered while two layers remain.
    panel->refreshLayerVisibility();
    ASSERT_EQ (panel->getLayerVisibility().size(), 3);

    canvas().removeLayer (&layer ("C"));
    layer ("A").setProperty (TreskIds::uiPanelCanvasLayerVisibility, false);
    layer ("B").setProperty (TreskIds::uiPanelCanvasLayerVisibility, false);

    panel->restoreLayerVisibility();
    // A and B were visible when the view was remembered, so both come back although they were
    // hidden since. The value left over from C must disturb neither.
    EXPECT_TRUE (visible ("A"));
    EXPECT_TRUE (visible ("B"));
    EXPECT_TRUE (panel->getLayerVisibility().isEmpty());
    EXPECT_FALSE (panel->getUndoManager()->canUndo());

    // Nothing remembered: nothing changes.
    layer ("A").setProperty (TreskIds::uiPanelCanvasLayerVisibility, false);
    // The first restore emptied the memory, so a second one must leave the hidden A alone.
    panel->restoreLayerVisibility();
    EXPECT_FALSE (visible ("A"));
}

TEST_F (TreskPanelLayerListTest, RestoreViewGivesEachLayerItsOwnVisibilityAfterAMove)
{
    // Rows from the top: C, B, A. B hidden by its eye, C isolated.
    click (row (1).getToggle());
    ASSERT_FALSE (visible ("B"));
    click (row (0).getEditButton());
    ASSERT_EQ (juce::Array<bool> ({ visible ("A"), visible ("B"), visible ("C") }), juce::Array<bool> ({ false, false, true }));

    // B to the top while C is isolated, then "Restore view".
    list->getListBox().selectRow (1);
    list->menuItemSelected (moveUpItem, 1);
    // B and C have swapped indices: C is now 1 and B is 2. Giving the remembered values back by
    // index would hide C and show B, so they have to follow the layer.
    ASSERT_EQ (order().joinIntoString (" "), "A C B");
    list->menuItemSelected (restoreViewItem, 2);

    EXPECT_EQ (juce::Array<bool> ({ visible ("A"), visible ("B"), visible ("C") }), juce::Array<bool> ({ true, false, true }));
    EXPECT_FALSE (list->isIsolating());
    EXPECT_TRUE (panel->getLayerVisibility().isEmpty());

    // A layer that came after the isolation began keeps its own.
    click (row (0).getEditButton());
    auto* added = canvas().addLayer();
    added->setProperty (TreskIds::uiPanelCanvasLayerVisibility, false, false);
    list->menuItemSelected (restoreViewItem, 2);
    EXPECT_EQ (juce::Array<bool> ({ visible ("A"), visible ("B"), visible ("C") }), juce::Array<bool> ({ true, false, true }));
    // The new layer has no remembered value and was hidden during the isolation, so it must stay
    // hidden.
    EXPECT_FALSE ((bool) added->getProperty (TreskIds::uiPanelCanvasLayerVisibility));
}

TEST_F (TreskPanelLayerListTest, MenusMoveTheSelectedLayer)
{
    // The order strings run from the bottom of the stack to its top, so moving a layer up shifts
    // its name to the right. The selection follows the moved layer: B moved up from row 1 ends in
    // row 0.
    const struct { int selected; int item; const char* order; int selectedAfter; } cases[] = {
        { 1, moveUpItem, "A C B", 0 },      // B goes on top
        { 0, moveDownItem, "A C B", 1 },    // C goes down one
        { 0, moveUpItem, "A B C", 0 },      // the top stays on top
        { 2, moveDownItem, "A B C", 2 },    // the bottom stays at the bottom
        { -1, moveDownItem, "A B C", 0 },   // nothing selected: row 0 becomes selected
        { -1, moveUpItem, "A B C", -1 } };  // nothing selected: nothing at all

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.selected) + " " + juce::String (c.item));
        restorePanel();
        // Row -1 is outside the list and leaves nothing selected.
        list->getListBox().selectRow (c.selected);
        list->menuItemSelected (c.item, 1);

        EXPECT_EQ (order().joinIntoString (" "), c.order);
        EXPECT_EQ (list->getListBox().getSelectedRow(), c.selectedAfter);
        // A move that hits the top or bottom, or has no layer to move, must not mark the panel as
        // changed.
        EXPECT_EQ (showsChange(), juce::String (c.order) != "A B C");

        // The rows read the layers again: row 0 shows the top one.
        EXPECT_EQ (row (0).getNameLabel().getText(), order()[2]);
        EXPECT_EQ (row (0).getIndexLabel().getText(), "2");
    }
}

TEST_F (TreskPanelLayerListTest, DroppingARowMovesItsLayerStepByStep)
{
    // Interest depends on the prefix alone. Whether the number names an existing row is settled at
    // the drop.
    EXPECT_TRUE (list->isInterestedInDragSource (drag ("layer_item_2", 0)));
    EXPECT_TRUE (list->isInterestedInDragSource (drag ("layer_item_", 0)));
    EXPECT_FALSE (list->isInterestedInDragSource (drag ("foo_item_1", 0)));
    EXPECT_FALSE (list->isInterestedInDragSource (drag ("__tresk_component_selection", 0)));

    // The number in the description is the dragged row. Dropping row 2, which is A, onto row 0
    // takes A from index 0 to index 2, and the layers between close up: "B C A". The last
    // description holds a number too large for 64 bits, and it must count as no such row instead
    // of wrapping round to a valid one.
    const struct { const char* description; int targetRow; const char* order; int selectedAfter; } cases[] = {
        { "layer_item_2", 0, "B C A", 0 },   // the bottom row onto the top one
        { "layer_item_0", 2, "C A B", 2 },
        { "layer_item_", 2, "C A B", 2 },    // no number: row 0
        { "layer_item_1", 1, "A B C", -1 },  // onto itself
        { "layer_item_7", 0, "A B C", -1 },  // no such row
        { "layer_item_-1", 0, "A B C", -1 },
        { "layer_item_99999999999999999999", 0, "A B C", -1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        restorePanel();
        // Created after restorePanel, as that brings new layers. It listens to the tree of A, the
        // layer that the first case moves.
        PropertyWrites indexWrites (layer ("A").getObjectTree(), TreskIds::uiPanelCanvasLayerIndex);

        list->itemDragEnter (drag (c.description, rowCentre (c.targetRow)));
        list->itemDragMove (drag (c.description, rowCentre (c.targetRow)));
        list->itemDropped (drag (c.description, rowCentre (c.targetRow)));

        EXPECT_EQ (order().joinIntoString (" "), c.order);
        EXPECT_EQ (list->getListBox().getSelectedRow(), c.selectedAfter);
        // A drop ends the hover whether or not a layer moved, so no marker stays behind.
        EXPECT_EQ (list->getDropRow(), -1);
        if (juce::String (c.description) == "layer_item_2")
        {
            // A goes from index 0 to 1 to 2, which makes two changes. A direct jump to 2 would
            // make one.
            EXPECT_EQ (indexWrites.count, 2) << "one step of the canvas per place";
        }
    }

    // A pointer beyond the rows counts as the nearest one.
    restorePanel();
    // Three rows end at y 30 + 3 * 40 = 150, so 395 lies in the empty part below them and counts
    // as row 2. A y of -50 lies above the list and counts as row 0.
    list->itemDragMove (drag ("layer_item_0", 395));
    EXPECT_EQ (list->getDropRow(), 2);
    list->itemDragMove (drag ("layer_item_0", -50));
    EXPECT_EQ (list->getDropRow(), 0);
}

TEST_F (TreskPanelLayerListTest, AHoveringDragShowsTheDropMarker)
{
    const juce::Colour blue (0xff0000ff);
    // Collects the y values where the left edge, the middle and the right edge are pure blue, so
    // that only something drawn across the width counts as the marker.
    const auto blueRows = [this, blue]
    {
        const auto image = snapshot (*list);
        juce::Array<int> rows;
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (0, y) == blue && image.getPixelAt (300, y) == blue && image.getPixelAt (599, y) == blue)
                rows.add (y);
        return rows;
    };

    list->itemDragEnter (drag ("layer_item_0", rowCentre (1)));
    list->itemDragMove (drag ("layer_item_0", rowCentre (1)));
    EXPECT_EQ (list->getDropRow(), 1);
    // Row 1 begins at y 30 + 40 = 70, and the three pixel line is centred on that edge.
    EXPECT_EQ (blueRows(), juce::Array<int> ({ 69, 70, 71 }));

    list->itemDragExit (drag ("layer_item_0", rowCentre (1)));
    EXPECT_EQ (list->getDropRow(), -1);
    EXPECT_TRUE (blueRows().isEmpty());
}

TEST_F (TreskPanelLayerListTest, TheHandleStartsADragPastFivePixels)
{
    auto& item = row (1);
    auto& handle = item.getDragHandle();
    const juce::Point<float> down (12.0f, 10.0f);

    handle.mouseDown (treskMouseEvent (handle, down));
    EXPECT_EQ (list->getListBox().getSelectedRow(), 1);

    // An offset of (3, 4) is exactly 5 pixels long, and the limit itself does not yet start a
    // drag.
    handle.mouseDrag (treskMouseEvent (handle, down + juce::Point<float> (3.0f, 4.0f)));   // 5 px
    EXPECT_FALSE (item.isDragging());
    // Six pixels from the press, but only five from the previous position, so this also shows that
    // the distance is measured from the press.
    handle.mouseDrag (treskMouseEvent (handle, down + juce::Point<float> (6.0f, 0.0f)));
    EXPECT_TRUE (item.isDragging());

    // A dragged row is tinted with the button colour; the release ends it.
    const auto tinted = snapshot (item).getPixelAt (200, 3);
    handle.mouseUp (treskMouseEvent (handle, down + juce::Point<float> (6.0f, 0.0f)));
    EXPECT_FALSE (item.isDragging());
    const auto plain = snapshot (item).getPixelAt (200, 3);
    const auto buttonOn = item.getLookAndFeel().findColour (juce::TextButton::buttonOnColourId);
    EXPECT_TRUE (near (tinted, plain.overlaidWith (buttonOn.withAlpha (0.3f)), 2)) << tinted.toString();

    // A press elsewhere on the row selects it but starts no drag.
    item.mouseDown (treskMouseEvent (item.getNameLabel(), { 5.0f, 5.0f }));
    EXPECT_EQ (list->getListBox().getSelectedRow(), 1);
    // Far from the earlier press, yet no drag may begin, because the latest press was not on the
    // handle.
    item.dragIconDragged (treskMouseEvent (item, { 200.0f, 30.0f }));
    EXPECT_FALSE (item.isDragging());
    row (0).mouseDown (treskMouseEvent (row (0).getIndexLabel(), { 5.0f, 5.0f }));
    EXPECT_EQ (list->getListBox().getSelectedRow(), 0);
}

TEST_F (TreskPanelLayerListTest, AddingAndRemovingLayers)
{
    // "Add layer": a new one on top.
    markSaved();
    // The new layer gets index 3 and so appears as row 0, pushing the others down by one row.
    list->menuItemSelected (addLayerItem, 1);
    EXPECT_EQ (list->getNumRows(), 4);
    EXPECT_EQ (row (0).getNameLabel().getText(), "New layer");
    EXPECT_EQ (row (0).getIndexLabel().getText(), "3");
    EXPECT_EQ (order(), juce::StringArray ({ "A", "B", "C", "New layer" }));
    EXPECT_TRUE (showsChange());

    // An empty layer goes without a question; the indices close up.
    markSaved();
    // The rows are now "New layer", C, B, A, so row 2 is the empty layer B.
    list->selectRow (2);
    list->menuItemSelected (removeLayerItem, 1);
    EXPECT_EQ (dialogs().count ("okCancel"), 0);
    EXPECT_EQ (order(), juce::StringArray ({ "A", "C", "New layer" }));
    // C moves down from index 2 to 1 to fill the gap. Its property, its row and its index label
    // must agree on that.
    EXPECT_EQ (layer ("C").getProperty (TreskIds::uiPanelCanvasLayerIndex), juce::var (1));
    EXPECT_EQ (row (1).getNameLabel().getText(), "C");
    EXPECT_EQ (row (1).getIndexLabel().getText(), "1");
    // The layer's saved tree must go as well, or it would still be part of the panel's state.
    EXPECT_FALSE (panel->getEditor (false)->getObjectTree().getChildWithProperty (TreskIds::uiPanelCanvasLayerUid, "b").isValid());
    EXPECT_TRUE (showsChange());
    EXPECT_FALSE (panel->getUndoManager()->canUndo());
}

TEST_F (TreskPanelLayerListTest, ALayerWithWidgetsAsksAndHandsThemOn)
{
    const auto expectedQuestion = "The layer \"C\" holds 2 components. They will be moved to the layer \"B\".";

    // Answer 0 cancels and must leave everything in place, while 1 removes the layer.
    const struct { int answer; bool removed; } cases[] = { { 0, false }, { 1, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        restorePanel();
        dialogs().records.clear();
        dialogs().answers.push_back (c.answer);
        // Hidden before the removal, to check that a change of parent does not show the widget
        // again.
        widget ("S2").setVisible (false);

        list->selectRow (0);
        list->menuItemSelected (removeLayerItem, 1);

        ASSERT_EQ (dialogs().count ("okCancel"), 1);
        const auto& question = dialogs().records.back();
        EXPECT_EQ (question.title, "Remove layer");
        EXPECT_EQ (question.message, expectedQuestion);
        EXPECT_EQ (question.buttons, juce::StringArray ({ "Remove", "Cancel" }));

        // The layer that should hold the widgets afterwards. Only the chosen branch is evaluated,
        // so C is not looked up once it has been removed.
        auto& on = c.removed ? layer ("B") : layer ("C");
        EXPECT_EQ (order().size(), c.removed ? 2 : 3);
        EXPECT_EQ (widget ("S1").getParentComponent(), &on);
        EXPECT_EQ (widget ("S2").getParentComponent(), &on);
        // The stored layer uid has to follow the parent component, since a restore places the
        // widget by it.
        EXPECT_EQ (widget ("S1").getProperty (TreskIds::componentLayerUid), on.getProperty (TreskIds::uiPanelCanvasLayerUid));
        EXPECT_EQ (widget ("S1").getBounds(), juce::Rectangle<int> (10, 10, 50, 20));
        EXPECT_EQ (widget ("S2").getBounds(), juce::Rectangle<int> (100, 50, 60, 30));
        EXPECT_FALSE (widget ("S2").isVisible()) << "a hidden widget stays hidden";
        EXPECT_EQ (showsChange(), c.removed);
        EXPECT_EQ (list->getNumRows(), c.removed ? 2 : 3);
    }

    // The bottom layer hands its widgets to the one above.
    restorePanel();
    // A is the bottom layer and has nothing below it to take its widgets, so the one above, B, has
    // to.
    auto* low = canvas().addNewComponent (TreskIds::uiSlider, { 5, 5 }, &layer ("A"));
    ASSERT_NE (low, nullptr);
    dialogs().records.clear();
    dialogs().answers.push_back (1);
    list->selectRow (2);
    list->menuItemSelected (removeLayerItem, 1);
    EXPECT_EQ (dialogs().records.back().message, "The layer \"A\" holds 1 components. They will be moved to the layer \"B\".");
    EXPECT_EQ (low->getParentComponent(), &layer ("B"));
    EXPECT_EQ (order(), juce::StringArray ({ "B", "C" }));
}

TEST_F (TreskPanelLayerListTest, AGroupTakesItsMembersAlong)
{
    auto* group = dynamic_cast<TreskGroup*> (canvas().addNewComponent (TreskIds::uiGroup, { 150, 100 }, &layer ("C")));
    ASSERT_NE (group, nullptr);
    auto* member = canvas().addNewComponent (TreskIds::uiSlider, { 160, 110 }, &layer ("C"));
    ASSERT_NE (member, nullptr);
    // Owning the slider moves it out of the layer and into the group's content component, so its
    // parent is no longer a layer.
    group->setOwned (member, 0, true);
    ASSERT_EQ (member->getParentComponent(), &group->getContent());
    const auto memberBounds = member->getBounds();

    dialogs().answers.push_back (1);
    list->selectRow (0);
    list->menuItemSelected (removeLayerItem, 1);

    // S1, S2, the group and its member make four: a widget inside a group is counted too.
    EXPECT_EQ (dialogs().records.back().message, "The layer \"C\" holds 4 components. They will be moved to the layer \"B\".");
    EXPECT_EQ (group->getParentComponent(), &layer ("B"));
    EXPECT_EQ (member->getParentComponent(), &group->getContent());
    EXPECT_EQ (member->getBounds(), memberBounds);
    // The member's parent stays the group's content, but its stored uid must still change, as
    // layer "c" no longer exists.
    EXPECT_EQ (member->getProperty (TreskIds::componentLayerUid), "b") << "released, it goes to B";
    EXPECT_EQ (canvas().getLayer ("c"), nullptr);
}

TEST_F (TreskPanelLayerListTest, RemovingALayerWhileOneIsIsolatedEndsTheIsolationFirst)
{
    // Hidden before the isolation, so A shown, B hidden, C shown is remembered.
    layer ("B").setProperty (TreskIds::uiPanelCanvasLayerVisibility, false);
    click (row (0).getEditButton());   // C alone
    ASSERT_TRUE (list->isIsolating());

    list->selectRow (1);
    list->menuItemSelected (removeLayerItem, 1);   // B, empty
    ASSERT_EQ (order(), juce::StringArray ({ "A", "C" }));

    // What was remembered for the hidden B does not land on C.
    EXPECT_FALSE (list->isIsolating());
    EXPECT_FALSE (isolated ("C"));
    EXPECT_TRUE (visible ("A"));
    EXPECT_TRUE (visible ("C"));
    // Nothing may still be remembered here, so a further "Restore view" changes nothing.
    list->menuItemSelected (restoreViewItem, 2);
    EXPECT_TRUE (visible ("A"));
    EXPECT_TRUE (visible ("C"));
}

TEST_F (TreskPanelLayerListTest, TheOnlyLayerStays)
{
    // Two removals with widgets follow, and each one asks, so two answers are queued.
    dialogs().answers.assign ({ 1, 1 });
    list->selectRow (0);
    list->menuItemSelected (removeLayerItem, 1);   // C, its widgets to B
    list->selectRow (0);
    list->menuItemSelected (removeLayerItem, 1);   // B, the widgets to A
    ASSERT_EQ (order(), juce::StringArray ({ "A" }));
    markSaved();
    dialogs().records.clear();

    // A holds the widgets now, yet no question may appear: with no other layer to take them, the
    // removal stops before asking.
    list->selectRow (0);
    list->menuItemSelected (removeLayerItem, 1);
    EXPECT_EQ (order(), juce::StringArray ({ "A" }));
    EXPECT_EQ (dialogs().count ("okCancel"), 0);
    EXPECT_FALSE (showsChange());

    // Nothing selected: nothing removed.
    list->menuItemSelected (addLayerItem, 1);
    list->getListBox().deselectAllRows();
    list->menuItemSelected (removeLayerItem, 1);
    EXPECT_EQ (order().size(), 2);
}

TEST_F (TreskPanelLayerListTest, TheMenusOfTheWindow)
{
    EXPECT_EQ (list->getMenuBarNames(), juce::StringArray ({ "File", "Edit", "View" }));

    // Turns a menu into texts: section headers get a leading "# ", and an id other than 0 is
    // appended. "Move up 4" is thus the entry with id 4, which the Menu enum must match.
    const auto items = [this] (int index)
    {
        juce::StringArray texts;
        const auto menu = list->getMenuForIndex (index, {});
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            texts.add ((item.isSectionHeader ? "# " : "") + item.text + (item.itemID != 0 ? " " + juce::String (item.itemID) : ""));
        }
        return texts;
    };

    EXPECT_EQ (items (0), juce::StringArray ({ "Close 1" }));
    EXPECT_EQ (items (1), juce::StringArray ({ "Add layer 2", "Remove layer 3", "# Reposition", "Move up 4", "Move down 5" }));
    EXPECT_EQ (items (2), juce::StringArray ({ "Restore view 6" }));
}

//==============================================================================
TEST_F (TreskPanelLayerListTest, TheToggleIsDrawnInTheListTextColour)
{
    const juce::Colour text (0xff5080c0);
    juce::LookAndFeel_V4 look;
    look.setColour (juce::ListBox::textColourId, text);

    // The factors are those of JUCE's Colour::darker (0.3), 1 / 1.3, and Colour::brighter (0.2), 1
    // / 1.2. The casts cut off fractions: the red 0x50 is 80, which gives 80 * 0.769 = 61 when
    // pressed and 255 - 175 * 0.833 = 109 when highlighted.
    const auto pressed = juce::Colour ((juce::uint8) (0x50 * 0.7692308), (juce::uint8) (0x80 * 0.7692308),
                                       (juce::uint8) (0xc0 * 0.7692308), (juce::uint8) 0xff);
    const auto lit = juce::Colour ((juce::uint8) (255 - (255 - 0x50) * 0.8333333), (juce::uint8) (255 - (255 - 0x80) * 0.8333333),
                                   (juce::uint8) (255 - (255 - 0xc0) * 0.8333333), (juce::uint8) 0xff);

    // The on state does not affect the colour, and being pressed wins over being highlighted, as
    // the last case shows.
    const struct { bool on, highlighted, down; juce::Colour expected; } cases[] = {
        { true, false, false, text }, { false, false, false, text },
        { true, false, true, pressed }, { true, true, false, lit }, { false, true, true, pressed } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.on) + juce::String ((int) c.highlighted) + juce::String ((int) c.down));
        ToggleIconComponent toggle (ToggleIconComponent::crossedEyeIcon, ToggleIconComponent::eyeIcon);
        toggle.setLookAndFeel (&look);
        toggle.setSize (24, 24);
        toggle.setToggleState (c.on, juce::dontSendNotification);

        juce::Image image (juce::Image::ARGB, 24, 24, true);
        {
            // The inner block ends the Graphics before the pixels are read, so that its drawing
            // has reached the image.
            juce::Graphics g (image);
            toggle.paintButton (g, c.highlighted, c.down);
        }

        int solid = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                if (image.getPixelAt (x, y).getAlpha() == 255)
                {
                    // Edge pixels are blended and partly transparent, so only opaque ones are
                    // compared with the expected colour. The count proves that the icon was drawn
                    // at all, since an empty image would pass the colour check unnoticed.
                    ++solid;
                    EXPECT_TRUE (near (image.getPixelAt (x, y), c.expected, 2)) << x << ", " << y;
                }

        EXPECT_GT (solid, 20);
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "no background";
        toggle.setLookAndFeel (nullptr);
    }

    // The two states show different drawings; kinds without one draw nothing.
    const auto drawn = [] (int kind)
    {
        juce::Image image (juce::Image::ARGB, 24, 24, true);
        juce::Graphics g (image);
        // For a kind without a drawing createIcon returns null, and the image stays transparent.
        if (auto icon = ToggleIconComponent::createIcon (kind))
            icon->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
        return image;
    };

    const auto eye = drawn (ToggleIconComponent::eyeIcon), crossed = drawn (ToggleIconComponent::crossedEyeIcon);
    int differing = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            differing += eye.getPixelAt (x, y) != crossed.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, 10);
    EXPECT_EQ (ToggleIconComponent::createIcon (0), nullptr);
    EXPECT_EQ (ToggleIconComponent::createIcon (9), nullptr);
    EXPECT_NE (ToggleIconComponent::createIcon (ToggleIconComponent::arrowsIcon), nullptr);
}

TEST_F (TreskPanelLayerListTest, AWidgetOnNoLayerGoesToTheFirstOneOnRestore)
{
    TreskLog log;
    // The capture has to exist before the restore, which writes the warning checked below.
    TreskLogCapture capture (log);
    juce::NamedValueSet props;
    props.set (TreskIds::uiPanelCanvasRectangle, "0 0 400 300");
    // The saved widget names a layer uid, "gone", that neither saved layer has.
    panel->getEditor (false)->restoreState (savedPanel (props, { savedLayer ("A", "a", 0), savedLayer ("B", "b", 1),
                                                        savedModulator ("Lost", "gone") }));

    EXPECT_EQ (widget ("Lost").getParentComponent(), &layer ("A"));
    // The stored uid is corrected along with the parent, so the next save names a layer that
    // exists.
    EXPECT_EQ (widget ("Lost").getProperty (TreskIds::componentLayerUid), "a");
    EXPECT_TRUE (logged (capture, TreskLog::Warn,
                         "TreskPanelCanvas::restoreState component on no layer moved to the first layer: Lost"));
    // The correction belongs to the restore and must not leave the panel looking edited.
    EXPECT_FALSE (panel->hasChangesToSave());
}
