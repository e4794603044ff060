/*
 * Checks the panel editor through its object tree: a test sets a property or restores a saved
 * panel, then reads back the tree, the bounds and the visibility of the child components. Most of
 * the state under test flows from a property to the layout, the look or the widgets, and the
 * layout writes sizes back into the tree. Some state is shared beyond one editor, namely the
 * manager's properties and instance mode, the registered widget types and JUCE's default look, so
 * tests that touch it set it before the editor is made or put it back afterwards. Notification
 * tests also need the message loop to run, since the fade advances there.
 */
#include "TreskPanelEditorFixture.h"

namespace
{
    // Gives the look's window background as hex text, the form in which the tree stores colours,
    // so that results compare as strings. An empty change function leaves the colour as it is.
    juce::String windowColourText (const juce::String& look, std::function<juce::Colour (juce::Colour)> change = {})
    {
        auto lf = lookAndFeelFromName (look);
        auto c = lf->findColour (juce::ResizableWindow::backgroundColourId);
        return (change ? change (c) : c).toString();
    }
}

// Compares a new editor's properties with the table by position, stored type and value. Adding,
// removing or moving a property in the editor means changing the same row here and both counts of
// 50.
TEST_F (TreskPanelEditorTest, NewEditorTreeHoldsTheTableInOrderWithItsDefaults)
{
    auto& e = editor();
    const auto& tree = e.getObjectTree();

    enum Kind { text, boolean, integer, real, colour };
    // A void value means that the row checks the type and the position alone; the title and the
    // second background colour are checked after the loop.
    struct Row { const juce::Identifier& id; Kind kind; juce::var value; };
    // Must outlive the calls of lookColour, which captures it by reference.
    auto light = lookAndFeelFromName ("V4 Light");
    auto lookColour = [&] (int id) { return juce::var (light->findColour (id).toString()); };

    const Row rows[] = {
        { TreskIds::name, text, {} },   // the panel's window title
        { TreskIds::uiPanelEditMode, boolean, true },
        { TreskIds::uiPanelLock, boolean, false },
        { TreskIds::uiPanelDisabledOnEdit, boolean, false },
        { TreskIds::uiPanelMenuBarVisible, boolean, true },
        { TreskIds::uiPanelMenuBarHideOnExport, boolean, false },
        { TreskIds::uiPanelProgramsMenuHideOnExport, boolean, false },
        { TreskIds::uiPanelMidiControllerMenuHideOnExport, boolean, false },
        { TreskIds::uiPanelMidiThruMenuHideOnExport, boolean, false },
        { TreskIds::uiPanelMidiChannelMenuHideOnExport, boolean, false },
        { TreskIds::uiPanelViewPortSize, integer, 800 },
        { TreskIds::uiPanelPropertiesSize, integer, 300 },
        { TreskIds::uiViewPortResizable, boolean, true },
        { TreskIds::uiViewPortShowScrollBars, boolean, true },
        { TreskIds::uiViewPortWidth, integer, 1000 },     // the layout writes the editor's size
        { TreskIds::uiViewPortHeight, integer, 600 },
        { TreskIds::uiViewPortEnableResizeLimits, boolean, false },
        { TreskIds::uiViewPortMinWidth, integer, 0 },
        { TreskIds::uiViewPortMinHeight, integer, 0 },
        { TreskIds::uiViewPortMaxWidth, integer, 0 },
        { TreskIds::uiViewPortMaxHeight, integer, 0 },
        { TreskIds::uiViewPortEnableFixedAspectRatio, boolean, false },
        { TreskIds::uiViewPortFixedAspectRatio, real, 1.5 },
        { TreskIds::uiPanelZoom, real, 1.0 },
        { TreskIds::uiPanelViewPortBackgroundColour, colour, windowColourText ("V4 Light", [] (juce::Colour c) { return c.withAlpha ((juce::uint8) 0xb2); }) },
        { TreskIds::uiPanelBackgroundColour, colour, windowColourText ("V4 Light") },
        { TreskIds::uiPanelBackgroundColour1, colour, windowColourText ("V4 Light") },
        { TreskIds::uiPanelBackgroundColour2, colour, {} },
        { TreskIds::uiPanelBackgroundGradientType, integer, 0 },
        { TreskIds::uiPanelImageResource, text, "-- None" },
        { TreskIds::uiPanelImageAlpha, integer, 255 },
        { TreskIds::uiPanelImageLayout, integer, 64 },
        { TreskIds::uiPanelSnapActive, boolean, true },
        { TreskIds::uiPanelSnapSize, integer, 8 },
        { TreskIds::uiPanelPropertiesOnRight, boolean, false },
        { TreskIds::luaPanelPaintBackground, text, "-- None" },
        { TreskIds::luaViewPortResized, text, "-- None" },
        { TreskIds::luaPanelResized, text, "-- None" },
        { TreskIds::luaPanelFileDragDropHandler, text, "-- None" },
        { TreskIds::luaPanelFileDragEnterHandler, text, "-- None" },
        { TreskIds::luaPanelFileDragExitHandler, text, "-- None" },
        { TreskIds::uiPanelInvisibleComponentAlpha, real, 0.5 },
        { TreskIds::uiPanelTooltipPlacement, integer, 2 },
        { TreskIds::uiPanelTooltipFont, text, "12.0" },
        { TreskIds::uiPanelTooltipColour, colour, lookColour (juce::Label::textColourId) },
        { TreskIds::uiPanelTooltipBackgroundColour, colour, lookColour (juce::BubbleComponent::backgroundColourId) },
        { TreskIds::uiPanelTooltipOutlineColour, colour, lookColour (juce::BubbleComponent::outlineColourId) },
        { TreskIds::uiPanelTooltipCornerRound, real, 1.0 },
        { TreskIds::uiPanelLegacyMode, boolean, false },
        { TreskIds::uiPanelLookAndFeel, text, "V4 Light" },
    };
    // The loop below uses one index for both the rows and the order found, so both lengths are
    // asserted first and a mismatch ends the test.
    ASSERT_EQ (std::size (rows), 50u);

    // The canvas writes its rectangle first; the table follows in order.
    juce::Array<juce::Identifier> order;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        if (tree.getPropertyName (i) != TreskIds::uiPanelCanvasRectangle)
            order.add (tree.getPropertyName (i));
    ASSERT_EQ (order.size(), 50);

    for (size_t i = 0; i < std::size (rows); ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (row.id.toString());
        EXPECT_EQ (order[(int) i].toString(), row.id.toString());

        // The type is checked apart from the value because var comparison converts: an int 1
        // equals a double 1.0, so EXPECT_EQ alone would miss a property stored with the wrong
        // type.
        const auto& v = tree.getProperty (row.id);
        switch (row.kind)
        {
            case boolean: EXPECT_TRUE (v.isBool()); break;
            case integer: EXPECT_TRUE (v.isInt()); break;
            case real:    EXPECT_TRUE (v.isDouble()); break;
            case text:
            case colour:  EXPECT_TRUE (v.isString()); break;
        }

        // Eight digits are alpha, red, green and blue. The hex text has no leading zeros, so an
        // alpha below 0x10 would make it shorter and fail here.
        if (row.kind == colour)
            EXPECT_EQ (v.toString().length(), 8);

        if (! row.value.isVoid())
            EXPECT_EQ (v, row.value);
    }

    // Each channel × 0.8333333, truncated; alpha kept.
    const auto window = juce::Colour ((juce::uint32) tree.getProperty (TreskIds::uiPanelBackgroundColour).toString().getHexValue32());
    const auto darker = juce::Colour ((juce::uint32) tree.getProperty (TreskIds::uiPanelBackgroundColour2).toString().getHexValue32());
    // The cast truncates, it does not round: a channel of 240 gives 199.999992 and so 199, not
    // 200.
    EXPECT_EQ (darker.getRed(), (int) (window.getRed() * 0.8333333));
    EXPECT_EQ (darker.getGreen(), (int) (window.getGreen() * 0.8333333));
    EXPECT_EQ (darker.getBlue(), (int) (window.getBlue() * 0.8333333));
    EXPECT_EQ (darker.getAlpha(), window.getAlpha());

    EXPECT_TRUE (tree.getProperty (TreskIds::name).toString().startsWith ("Synth"));
    EXPECT_EQ (e.getName(), panel->getPanelWindowTitle());
    EXPECT_EQ (e.getResizerBar().getName(), "spacerComponent");
    // ValueTree equality asks whether both handles refer to the same node, so this shows that the
    // panel's tree holds the editor's own tree and not a copy with equal content.
    EXPECT_TRUE (panel->getObjectTree().getChildWithName (TreskIds::uiPanelEditor) == tree);
}

// A new editor takes its look from two manager properties. Legacy mode wins: with "1" and "Dark"
// the scheme is ignored and the look is "V3". Otherwise the scheme picks a V4 look, with "V4
// Light" when it is absent or empty.
TEST_F (TreskPanelEditorTest, LookFollowsTheManagersLegacyModeAndScheme)
{
    // A void legacy or scheme stands for a property that is absent from the manager's tree. The
    // expected legacy value is the text "1" or the bool false, and the test tells these types
    // apart. "Midnight" gains the prefix "V4 ", while "V4 Dark" already has it and stays as it is.
    struct Case { juce::var legacy; juce::var scheme; juce::var expectedLegacy; juce::String expectedLook; };
    const Case cases[] = {
        { "V2", {}, "1", "V3" },
        { "1", "Dark", "1", "V3" },
        { "V1", {}, "1", "V3" },
        { {}, {}, false, "V4 Light" },
        { "0", "", false, "V4 Light" },
        { {}, "Midnight", false, "V4 Midnight" },
        { {}, "V4 Dark", false, "V4 Dark" },
    };

    auto& managerTree = manager->getManagerTree();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.legacy.toString() + " / " + c.scheme.toString());
        // Both properties go first, since a void entry sets nothing and would otherwise inherit
        // the value of the case before it.
        managerTree.removeProperty (TreskIds::treskLegacyMode, nullptr);
        managerTree.removeProperty (TreskIds::treskColourScheme, nullptr);
        if (! c.legacy.isVoid()) managerTree.setProperty (TreskIds::treskLegacyMode, c.legacy, nullptr);
        if (! c.scheme.isVoid()) managerTree.setProperty (TreskIds::treskColourScheme, c.scheme, nullptr);

        // The panel and its editor are made after the manager's properties are set, because the
        // defaults are worked out for a new editor.
        auto& p = makePanel ("Look");
        auto& e = editorOf (p);
        const auto& tree = e.getObjectTree();

        EXPECT_EQ (tree.getProperty (TreskIds::uiPanelLegacyMode), c.expectedLegacy);
        // Comparing the values is not enough, as var equality converts between text and other
        // types.
        EXPECT_TRUE (tree.getProperty (TreskIds::uiPanelLegacyMode).isString() == c.expectedLegacy.isString());
        EXPECT_EQ (tree.getProperty (TreskIds::uiPanelLookAndFeel).toString(), c.expectedLook);

        if (! (bool) c.expectedLegacy)
        {
            // The look's colours replace the defaults.
            EXPECT_EQ (tree.getProperty (TreskIds::uiPanelBackgroundColour).toString(), windowColourText (c.expectedLook));
            EXPECT_EQ (tree.getProperty (TreskIds::uiPanelViewPortBackgroundColour).toString(),
                       windowColourText (c.expectedLook, [] (juce::Colour w) { return w.withAlpha ((juce::uint8) 0xb2); }));
        }
    }
}

// Setting uiPanelLookAndFeel rewrites the stored colours and refreshes the properties sidebar
// once. "Default" does neither, and in legacy mode the colours stay as they were.
TEST_F (TreskPanelEditorTest, ChangingTheLookRecoloursUnlessLegacyAndDefaultChangesNothing)
{
    auto& e = editor();
    auto& tree = e.getObjectTree();
    // Taken as a starting point, because building the editor may already have refreshed the
    // sidebar.
    const int refreshes = e.getPanelProperties().getNumRefreshes();

    tree.setProperty (TreskIds::uiPanelLookAndFeel, "V4 Midnight", nullptr);
    EXPECT_EQ (tree.getProperty (TreskIds::uiPanelBackgroundColour1).toString(), windowColourText ("V4 Midnight"));
    EXPECT_EQ (e.getPanelProperties().getNumRefreshes(), refreshes + 1);
    // The editor's look also becomes JUCE's global default, and the canvas resolves to the same
    // object.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &e.getLookAndFeel());
    EXPECT_EQ (&canvasOf (e).getLookAndFeel(), &e.getLookAndFeel());

    tree.setProperty (TreskIds::uiPanelLookAndFeel, "Default", nullptr);
    EXPECT_EQ (e.getPanelProperties().getNumRefreshes(), refreshes + 1);

    // Legacy mode has to be on before the look changes. The look stands at "Default" here, so "V4
    // Light" is a real change that reaches the listeners, yet the Midnight colours remain.
    tree.setProperty (TreskIds::uiPanelLegacyMode, true, nullptr);
    tree.setProperty (TreskIds::uiPanelLookAndFeel, "V4 Light", nullptr);
    EXPECT_EQ (tree.getProperty (TreskIds::uiPanelBackgroundColour1).toString(), windowColourText ("V4 Midnight"));
}

//==============================================================================
TEST_F (TreskPanelEditorTest, RestoreWithoutLegacyModeIsLegacyV3)
{
    auto& e = editor();
    auto saved = savedPanel ({});
    // savedPanel writes this property itself, so it is taken out again to get a panel saved
    // without it. The child is a handle, so the removal shows in saved.
    saved.getChildWithName (TreskIds::uiPanelEditor).removeProperty (TreskIds::uiPanelLegacyMode, nullptr);

    e.restoreState (saved);
    EXPECT_EQ (e.getObjectTree().getProperty (TreskIds::uiPanelLegacyMode), juce::var (true));
    EXPECT_EQ (e.getObjectTree().getProperty (TreskIds::uiPanelLookAndFeel).toString(), "V3");
    EXPECT_TRUE (e.isVisible());
    // The restoring flag must be down again when restoreState returns; while it is up, the layout
    // leaves the saved column widths alone.
    EXPECT_FALSE (e.isRestoring());

    // With the property the saved look stays.
    auto& other = makePanel ("Other");
    // A second panel gives a fresh editor, free of the legacy state the first one now has.
    auto& e2 = editorOf (other);
    juce::NamedValueSet props;
    props.set (TreskIds::uiPanelLookAndFeel, "V4 Dark");
    e2.restoreState (savedPanel (props));
    EXPECT_EQ (e2.getObjectTree().getProperty (TreskIds::uiPanelLookAndFeel).toString(), "V4 Dark");
}

// The manager's instance mode outranks the saved edit mode: InstanceSingle and
// InstanceSingleRestriced open with it off, the other two keep it.
TEST_F (TreskPanelEditorTest, SinglePanelInstancesOpenOutsideEditMode)
{
    struct Case { int mode; bool editMode; };
    const Case cases[] = { { TreskManager::InstanceSingle, false }, { TreskManager::InstanceSingleRestriced, false },
                           { TreskManager::InstanceMulti, true }, { TreskManager::InstanceSingleEngine, true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        manager->setInstanceMode (c.mode);
        auto& p = makePanel ("Instance");
        auto& e = editorOf (p);

        juce::NamedValueSet props;
        // Saved as true in each case, so a false afterwards can come from the instance mode alone.
        props.set (TreskIds::uiPanelEditMode, true);
        e.restoreState (savedPanel (props));

        EXPECT_EQ ((bool) e.getObjectTree().getProperty (TreskIds::uiPanelEditMode), c.editMode);
        EXPECT_EQ (p.getEditMode(), c.editMode);
        EXPECT_EQ (e.getPanelProperties().isVisible(), c.editMode);
        // The panel keeps a property with the same identifier as the editor's, and that one has to
        // be off too.
        if (! c.editMode)
            EXPECT_FALSE ((bool) p.getProperty (TreskIds::uiPanelEditMode));
    }

    // The loop leaves the manager in InstanceSingleEngine; this sets it to InstanceMulti for
    // whatever uses the manager next.
    manager->setInstanceMode (TreskManager::InstanceMulti);
}

// Building widgets can resize the editor halfway through a restore. If the layout wrote its column
// widths at that moment, the saved ones would be lost before they were used.
TEST_F (TreskPanelEditorTest, ResizingDuringARestoreKeepsTheSavedColumnWidths)
{
    auto& e = editor (1000, 600);

    // A widget that resizes the editor while the canvas builds it.
    TreskComponentFactory::registerType (TreskIds::uiLabel, [&e] (TreskModulator& m)
    {
        // Runs inside restoreState, when the canvas asks the factory for the widget of the saved
        // modulator.
        e.setSize (437, 300);
        return std::make_unique<TreskTestWidget> (m, TreskIds::uiLabel, false);
    });

    juce::NamedValueSet props;
    props.set (TreskIds::uiPanelViewPortSize, 900);
    props.set (TreskIds::uiPanelPropertiesSize, 350);
    e.restoreState (savedPanel (props, { savedModulator ("Resizer", {}, TreskIds::uiLabel) }));

    // Shows that the factory really ran and resized the editor; without that the two checks below
    // would prove nothing.
    EXPECT_EQ (e.getWidth(), 437);
    EXPECT_EQ ((int) e.getObjectTree().getProperty (TreskIds::uiPanelViewPortSize), 900);
    EXPECT_EQ ((int) e.getObjectTree().getProperty (TreskIds::uiPanelPropertiesSize), 350);

    // Afterwards the layout writes the columns again.
    e.setSize (1000, 600);
    // The size differs from 437 by 300, so the layout runs, this time outside a restore. The saved
    // columns and the bar would need 900 + 8 + 350 = 1258 pixels, which 1000 cannot hold.
    EXPECT_NE ((int) e.getObjectTree().getProperty (TreskIds::uiPanelViewPortSize), 900);
}

//==============================================================================
TEST_F (TreskPanelEditorTest, EditModeSwitchesTheColumns)
{
    auto& e = editor (1000, 600);
    juce::NamedValueSet props;
    // The widths fill the editor exactly: 600 for the viewport, 8 for the resizer bar and 392 for
    // the sidebar make 1000.
    props.set (TreskIds::uiPanelViewPortSize, 600);
    props.set (TreskIds::uiPanelPropertiesSize, 392);
    e.restoreState (savedPanel (props, { savedModulator ("Cutoff") }));

    auto& view = e.getViewport();
    auto& side = e.getPanelProperties();
    auto& bar = e.getResizerBar();

    EXPECT_EQ (view.getBounds(), juce::Rectangle<int> (0, 0, 600, 600));
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (600, 0, 8, 600));
    EXPECT_EQ (side.getBounds(), juce::Rectangle<int> (608, 0, 392, 600));
    EXPECT_TRUE (canvasOf (e).getResizeFrame().isVisible());

    // Looked up by name because restoreState built the modulator and its widget from the saved
    // tree.
    auto* widget = panel->getModulatorByName ("Cutoff")->getComponent();
    e.getSelection().addToSelection (widget);

    // Leaving edit mode drops the selection, hides the bar, the sidebar and the resize frame,
    // gives the viewport the full width and passes the mode on to the panel.
    e.setProperty (TreskIds::uiPanelEditMode, false);
    EXPECT_EQ (e.getSelection().getNumSelected(), 0);
    EXPECT_FALSE (bar.isVisible());
    EXPECT_FALSE (side.isVisible());
    EXPECT_FALSE (canvasOf (e).getResizeFrame().isVisible());
    EXPECT_EQ (view.getBounds(), juce::Rectangle<int> (0, 0, 1000, 600));
    EXPECT_FALSE (panel->getEditMode());

    // The split of 600 and 392 comes back, so the full width of 1000 used in between did not
    // replace the stored column widths.
    e.setProperty (TreskIds::uiPanelEditMode, true);
    EXPECT_TRUE (bar.isVisible());
    EXPECT_TRUE (side.isVisible());
    EXPECT_EQ (view.getBounds(), juce::Rectangle<int> (0, 0, 600, 600));
    EXPECT_EQ (side.getBounds(), juce::Rectangle<int> (608, 0, 392, 600));
    EXPECT_TRUE (panel->getEditMode());

    // The notification bar keeps to the bottom edge.
    EXPECT_EQ (e.getNotifier().getBounds(), juce::Rectangle<int> (0, 572, 968, 20));
}

// Despite its name, uiPanelPropertiesOnRight set to true puts the sidebar at the left edge, and
// false puts it on the right. The tabs turn to the outer side in both cases.
TEST_F (TreskPanelEditorTest, SidebarOnTheLeftTurnsItsTabs)
{
    auto& e = editor (1000, 600);
    e.restoreState (savedPanel ({}));
    auto& side = e.getPanelProperties();

    e.setProperty (TreskIds::uiPanelPropertiesOnRight, true);
    EXPECT_EQ (side.getX(), 0);
    // Strictly less, not equal: the columns do not touch, as the resizer bar lies between them.
    EXPECT_LT (side.getRight(), e.getViewport().getX());
    EXPECT_EQ (e.getViewport().getRight(), 1000);
    EXPECT_EQ (side.getTabs().getOrientation(), juce::TabbedButtonBar::TabsAtLeft);

    e.setProperty (TreskIds::uiPanelPropertiesOnRight, false);
    EXPECT_EQ (e.getViewport().getX(), 0);
    EXPECT_GT (side.getX(), e.getViewport().getRight());
    EXPECT_EQ (side.getTabs().getOrientation(), juce::TabbedButtonBar::TabsAtRight);
}

// Setting the rectangle resizes the canvas and also rewrites the fixed aspect ratio as width over
// height: 640 by 480 gives 1.333, 300 by 100 gives 3.
TEST_F (TreskPanelEditorTest, CanvasRectangleSetsTheCanvasAndTheAspectRatio)
{
    auto& e = editor();
    struct Case { const char* text; juce::Rectangle<int> bounds; };
    // The canvas keeps its origin: a position in the text is not taken.
    const Case cases[] = { { "0 0 640 480", { 0, 0, 640, 480 } }, { "5 6 300 100", { 0, 0, 300, 100 } } };

    for (auto& c : cases)
    {
        e.setProperty (TreskIds::uiPanelCanvasRectangle, c.text);
        EXPECT_EQ (canvasOf (e).getBounds(), c.bounds) << c.text;
        EXPECT_DOUBLE_EQ ((double) e.getProperty (TreskIds::uiViewPortFixedAspectRatio),
                          (double) c.bounds.getWidth() / (double) c.bounds.getHeight());
    }

    // An empty canvas (a file without the rectangle) has no ratio: the last
    // one stays, never a division by zero.
    for (auto* empty : { "", "0 0 0 0", "0 0 300 0", "0 0 0 200" })
    {
        e.setProperty (TreskIds::uiPanelCanvasRectangle, empty);
        // The 3.0 is left over from the last case above, 300 by 100, so the order of the cases
        // matters. A height of 0 would divide by zero, and "0 0 0 200" would give a ratio of 0;
        // neither is stored.
        EXPECT_DOUBLE_EQ ((double) e.getProperty (TreskIds::uiViewPortFixedAspectRatio), 3.0) << empty;
    }
}

// The transform moves the top left corner of the box around all selected widgets to the given
// point. With nothing selected there is no box and the result is the identity.
TEST_F (TreskPanelEditorTest, SelectionMoveTransformTakesTheBoxToThePoint)
{
    auto& e = editor();
    EXPECT_TRUE (e.getSelectionMoveTransform (5, 5).isIdentity());

    auto& a = add();
    auto& b = add();
    // Neither widget holds the corner alone: x 30 comes from a and y 20 from b.
    widgetOf (a).setBounds (30, 40, 10, 10);
    widgetOf (b).setBounds (60, 20, 10, 10);
    e.getSelection().addToSelection (&widgetOf (a));
    e.getSelection().addToSelection (&widgetOf (b));

    // From the corner (30, 20) to (100, 50) is a move by 70 and 30. Going by a alone would give 70
    // and 10, by b alone 40 and 30.
    const auto t = e.getSelectionMoveTransform (100, 50);
    EXPECT_EQ (t, juce::AffineTransform::translation (70.0f, 30.0f));
}

//==============================================================================
TEST_F (TreskPanelEditorTest, NotificationColoursByKind)
{
    auto& e = editor (400, 300);
    // Long enough that no message fades out while the loop is still checking it.
    panel->setProperty (TreskIds::panelMessageTime, 60000);

    // Kinds 0 to 3 have their own colours; 7 lies outside that run and gets light grey.
    struct Case { int kind; juce::uint32 colour; };
    for (auto c : { Case { 0, 0xff2a952a }, Case { 1, 0xffff2a2a }, Case { 2, 0xff808080 }, Case { 3, 0xffaaaa00 },
                    Case { 7, 0xffd3d3d3 } })
    {
        // Each call comes while the message before it is still showing, so a new one must replace
        // the text and the colour at once.
        e.notify ("kind " + juce::String (c.kind), c.kind);
        EXPECT_EQ (e.getNotifier().getBackgroundColour().getARGB(), c.colour) << c.kind;
        EXPECT_EQ (e.getNotifier().getLabel().getText(), "kind " + juce::String (c.kind));
        // As in the taller editor, 8 pixels stay free below the bar: 272 + 20 = 292 of 300.
        EXPECT_EQ (e.getNotifier().getBounds(), juce::Rectangle<int> (0, 272, 400, 20));
        EXPECT_TRUE (e.getNotifier().isVisible());
    }
}

// Follows a message from full opacity through the fade until the bar is hidden. A message time of
// 0 drops the message: the bar is not shown and no animation starts.
TEST_F (TreskPanelEditorTest, NotificationFadesAndHides)
{
    auto& e = editor (400, 300);
    auto& bar = e.getNotifier();

    panel->setProperty (TreskIds::panelMessageTime, 0);
    e.notify ("dropped", 0);
    EXPECT_FALSE (bar.isVisible());
    EXPECT_FALSE (e.getAnimator().isAnimating());

    panel->setProperty (TreskIds::panelMessageTime, 2000);
    e.notify ("fading", 0);
    EXPECT_TRUE (bar.isVisible());
    // The bar starts fully opaque, and its animation is already under way when notify returns.
    EXPECT_EQ (bar.getAlpha(), 1.0f);
    EXPECT_TRUE (e.getAnimator().isAnimating (&bar));

    bool sawPartialFade = false;
    // The animator works on a timer, so the message loop has to run for the fade to advance. The
    // condition samples the alpha on each check and ends the wait once the bar is hidden; 20000 is
    // the limit if that does not happen.
    EXPECT_TRUE (pumpUntil ([&]
    {
        if (bar.getAlpha() > 0.0f && bar.getAlpha() < 1.0f)
            sawPartialFade = true;
        return ! bar.isVisible();
    }, 20000));
    // Tells a real fade from a bar that vanishes in one step.
    EXPECT_TRUE (sawPartialFade);
    EXPECT_FALSE (e.getAnimator().isAnimating());
}

// A press on the bar stops the animation and makes the bar transparent at once, long before the
// message time of 60000 is over.
TEST_F (TreskPanelEditorTest, ClickOnTheBarEndsTheFade)
{
    auto& e = editor (400, 300);
    auto& bar = e.getNotifier();
    panel->setProperty (TreskIds::panelMessageTime, 60000);
    e.notify ("long", 2);
    ASSERT_TRUE (e.getAnimator().isAnimating (&bar));

    bar.mouseDown (mouseEvent (bar, { 5.0f, 5.0f }, { 5.0f, 5.0f }));
    EXPECT_FALSE (e.getAnimator().isAnimating());
    EXPECT_EQ (bar.getAlpha(), 0.0f);
    // The alpha is 0 straight after the press, but the hiding is given time on the message loop,
    // hence the wait.
    EXPECT_TRUE (pumpUntil ([&] { return ! bar.isVisible(); }));
}

//==============================================================================
TEST_F (TreskPanelEditorTest, ViewportResizedHookGetsThePanel)
{
    auto& calls = recordScriptCalls();
    auto* hook = scriptMethod ("onViewPort");
    auto& e = editor();

    e.setProperty (TreskIds::luaViewPortResized, "onViewPort");
    // Dropped after the hook is set, so that whatever is recorded from here on comes from the
    // resize.
    calls.clear();
    e.setSize (800, 500);
    ASSERT_FALSE (calls.empty());
    EXPECT_EQ (calls.back().first, hook);
    // The hook's one argument is the panel's address as a 64-bit integer. The last call is read
    // because one resize may cause several.
    EXPECT_EQ (calls.back().second, juce::Array<juce::var> ({ juce::var ((juce::int64) (juce::pointer_sized_int) panel) }));

    // The empty text keeps the hook; "-- None" removes it.
    e.setProperty (TreskIds::luaViewPortResized, "");
    calls.clear();
    // Each step uses a new width, 800, 700 and then 600, because JUCE does not report a resize
    // when the size stays the same.
    e.setSize (700, 500);
    EXPECT_FALSE (calls.empty());

    e.setProperty (TreskIds::luaViewPortResized, "-- None");
    calls.clear();
    e.setSize (600, 500);
    EXPECT_TRUE (calls.empty());
}

// uiPanelDisableCombosOnEdit disables combos while the editor is in edit mode and leaves other
// widgets alone. A test widget under the combo type comes first, then the factory's own combo.
TEST_F (TreskPanelEditorTest, CombosAreDisabledInEditModeWhenAsked)
{
    TreskComponentFactory::registerType (TreskIds::uiCombo, [] (TreskModulator& m)
    {
        // Only the type name makes this a combo for the editor, so the check covers the choice by
        // type and not the widget's class.
        return std::make_unique<TreskTestWidget> (m, TreskIds::uiCombo, false);
    });

    auto& e = editor();
    auto& combo = widgetOf (add (TreskIds::uiCombo));
    auto& slider = widgetOf (add (TreskIds::uiSlider));

    // Edit mode is already on, so the property must act at once on widgets that exist.
    e.setProperty (TreskIds::uiPanelDisableCombosOnEdit, true);
    EXPECT_FALSE (combo.isEnabled());
    EXPECT_TRUE (slider.isEnabled());

    // The property stays on from here to the next change of it; switching the edit mode alone
    // enables and disables the combo.
    e.setProperty (TreskIds::uiPanelEditMode, false);
    EXPECT_TRUE (combo.isEnabled());
    e.setProperty (TreskIds::uiPanelEditMode, true);
    EXPECT_FALSE (combo.isEnabled());

    e.setProperty (TreskIds::uiPanelDisableCombosOnEdit, false);
    EXPECT_TRUE (combo.isEnabled());

    // The real combo widget, as its type name says.
    TreskComponentFactory::unregisterType (TreskIds::uiCombo);
    auto& real = *add (TreskIds::uiCombo).getComponent();
    // Asserted first, since the checks below would say nothing about the real combo if the factory
    // had made something else.
    ASSERT_EQ (TreskComponentFactory::getComponentTypeName (&real), TreskIds::uiCombo);
    e.setProperty (TreskIds::uiPanelDisableCombosOnEdit, true);
    // Edit mode goes off and on again so that the new combo passes through the switch; the slider
    // shows that other types are still left alone.
    e.setProperty (TreskIds::uiPanelEditMode, false);
    e.setProperty (TreskIds::uiPanelEditMode, true);
    EXPECT_FALSE (real.isEnabled());
    EXPECT_TRUE (slider.isEnabled());
    e.setProperty (TreskIds::uiPanelEditMode, false);
    EXPECT_TRUE (real.isEnabled());
}

//==============================================================================
// The editor makes its panel's look the default of every box and chooser;
// once it is gone, the look before it is the default again, not the
// framework's own dark one.
TEST_F (TreskPanelEditorTest, AnEditorThatGoesGivesBackTheDefaultLookItFound)
{
    juce::LookAndFeel_V4 programLook (juce::LookAndFeel_V4::getLightColourScheme());
    // Has to come before the editor is made, because the editor gives back the default that it
    // found.
    juce::LookAndFeel::setDefaultLookAndFeel (&programLook);

    auto& e = editor();
    // A second change of look on the same editor: what comes back later must still be programLook
    // and not the editor's earlier look.
    e.getObjectTree().setProperty (TreskIds::uiPanelLookAndFeel, "V4 Midnight", nullptr);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &e.getLookAndFeel());

    // Destroys the editors the fixture holds, so e must not be used after this line.
    editors.clear();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &programLook);

    // programLook is a local variable, so the global default must let go of it before the test
    // returns. Null selects JUCE's built-in look.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
