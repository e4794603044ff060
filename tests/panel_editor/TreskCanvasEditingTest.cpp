/*
 * Drives a panel canvas through its editing paths, from layers, selection and dragging to key
 * presses, file drops and Lua calls, and checks the widgets, properties, undo history and rendered
 * pixels afterwards. The canvas comes from editCanvas(), and widgetAt() puts a slider of 50 by 20
 * on its current layer unless another layer is given. Mouse input needs no window: events are
 * built by hand and passed straight to the canvas, and the two deliveries of one press share a
 * clock value. Selection and canvas announce changes by asynchronous message, so a test has to
 * dispatch or pump before it looks at the effect. markSaved() sets the baseline for the change
 * counter and the asterisk in the title, so it belongs after the set-up and before the action
 * under test.
 */
#include "TreskCanvasEditingFixture.h"
#include "TreskScriptedDialogs.h"

#include "foundation/TreskClipboard.h"

#include "manager/TreskVstIndexMap.h"
#include "panel/TreskPanelResourceManager.h"
#include "panel/TreskPanelUndoManager.h"
#include "panel_editor/TreskComponentResizableBorder.h"

#include <luabind/luabind.hpp>

namespace
{
    /** Counts the change messages of a broadcaster. */
    struct BroadcastCounter : juce::ChangeListener
    {
        // A ChangeBroadcaster merges changes sent in quick succession into one callback, so the
        // tests only compare the count with zero and do not expect one call per change.
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    };

    // Must match the drag description the canvas accepts: isInterestedInDragSource() says yes to
    // this text and no to a different one.
    const juce::String selectionDrag ("__tresk_component_selection");
}

//==============================================================================
TEST_F (TreskCanvasEditingTest, MovingALayerSwapsItWithItsNeighbour)
{
    // moved is the place a layer was created in, and towardsBottom goes straight to moveLayer():
    // true swaps with the neighbour below, false with the one above. For "B up" the layers A, B, C
    // are 0, 1, 2; B trades places with C, which gives 0, 2, 1. At either end there is no
    // neighbour to swap with, so the order stays.
    struct Case { const char* name; int layers; int moved; bool towardsBottom; std::vector<int> order; };

    // order: the original positions of the layers, bottom first, after the move.
    const Case cases[] = {
        { "B up",          3, 1, false, { 0, 2, 1 } },
        { "B down",        3, 1, true,  { 1, 0, 2 } },
        { "A down",        3, 0, true,  { 0, 1, 2 } },
        { "C up",          3, 2, false, { 0, 1, 2 } },
        { "single up",     1, 0, false, { 0 } },
        { "single down",   1, 0, true,  { 0 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case needs a canvas of its own; the layers added by the previous case would
        // otherwise upset the count and the order.
        editors.clear();
        auto& canvas = editCanvas();
        // A canvas restored without saved layers already has one, so the loop below starts at 1
        // and adds one layer fewer than the case asks for.
        std::vector<TreskPanelCanvasLayer*> original { canvas.getLayerFromArray (0) };
        for (int i = 1; i < c.layers; ++i)
            original.push_back (canvas.addLayer());

        canvas.moveLayer (original[(size_t) c.moved], c.towardsBottom);

        ASSERT_EQ (canvas.getNumLayers(), c.layers);
        for (int i = 0; i < c.layers; ++i)
        {
            // order[i] tells which original layer must now be at position i. For "B down" order[0]
            // is 1, so B has to be at the bottom.
            auto* layer = original[(size_t) c.order[(size_t) i]];
            EXPECT_EQ (canvas.getLayerFromArray (i), layer) << i;
            // The index kept in the layer's property has to follow the swap, not just the array.
            EXPECT_EQ ((int) layer->getProperty (TreskIds::uiPanelCanvasLayerIndex), i);
            // Child order decides what is drawn on top, so it must agree with the array. At i = 0
            // the layer is compared with itself, which is never greater, hence the expected value
            // i > 0.
            EXPECT_EQ (canvas.getIndexOfChildComponent (layer) > canvas.getIndexOfChildComponent (canvas.getLayerFromArray (0)),
                       i > 0);
        }
    }

    // A layer of another canvas is not moved.
    editors.clear();
    auto& canvas = editCanvas();
    auto& other = canvasOf (editorOf (makePanel ("Other")));
    auto* top = other.addLayer();
    // The layer passed in belongs to the other canvas. Had it been moved up, it would have taken
    // index 1, where top must still be.
    canvas.moveLayer (other.getLayerFromArray (0), false);
    EXPECT_EQ (other.getLayerFromArray (1), top);
}

// Reads the stacking from a pixel: the snapshot shows the colour of the topmost visible layer, so
// a swap that changed only the array and the index properties would be caught here.
TEST_F (TreskCanvasEditingTest, TheLayerMovedUpIsDrawnAboveTheOther)
{
    auto& canvas = editCanvas (false);
    auto* a = canvas.getLayerFromArray (0);
    auto* b = canvas.addLayer();
    auto* c = canvas.addLayer();
    // Both colours have full alpha, so the layer on top hides the other completely and the pixel
    // is exactly one of the two values.
    b->setProperty (TreskIds::uiPanelCanvasLayerColour, "0xffff0000");
    c->setProperty (TreskIds::uiPanelCanvasLayerColour, "0xff0000ff");

    EXPECT_EQ (snapshot (canvas).getPixelAt (20, 20).getARGB(), 0xff0000ffu);

    // b goes from index 1 to 2 and c drops from 2 to 1; a, which is not a neighbour in this swap,
    // keeps 0.
    canvas.moveLayer (b, false);
    EXPECT_EQ ((int) a->getProperty (TreskIds::uiPanelCanvasLayerIndex), 0);
    EXPECT_EQ ((int) c->getProperty (TreskIds::uiPanelCanvasLayerIndex), 1);
    EXPECT_EQ ((int) b->getProperty (TreskIds::uiPanelCanvasLayerIndex), 2);
    EXPECT_EQ (snapshot (canvas).getPixelAt (20, 20).getARGB(), 0xffff0000u);

    // Hiding it shows the one below again.
    b->setVisible (false);
    EXPECT_EQ (snapshot (canvas).getPixelAt (20, 20).getARGB(), 0xff0000ffu);
    // The current layer follows visibility: with b hidden, c is the topmost layer still shown.
    EXPECT_EQ (canvas.getCurrentLayer(), c);
}

TEST_F (TreskCanvasEditingTest, ANewLayerAndLookupsOutsideTheArray)
{
    auto& canvas = editCanvas();
    auto* layer = canvas.addLayer();

    EXPECT_EQ (layer->getProperty (TreskIds::uiPanelCanvasLayerName).toString(), "New layer");
    const auto uid = layer->getProperty (TreskIds::uiPanelCanvasLayerUid).toString();
    EXPECT_EQ (uid.length(), 32);
    EXPECT_TRUE (uid.containsOnly ("0123456789abcdef")) << uid;
    EXPECT_NE (uid, canvas.getLayerFromArray (0)->getProperty (TreskIds::uiPanelCanvasLayerUid).toString());
    // Six digits carry no alpha. Read as an ARGB value this is 0, so the alpha is 00 and the layer
    // paints nothing visible, although its colour looks like black.
    EXPECT_EQ (layer->getProperty (TreskIds::uiPanelCanvasLayerColour).toString(), "0x000000");
    EXPECT_EQ (layer->getProperty (TreskIds::uiPanelCanvasLayerVisibility), juce::var (true));
    EXPECT_EQ ((int) layer->getProperty (TreskIds::uiPanelCanvasLayerIndex), 1);   // its array position

    // Fully transparent: the canvas's own colour shows through.
    canvas.getEditor().setProperty (TreskIds::uiPanelBackgroundColour, "ff00ff00");
    EXPECT_EQ (snapshot (canvas).getPixelAt (10, 10).getARGB(), 0xff00ff00u);

    // There are two layers here, so the valid indices are 0 and 1, and the loop tries -1, 2 and 7.
    // A lookup outside the range gives null or an empty name, which means a caller with an
    // unchecked index has to test the pointer.
    for (int index : { -1, canvas.getNumLayers(), canvas.getNumLayers() + 5 })
    {
        EXPECT_EQ (canvas.getLayerFromArray (index), nullptr) << index;
        EXPECT_EQ (canvas.getLayerName (index), "") << index;
    }

    EXPECT_EQ (canvas.getLayer (uid), layer);
    EXPECT_EQ (canvas.getLayer ("nope"), nullptr);
    EXPECT_EQ (canvas.getLayerByName ("nope"), nullptr);
}

TEST_F (TreskCanvasEditingTest, HidingLayersMovesTheCurrentLayerDown)
{
    auto& canvas = editCanvas();
    auto* a = canvas.getLayerFromArray (0);
    auto* b = canvas.addLayer();
    auto* c = canvas.addLayer();

    // Hiding the current layer hands the role to the next visible one below, here from c to b.
    c->setVisible (false);
    EXPECT_EQ (canvas.getCurrentLayer(), b);
    EXPECT_FALSE (c->isVisible());

    // New widgets land on the current layer.
    EXPECT_EQ (widgetAt (canvas, 0, 0).getParentComponent(), b);

    // Hiding b makes a current. Hiding a as well leaves no visible layer, and the bottom one stays
    // current, so getCurrentLayer() still has a layer to return.
    b->setVisible (false);
    a->setVisible (false);
    EXPECT_EQ (canvas.getCurrentLayer(), a);

    // Showing a layer above the current one takes the role back: b is now the topmost visible
    // layer, since c is still hidden.
    b->setVisible (true);
    EXPECT_EQ (canvas.getCurrentLayer(), b);
}

// The table fixes an order of precedence. With force the uid in the widget is ignored and the hint
// is taken, or the current layer if there is no hint. Without force a known uid beats the hint,
// and an empty uid counts as none, so the hint and then the current layer are used. A uid that
// matches no layer leaves the widget without a parent unless force is set.
TEST_F (TreskCanvasEditingTest, AssignToLayerFollowsTheUidTheHintAndTheForce)
{
    struct Case { const char* name; const char* uid; bool hint; bool force; int expected; };

    // Layers: 0 "low" (the saved uid), 1 the hint, 2 the current layer;
    // expected: the layer the widget lies on, -1 for none. Writing a known
    // uid already puts the widget on its layer.
    const Case cases[] = {
        { "no uid, no hint",            "",        false, false, 2 },
        { "no uid, no hint, force",     "",        false, true,  2 },
        { "no uid, hint",               "",        true,  false, 1 },
        { "no uid, hint, force",        "",        true,  true,  1 },
        { "uid, no hint",               "low",     false, false, 0 },
        { "uid, no hint, force",        "low",     false, true,  2 },
        { "uid, hint",                  "low",     true,  false, 0 },
        { "uid, hint, force",           "low",     true,  true,  1 },
        { "missing uid, no hint",       "missing", false, false, -1 },
        { "missing uid, no hint, force","missing", false, true,  2 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        editors.clear();
        // The uids are chosen here so that the table can refer to them. "Top" has the highest
        // index and is visible, which makes it the current layer that expected value 2 stands for.
        auto& canvas = editCanvas (true, false, { savedLayer ("Low", "low", 0), savedLayer ("Hint", "hint", 1),
                                                  savedLayer ("Top", "top", 2) });
        ASSERT_EQ (canvas.getNumLayers(), 3);

        // The widget comes from add() and not from widgetAt(), which would already put it on the
        // current layer and hide what assignToLayer() decides.
        auto& m = add();
        auto* widget = m.getComponent();
        if (juce::String (c.uid).isNotEmpty())
            widget->setProperty (TreskIds::componentLayerUid, c.uid);

        canvas.assignToLayer (widget, c.hint ? canvas.getLayerFromArray (1) : nullptr, c.force);

        auto* expected = c.expected < 0 ? nullptr : canvas.getLayerFromArray (c.expected);
        EXPECT_EQ (widget->getParentComponent(), expected);
        // Landing on a layer also writes that layer's uid into the widget. With "low", a hint and
        // force, the widget ends on layer 1 and its uid changes to "hint". A widget that finds no
        // layer keeps the uid it came with, here "missing".
        if (expected != nullptr)
            EXPECT_EQ (widget->getProperty (TreskIds::componentLayerUid), expected->getProperty (TreskIds::uiPanelCanvasLayerUid));
        else
            EXPECT_EQ (widget->getProperty (TreskIds::componentLayerUid).toString(), c.uid);

        canvas.assignToLayer (nullptr, nullptr, true);   // nothing for no widget
    }
}

TEST_F (TreskCanvasEditingTest, WritingALayerUidMovesTheWidgetToThatLayer)
{
    auto& canvas = editCanvas (true, false, { savedLayer ("Low", "low", 0), savedLayer ("Top", "top", 1) });
    auto* low = canvas.getLayerFromArray (0);
    auto* top = canvas.getLayerFromArray (1);
    auto& widget = widgetAt (canvas, 10, 10);
    ASSERT_EQ (widget.getParentComponent(), top);

    // The area covers the full 400 by 300 canvas, so position plays no part: whether a widget is
    // found depends only on its lying on the current layer.
    auto lassoed = [&canvas]
    {
        juce::Array<TreskComponent*> found;
        canvas.findLassoItemsInArea (found, { 0, 0, 400, 300 });
        return found;
    };

    // As a script or the property panel writes it.
    widget.setProperty (TreskIds::componentLayerUid, "low");
    EXPECT_EQ (widget.getParentComponent(), low);
    // Bounds are relative to the layer, and changing the parent must not shift them: 10, 10 on the
    // old layer stays 10, 10 on the new one.
    EXPECT_EQ (widget.getBounds().getPosition(), juce::Point<int> (10, 10));

    top->setVisible (false);   // the low layer is now the current one
    EXPECT_TRUE (lassoed().contains (&widget));

    // Hidden with its layer.
    low->setVisible (false);
    // Hiding a layer does not push its widgets to another one; the widget stays a child and
    // disappears together with its parent.
    EXPECT_EQ (widget.getParentComponent(), low);
    EXPECT_FALSE (low->isVisible());

    // Unknown uids leave it where it is.
    widget.setProperty (TreskIds::componentLayerUid, "nowhere");
    EXPECT_EQ (widget.getParentComponent(), low);

    top->setVisible (true);
    widget.setProperty (TreskIds::componentLayerUid, "top");
    EXPECT_EQ (widget.getParentComponent(), top);
    EXPECT_TRUE (lassoed().contains (&widget));
}

// Changes to layers must set the unsaved mark, but the same layers arriving from a saved tree must
// not, or a panel would show the asterisk as soon as it was opened.
TEST_F (TreskCanvasEditingTest, LayerChangesMarkThePanelChangedButNotDuringARestore)
{
    auto& canvas = editCanvas (true, false, { savedLayer ("Low", "low", 0), savedLayer ("Top", "top", 1),
                                              savedModulator ("Cutoff", "low") });
    ASSERT_EQ (panel->getNumModulators(), 1);
    EXPECT_FALSE (panel->hasChangesToSave());
    EXPECT_FALSE (panel->getPanelWindowTitle().endsWith ("*"));

    // The cases run in order on one canvas, and each meets what the earlier ones left. After "add"
    // there are three layers; "move" takes Low from index 0 to 1, so "hide", "rename" and "colour"
    // all act on Top, which is now at index 0.
    struct Case { const char* name; std::function<void()> change; };
    const Case cases[] = {
        { "add",        [&] { canvas.addLayer(); } },
        { "move",       [&] { canvas.moveLayer (canvas.getLayerFromArray (0), false); } },
        { "hide",       [&] { canvas.getLayerFromArray (0)->setVisible (false); } },
        { "rename",     [&] { canvas.getLayerFromArray (0)->setProperty (TreskIds::uiPanelCanvasLayerName, "Other"); } },
        { "colour",     [&] { canvas.getLayerFromArray (0)->setProperty (TreskIds::uiPanelCanvasLayerColour, "0xff00ff00"); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Resets the mark before each change, so that a case has to set it by itself and cannot
        // pass on the strength of the one before.
        markSaved();

        c.change();
        EXPECT_TRUE (panel->hasChangesToSave());
        EXPECT_TRUE (panel->getPanelWindowTitle().endsWith ("*"));
    }

    // Writing what is already there, and moves that move nothing, change nothing.
    markSaved();
    // Layer 0 is still the one renamed and hidden by the cases above, so the next two writes
    // repeat values it already has. It also lies at the bottom, so moving it down finds no
    // neighbour.
    canvas.getLayerFromArray (0)->setProperty (TreskIds::uiPanelCanvasLayerName, "Other");
    canvas.getLayerFromArray (0)->setVisible (false);
    canvas.moveLayer (canvas.getLayerFromArray (0), true);
    canvas.restackLayers();
    EXPECT_FALSE (panel->hasChangesToSave());
}

//==============================================================================
TEST_F (TreskCanvasEditingTest, SelectionResetsTransformsAndAnEmptyClearIsSilent)
{
    auto& canvas = editCanvas();
    auto& selection = canvas.getEditor().getSelection();
    auto& scaled = widgetAt (canvas, 0, 0);
    auto& plain = widgetAt (canvas, 100, 0);
    // Delivers what the set-up may have left waiting before the counter is attached, so that a
    // count above zero can only come from the steps below.
    selection.dispatchPendingMessages();

    BroadcastCounter changes;
    selection.addChangeListener (&changes);

    selection.clearSelection();
    // The change message is asynchronous. Without dispatching it here, a count of 0 would only
    // show that nothing had been delivered yet.
    selection.dispatchPendingMessages();
    EXPECT_EQ (changes.count, 0);

    scaled.setTransform (juce::AffineTransform::scale (2.0f));
    selection.addToSelection (&scaled);
    EXPECT_TRUE (scaled.getTransform().isIdentity());

    // An untransformed widget is not touched: a transform set while it is
    // selected stays until it leaves.
    selection.addToSelection (&plain);
    plain.setTransform (juce::AffineTransform::translation (3.0f, 0.0f));
    // scaled is already selected, and adding it again must not run over the whole selection and
    // reset plain on the way. plain loses its transform only when clearSelection() takes it out.
    selection.addToSelection (&scaled);
    EXPECT_FALSE (plain.getTransform().isIdentity());

    selection.clearSelection();
    EXPECT_TRUE (plain.getTransform().isIdentity());
    selection.dispatchPendingMessages();
    EXPECT_GT (changes.count, 0);

    // The counter is a local object and the selection belongs to the editor, which outlives it, so
    // the listener has to be removed before the function returns.
    selection.removeChangeListener (&changes);
}

TEST_F (TreskCanvasEditingTest, SelectedWidgetsShowTheirFrameUnlessLocked)
{
    auto& canvas = editCanvas();
    auto& selection = canvas.getEditor().getSelection();
    auto& free = widgetAt (canvas, 0, 0);
    auto& locked = widgetAt (canvas, 100, 0);
    locked.setProperty (TreskIds::componentIsLocked, true);

    selection.addToSelection (&free);
    selection.addToSelection (&locked);
    // Showing and hiding the frames hangs on the selection's change message, and no message loop
    // runs inside the test, so it is delivered by hand before the frames are checked.
    selection.dispatchPendingMessages();
    EXPECT_TRUE (free.getResizableBorder().isVisible());
    EXPECT_FALSE (locked.getResizableBorder().isVisible());

    selection.clearSelection();
    selection.dispatchPendingMessages();
    EXPECT_FALSE (free.getResizableBorder().isVisible());
}

TEST_F (TreskCanvasEditingTest, FramePaintsOrangeStripsWithAnOutlineButNothingWhileItsWidgetRestores)
{
    // A frame for a plain component has the framework's border of 5 pixels.
    juce::Component plain;
    plain.setSize (40, 30);
    TreskComponentResizableBorder frame (&plain);
    frame.setBounds (0, 0, 40, 30);
    // All coordinates below rest on these 5 pixels. In a frame of 40 by 30 the left strip covers x
    // 0 to 4, the right one 35 to 39, the top one y 0 to 4 and the bottom one 25 to 29; what lies
    // between is the inner area.
    ASSERT_EQ (frame.getBorderThickness(), juce::BorderSize<int> (5));

    // The image starts fully transparent, so an alpha of 0 later means that nothing was painted at
    // that pixel.
    juce::Image image (juce::Image::ARGB, 40, 30, true);
    {
        juce::Graphics g (image);
        // Paints into the image without a window; true makes JUCE ignore the component's own alpha
        // level.
        frame.paintEntireComponent (g, true);
    }

    // Orange with alpha 0x66, which is 102 of 255 or 40 percent. The stronger spots below have to
    // exceed 102 + 10 = 112.
    const auto strip = juce::Colour (0x66ffa500);
    auto at = [&] (int x, int y) { return image.getPixelAt (x, y); };

    EXPECT_TRUE (near (at (20, 0), strip)) << at (20, 0).toString();      // top
    EXPECT_TRUE (near (at (20, 2), strip));
    EXPECT_TRUE (near (at (0, 15), strip));                               // left
    EXPECT_TRUE (near (at (39, 15), strip));                              // right
    EXPECT_TRUE (near (at (20, 29), strip));                              // bottom
    // Two strips on top of each other cover 1 - 0.6 * 0.6 = 0.64, an alpha of about 163, so a
    // corner is clearly denser than a single strip.
    EXPECT_GT (at (0, 0).getAlpha(), strip.getAlpha() + 10);              // corners overlap
    // The outline runs along the innermost pixels of the strips: x 4 on the left, y 4 at the top
    // and x 35 on the right.
    EXPECT_GT (at (4, 15).getAlpha(), strip.getAlpha() + 10);             // the outline on the strip
    EXPECT_GT (at (20, 4).getAlpha(), strip.getAlpha() + 10);
    // Columns 5 and 34 are the first and last of the inner area, so an outline drawn one pixel too
    // far inwards would show up here.
    EXPECT_EQ (at (5, 15).getAlpha(), 0);                                 // the inner area is clear
    EXPECT_EQ (at (20, 15).getAlpha(), 0);
    EXPECT_EQ (at (34, 15).getAlpha(), 0);
    EXPECT_GT (at (35, 15).getAlpha(), strip.getAlpha() + 10);

    // A widget's frame paints nothing while the widget restores.
    editCanvas();
    auto& m = add (TreskIds::uiImage);
    // SetUp() of the fixture registers FlagWidget for uiImage. The cast to a reference throws if
    // the factory made another class, which ends the test before the restoring flag is used.
    auto& widget = dynamic_cast<FlagWidget&> (*m.getComponent());
    widget.setBounds (0, 0, 40, 30);
    auto& border = widget.getResizableBorder();
    // Gives this frame the same size as the plain one above, so that the same pixel coordinates
    // apply.
    border.setBounds (0, 0, 40, 30);

    auto paintBorder = [&]
    {
        // A new cleared image for each call keeps strips from one paint from being mistaken for
        // the result of the next.
        juce::Image out (juce::Image::ARGB, 40, 30, true);
        juce::Graphics g (out);
        border.paintEntireComponent (g, true);
        return out;
    };

    widget.setRestoring (true);
    EXPECT_EQ (paintBorder().getPixelAt (0, 15).getAlpha(), 0);
    widget.setRestoring (false);
    const auto painted = paintBorder();
    EXPECT_TRUE (near (painted.getPixelAt (20, 0), strip));
    EXPECT_EQ (painted.getPixelAt (20, 15).getAlpha(), 0);
}

TEST_F (TreskCanvasEditingTest, DraggingTheFrameResizesTheWidgetAsOneUndoStep)
{
    auto& canvas = editCanvas();
    auto& widget = widgetAt (canvas, 40, 40);
    auto& selection = canvas.getEditor().getSelection();
    // Only a selected widget shows its frame, so the selection and its message come before the
    // press on the border.
    selection.selectOnly (&widget);
    selection.dispatchPendingMessages();
    markSaved();

    juce::Component& border = widget.getResizableBorder();
    ASSERT_TRUE (border.isVisible());
    // Two pixels inside the right edge and halfway down: this lies in the right strip and away
    // from the corners, so the drag changes the width alone.
    const juce::Point<float> edge ((float) border.getWidth() - 2.0f, (float) border.getHeight() / 2.0f);
    const auto moved = edge + juce::Point<float> (30.0f, 0.0f);

    // The widget hears the frame, and the canvas hears the widget.
    border.mouseDown (event (border, edge, edge, leftWith(), ++clock));
    // Frame and canvas get the same event in this order, so the frame has already dealt with it
    // when the canvas reacts. The clock moves on only for the first of the two, since both stand
    // for one press.
    canvas.mouseDown (event (border, edge, edge, leftWith(), clock));
    // Each offset is measured from the press and not from the previous step, so the widget ends 30
    // pixels wider and not 10 + 20 + 30 = 60.
    for (float step : { 10.0f, 20.0f, 30.0f })
    {
        border.mouseDrag (event (border, edge + juce::Point<float> (step, 0.0f), edge, leftWith(), ++clock));
        canvas.mouseDrag (event (border, edge + juce::Point<float> (step, 0.0f), edge, leftWith(), clock));
    }
    border.mouseUp (event (border, moved, edge, {}, ++clock));
    canvas.mouseUp (event (border, moved, edge, {}, clock));

    // 50 + 30 gives a width of 80; the left edge, the top and the height stay. The rectangle
    // property below has to agree with the bounds, since both describe the same widget.
    EXPECT_EQ (widget.getBounds(), juce::Rectangle<int> (40, 40, 80, 20));
    EXPECT_EQ (widget.getProperty (TreskIds::componentRectangle).toString(), "40 40 80 20");
    EXPECT_EQ (panel->getUndoManager()->getUndoDescriptions().size(), 1);
    EXPECT_TRUE (panel->getPanelWindowTitle().endsWith ("*"));

    ASSERT_TRUE (panel->getUndoManager()->undo());
    EXPECT_EQ (widget.getBounds(), juce::Rectangle<int> (40, 40, 50, 20));
    // Undoing the single step leads back to the state marked as saved, so the asterisk goes as
    // well.
    EXPECT_FALSE (panel->getPanelWindowTitle().endsWith ("*"));
}

//==============================================================================
TEST_F (TreskCanvasEditingTest, DroppingGroupedWidgetsUngroupsThemAtTheDropPoint)
{
    auto& canvas = editCanvas();
    auto& selection = canvas.getEditor().getSelection();
    auto& a = widgetAt (canvas, 20, 30);
    auto& b = widgetAt (canvas, 60, 70);
    a.setProperty (TreskIds::componentGroupped, true);
    b.setProperty (TreskIds::componentGroupped, true);
    selection.addToSelection (&a);
    selection.addToSelection (&b);

    juce::DragAndDropTarget::SourceDetails other ("something else", nullptr, { 100, 50 });
    juce::DragAndDropTarget::SourceDetails drop (selectionDrag, nullptr, { 100, 50 });
    EXPECT_FALSE (canvas.isInterestedInDragSource (other));
    EXPECT_TRUE (canvas.isInterestedInDragSource (drop));

    // itemDropped() is called without asking isInterestedInDragSource() first, so it has to turn
    // away a foreign description by itself.
    canvas.itemDropped (other);
    EXPECT_EQ (a.getPosition(), juce::Point<int> (20, 30));
    EXPECT_EQ (a.getProperty (TreskIds::componentGroupped), juce::var (true));

    // One locked widget keeps them all where they are.
    b.setProperty (TreskIds::componentIsLocked, true);
    // The lock counts for the group as a whole: moving only the unlocked widgets would tear the
    // arrangement apart.
    canvas.itemDropped (drop);
    EXPECT_EQ (a.getPosition(), juce::Point<int> (20, 30));
    EXPECT_EQ (b.getProperty (TreskIds::componentGroupped), juce::var (true));

    b.setProperty (TreskIds::componentIsLocked, false);
    // Opens a new transaction, so that the undo below takes back the drop and not also the
    // property changes made before it.
    panel->getUndoManager()->beginNewTransaction();
    canvas.itemDropped (drop);
    EXPECT_EQ (a.getProperty (TreskIds::componentGroupped), juce::var (false));
    EXPECT_EQ (b.getProperty (TreskIds::componentGroupped), juce::var (false));
    // The top left corner of the area around both widgets goes to the drop point. It was at 20,
    // 30, so the offset is 80, 20: a lands on 100, 50 and b moves from 60, 70 to 140, 90, which
    // keeps the distance between them.
    EXPECT_EQ (a.getPosition(), juce::Point<int> (100, 50));
    EXPECT_EQ (b.getPosition(), juce::Point<int> (140, 90));
    EXPECT_EQ (a.getBounds().getUnion (b.getBounds()).getPosition(), juce::Point<int> (100, 50));

    ASSERT_TRUE (panel->getUndoManager()->undo());
    EXPECT_EQ (a.getProperty (TreskIds::componentGroupped), juce::var (true));
    EXPECT_EQ (b.getProperty (TreskIds::componentGroupped), juce::var (true));
}

TEST_F (TreskCanvasEditingTest, SnapPositionRoundsToTheNearestMultiple)
{
    // The results match rounding down (v + size / 2) / size and multiplying by size again, so a
    // half goes up: 12 becomes 16, 4 becomes 8 and -4 becomes 0. For -5 the sum is -1, which has
    // to round down to -1 step and give -8; C++ integer division alone would cut it to 0. A size
    // of zero or less returns the value unchanged, which also avoids a division by zero.
    struct Case { int v, size; bool on; int expected; };
    const Case cases[] = {
        { 11, 8, true, 8 }, { 12, 8, true, 16 }, { 13, 8, true, 16 }, { 4, 8, true, 8 }, { 3, 8, true, 0 },
        { -4, 8, true, 0 }, { -5, 8, true, -8 }, { 0, 8, true, 0 }, { 3, 2, true, 4 }, { -8192, 8, true, -8192 },
        { 11, 8, false, 11 }, { 11, 0, true, 11 }, { -5, 0, true, -5 }, { 11, -8, true, 11 },
    };

    for (auto& c : cases)
        EXPECT_EQ (TreskPanelCanvas::snapPosition (c.v, c.size, c.on), c.expected)
            << c.v << " size " << c.size << (c.on ? " on" : " off");
}

//==============================================================================
TEST_F (TreskCanvasEditingTest, APressReachingTheCanvasTwiceSelectsAndDragsOnce)
{
    auto& canvas = editCanvas (true, true);
    auto& widget = widgetAt (canvas, 16, 16);
    auto& other = widgetAt (canvas, 100, 100);
    auto& selection = canvas.getEditor().getSelection();
    // Starts with another widget selected, so that the plain press has something to replace; other
    // must end up neither selected nor moved.
    selection.addToSelection (&other);
    markSaved();
    const int counter = panel->getChangeCounter();

    // 16 + 11 is 27, which lies nearer to 24 than to 32, and 16 + 3 is 19, nearer to 16 than to
    // 24. The helper sends every press, drag step and release twice, yet there must be one undo
    // entry and one count on the change counter.
    dragWidget (canvas, widget, { 11.0f, 3.0f });

    ASSERT_EQ (selected (canvas), juce::Array<TreskComponent*> ({ &widget }));
    EXPECT_EQ (widget.getPosition(), juce::Point<int> (24, 16));   // 27, 19 snapped to 8
    EXPECT_EQ (other.getPosition(), juce::Point<int> (100, 100));
    EXPECT_EQ (panel->getUndoManager()->getUndoDescriptions(),
               juce::StringArray ("Move " + widget.getVisibleName()));
    EXPECT_EQ (panel->getChangeCounter(), counter + 1);
    EXPECT_TRUE (panel->getPanelWindowTitle().endsWith ("*"));

    ASSERT_TRUE (panel->getUndoManager()->undo());
    EXPECT_EQ (widget.getPosition(), juce::Point<int> (16, 16));
    EXPECT_FALSE (panel->getPanelWindowTitle().endsWith ("*"));
}

TEST_F (TreskCanvasEditingTest, SeveralWidgetsMoveTogetherOnlyWithShift)
{
    auto& canvas = editCanvas();
    auto& selection = canvas.getEditor().getSelection();
    auto& a = widgetAt (canvas, 10, 10);
    auto& b = widgetAt (canvas, 100, 10);
    auto& locked = widgetAt (canvas, 200, 10);
    locked.setProperty (TreskIds::componentIsLocked, true);

    // A plain press makes the pressed widget the only one.
    selection.addToSelection (&a);
    selection.addToSelection (&b);
    // The press falls on a widget that is already part of the selection. Without a modifier it
    // still reduces the selection to b, so a stays behind.
    dragWidget (canvas, b, { 7.0f, 5.0f });
    EXPECT_EQ (selected (canvas), juce::Array<TreskComponent*> ({ &b }));
    EXPECT_EQ (a.getPosition(), juce::Point<int> (10, 10));
    EXPECT_EQ (b.getPosition(), juce::Point<int> (107, 15));

    // Several selected, dragged without shift: the drag path moves nothing.
    selection.addToSelection (&a);
    selection.addToSelection (&locked);
    const juce::Point<float> press (5.0f, 5.0f);
    // Called directly because a plain press through mouseDown() would first cut the selection down
    // to one widget, and the case of several could not be reached.
    canvas.startDraggingSelection();
    canvas.mouseDrag (event (a, press + juce::Point<float> (20.0f, 20.0f), press, leftWith(), ++clock));
    EXPECT_EQ (a.getPosition(), juce::Point<int> (10, 10));
    EXPECT_EQ (b.getPosition(), juce::Point<int> (107, 15));
    // Ends this drag, so that the one with shift below starts from a fresh press.
    canvas.mouseUp (event (a, press, press, {}, ++clock));

    // With shift every unlocked one moves; the locked one stays.
    const int undoSteps = panel->getUndoManager()->getUndoDescriptions().size();
    // Shift keeps the selection of three together. The offset 20, 30 takes a from 10, 10 to 30, 40
    // and b from 107, 15 to 127, 45.
    dragWidget (canvas, a, { 20.0f, 30.0f }, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (selection.getNumSelected(), 3);
    EXPECT_EQ (a.getPosition(), juce::Point<int> (30, 40));
    EXPECT_EQ (b.getPosition(), juce::Point<int> (127, 45));
    EXPECT_EQ (locked.getPosition(), juce::Point<int> (200, 10));
    EXPECT_EQ (panel->getUndoManager()->getUndoDescriptions().size(), undoSteps + 1);
    // The list has the latest step first, so index 0 is this drag and the earlier move of b comes
    // after it.
    EXPECT_EQ (panel->getUndoManager()->getUndoDescriptions()[0], "Move multiple");

    ASSERT_TRUE (panel->getUndoManager()->undo());
    EXPECT_EQ (a.getPosition(), juce::Point<int> (10, 10));
    // Only the shared move is undone: b returns to 107, 15, where its own drag had left it, and
    // not to 100, 10.
    EXPECT_EQ (b.getPosition(), juce::Point<int> (107, 15));
}

TEST_F (TreskCanvasEditingTest, CtrlTogglesAWidget)
{
    auto& canvas = editCanvas();
    auto& a = widgetAt (canvas, 10, 10);
    auto& b = widgetAt (canvas, 100, 10);
    const juce::Point<float> press (5.0f, 5.0f);
    auto ctrlPress = [&] (TreskComponent& w)
    {
        canvas.mouseDown (event (w, press, press, leftWith (juce::ModifierKeys::ctrlModifier), ++clock));
        canvas.mouseUp (event (w, press, press, juce::ModifierKeys::ctrlModifier, ++clock));
    };

    // A ctrl press adds a widget that is not selected and removes one that is, leaving the others
    // alone. So a and b collect one after the other, and a second press on a leaves b.
    ctrlPress (a);
    ctrlPress (b);
    EXPECT_EQ (selected (canvas), juce::Array<TreskComponent*> ({ &a, &b }));
    ctrlPress (a);
    EXPECT_EQ (selected (canvas), juce::Array<TreskComponent*> ({ &b }));
    EXPECT_EQ (a.getPosition(), juce::Point<int> (10, 10));

    // A ctrl press starts no drag: dragging on does not throw the widget to
    // a start it never had.
    canvas.getEditor().getSelection().deselectAll();
    canvas.mouseDown (event (b, press, press, leftWith (juce::ModifierKeys::ctrlModifier), ++clock));
    canvas.mouseDrag (event (b, press + juce::Point<float> (30.0f, 30.0f), press,
                             leftWith (juce::ModifierKeys::ctrlModifier), ++clock));
    canvas.mouseUp (event (b, press, press, juce::ModifierKeys::ctrlModifier, ++clock));
    EXPECT_EQ (selected (canvas), juce::Array<TreskComponent*> ({ &b }));
    // The drag went 30 pixels each way, but the ctrl press recorded no start position, so the drag
    // and the release have to leave b untouched.
    EXPECT_EQ (b.getPosition(), juce::Point<int> (100, 10));
}

TEST_F (TreskCanvasEditingTest, LocksStopDragsButNotTheArrows)
{
    auto& canvas = editCanvas();
    auto& e = canvas.getEditor();
    auto& free = widgetAt (canvas, 10, 10);
    auto& locked = widgetAt (canvas, 100, 10);
    locked.setProperty (TreskIds::componentIsLocked, true);

    // The panel lock: nothing moves by the mouse.
    e.setProperty (TreskIds::uiPanelLock, true);
    dragWidget (canvas, free, { 20.0f, 20.0f });
    EXPECT_EQ (free.getPosition(), juce::Point<int> (10, 10));

    e.getSelection().addToSelection (&locked);
    // The press under the panel lock still selected free, so the key moves both widgets by one
    // pixel, the locked one included. The result is false although they moved, which lets the key
    // travel on to other handlers.
    EXPECT_FALSE (canvas.keyPressed (juce::KeyPress (juce::KeyPress::rightKey), &canvas));
    EXPECT_EQ (free.getPosition(), juce::Point<int> (11, 10));
    EXPECT_EQ (locked.getPosition(), juce::Point<int> (101, 10));

    // A locked widget stays during a drag but follows the arrows.
    e.setProperty (TreskIds::uiPanelLock, false);
    // The same lock seen from both sides: the mouse drag leaves the widget at 101, 10, and the
    // down key then takes it to 101, 11.
    dragWidget (canvas, locked, { 20.0f, 20.0f });
    EXPECT_EQ (locked.getPosition(), juce::Point<int> (101, 10));
    EXPECT_FALSE (canvas.keyPressed (juce::KeyPress (juce::KeyPress::downKey), &canvas));
    EXPECT_EQ (locked.getPosition(), juce::Point<int> (101, 11));
}

TEST_F (TreskCanvasEditingTest, TheLassoCatchesOnlyWidgetsLyingOnTheCurrentLayer)
{
    auto& canvas = editCanvas();
    auto* lower = canvas.getLayerFromArray (0);
    auto* upper = canvas.addLayer();
    auto& a = widgetAt (canvas, 10, 10, upper);
    auto& b = widgetAt (canvas, 80, 40, upper);
    auto& far = widgetAt (canvas, 300, 250, upper);
    // Lies inside the lasso's area but on the lower layer, so only the layer can keep it out of
    // the result.
    auto& below = widgetAt (canvas, 20, 20, lower);

    // A widget held inside another is no child of the layer.
    auto& inner = widgetAt (canvas, 0, 0, upper);
    // Takes inner off the layer and makes it a child of a. It still lies within the lasso's area,
    // so being caught would mean that the search goes deeper than the layer's direct children.
    a.addAndMakeVisible (inner);
    inner.setBounds (1, 1, 10, 10);

    auto& selection = canvas.getEditor().getSelection();
    // far starts out selected and lies outside the lasso, which shows that a lasso without
    // modifiers replaces the selection and does not add to it.
    selection.addToSelection (&far);

    // The area reaches from 0, 0 to 150, 100 and holds a, which ends at 60, 30, and b, which ends
    // at 130, 60.
    lasso (canvas, *upper, { 0.0f, 0.0f }, { 150.0f, 100.0f });
    auto caught = selected (canvas);
    EXPECT_EQ (caught.size(), 2);
    EXPECT_TRUE (caught.contains (&a));
    EXPECT_TRUE (caught.contains (&b));
    EXPECT_FALSE (caught.contains (&below));
    EXPECT_FALSE (caught.contains (&inner));
    EXPECT_FALSE (caught.contains (&far));
    EXPECT_FALSE (canvas.getChildren().contains (nullptr));

    // The lower layer is current once the upper one is hidden.
    upper->setVisible (false);
    lasso (canvas, *lower, { 0.0f, 0.0f }, { 150.0f, 100.0f });
    EXPECT_EQ (selected (canvas), juce::Array<TreskComponent*> ({ &below }));
}

TEST_F (TreskCanvasEditingTest, KeysNudgeAndDeleteByMode)
{
    // used is the value keyPressed() must return, position is where the selected widget ends, and
    // left is how many of the two modulators remain. Arrow keys move by one pixel in both modes
    // but are reported as not used, while delete and the clipboard keys act only in edit mode and
    // are. The modifiers have to match exactly: shift with an arrow or ctrl with shift and X does
    // nothing.
    struct Case { const char* name; bool editMode; juce::KeyPress key; bool used; juce::Point<int> position; int left; };

    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    const Case cases[] = {
        { "left",             true,  juce::KeyPress (juce::KeyPress::leftKey),  false, { 49, 50 }, 2 },
        { "right",            true,  juce::KeyPress (juce::KeyPress::rightKey), false, { 51, 50 }, 2 },
        { "up",               true,  juce::KeyPress (juce::KeyPress::upKey),    false, { 50, 49 }, 2 },
        { "down",             true,  juce::KeyPress (juce::KeyPress::downKey),  false, { 50, 51 }, 2 },
        { "left played",      false, juce::KeyPress (juce::KeyPress::leftKey),  false, { 49, 50 }, 2 },
        { "down played",      false, juce::KeyPress (juce::KeyPress::downKey),  false, { 50, 51 }, 2 },
        { "shift left",       true,  juce::KeyPress (juce::KeyPress::leftKey, shift, 0), false, { 50, 50 }, 2 },
        { "delete",           true,  juce::KeyPress (juce::KeyPress::deleteKey), true, { 50, 50 }, 1 },
        { "delete played",    false, juce::KeyPress (juce::KeyPress::deleteKey), false, { 50, 50 }, 2 },
        { "ctrl C played",    false, juce::KeyPress ('c', ctrl, 0), false, { 50, 50 }, 2 },
        { "ctrl C",           true,  juce::KeyPress ('c', ctrl, 0), true,  { 50, 50 }, 2 },
        { "ctrl V, empty",    true,  juce::KeyPress ('V', ctrl, 0), true,  { 50, 50 }, 2 },
        { "ctrl X",           true,  juce::KeyPress ('x', ctrl, 0), true,  { 50, 50 }, 1 },
        { "ctrl shift X",     true,  juce::KeyPress ('x', juce::ModifierKeys (ctrl | shift), 0), false, { 50, 50 }, 2 },
        { "plain X",          true,  juce::KeyPress ('x'), false, { 50, 50 }, 2 },
        { "A played",         false, juce::KeyPress ('a'), false, { 50, 50 }, 2 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The clipboard is shared and outlives the canvas, and "ctrl C" runs right before "ctrl V,
        // empty". Without this the paste would find the widget copied by the case before.
        TreskClipboard::get().copyText ({});
        editors.clear();
        // Counts down because removing a modulator moves those after it to lower indices; counting
        // up would skip some.
        for (int i = panel->getNumModulators(); --i >= 0;)
            panel->removeModulator (panel->getModulatorByIndex (i));

        auto& canvas = editCanvas (c.editMode);
        ASSERT_EQ (panel->getEditMode(), c.editMode);
        auto& widget = widgetAt (canvas, 50, 50);
        // A second widget that is not selected, so that a deletion of the selection (1 left) can
        // be told from a deletion of everything (0 left).
        widgetAt (canvas, 200, 50);
        canvas.getEditor().getSelection().addToSelection (&widget);

        EXPECT_EQ (canvas.keyPressed (c.key, &widget), c.used);
        EXPECT_EQ (panel->getNumModulators(), c.left);
        // After a deletion the widget reference is no longer valid, so the position is read only
        // while both modulators are there.
        if (c.left == 2)
            EXPECT_EQ (widget.getPosition(), c.position);
    }
}

TEST_F (TreskCanvasEditingTest, ANudgeIsOneUndoStepPerKey)
{
    auto& canvas = editCanvas();
    auto& widget = widgetAt (canvas, 50, 50);
    canvas.getEditor().getSelection().addToSelection (&widget);
    markSaved();
    const int counter = panel->getChangeCounter();

    canvas.keyPressed (juce::KeyPress (juce::KeyPress::rightKey), &widget);
    canvas.keyPressed (juce::KeyPress (juce::KeyPress::rightKey), &widget);
    // The second key must not be merged into the first step, though both move the same widget the
    // same way. The first undo therefore stops at 51 and the second at 50.
    EXPECT_EQ (panel->getUndoManager()->getUndoDescriptions().size(), 2);
    EXPECT_EQ (panel->getChangeCounter(), counter + 2);

    ASSERT_TRUE (panel->getUndoManager()->undo());
    EXPECT_EQ (widget.getPosition(), juce::Point<int> (51, 50));
    ASSERT_TRUE (panel->getUndoManager()->undo());
    EXPECT_EQ (widget.getPosition(), juce::Point<int> (50, 50));
    EXPECT_FALSE (panel->hasChangesToSave());

    // Nothing selected: no step.
    canvas.getEditor().getSelection().deselectAll();
    // Both earlier steps have been undone and are off the list, so a size of 0 afterwards shows
    // that neither call opened a step of its own.
    canvas.nudgeSelection (1);
    canvas.nudgeSelection (7);
    EXPECT_EQ (panel->getUndoManager()->getUndoDescriptions().size(), 0);
}

TEST_F (TreskCanvasEditingTest, DeletingRemovesWidgetsModulatorsAndHostNumbers)
{
    auto& canvas = editCanvas();
    auto& a = widgetAt (canvas, 10, 10);
    auto& b = widgetAt (canvas, 100, 10);
    auto& kept = widgetAt (canvas, 200, 10);
    auto* ma = &a.getOwner();
    auto* mb = &b.getOwner();
    auto& hostMap = manager->getVstIndexMap();
    // The host numbers are looked up while the modulators exist. After deleteSelected() the
    // references a and b and the pointers ma and mb are no longer valid, so the checks go by these
    // indices.
    const int indexA = hostMap.getIndexOf (ma);
    const int indexB = hostMap.getIndexOf (mb);
    ASSERT_GE (indexA, 0);
    ASSERT_GE (indexB, 0);

    BroadcastCounter changes;
    canvas.addChangeListener (&changes);
    auto& selection = canvas.getEditor().getSelection();
    selection.addToSelection (&a);
    selection.addToSelection (&b);
    markSaved();

    canvas.deleteSelected();

    EXPECT_EQ (panel->getNumModulators(), 1);
    EXPECT_EQ (panel->getModulatorByIndex (0), &kept.getOwner());
    EXPECT_EQ (hostMap.getModulator (indexA), nullptr);
    EXPECT_EQ (hostMap.getModulator (indexB), nullptr);
    EXPECT_EQ (selection.getNumSelected(), 0);
    // The modulator list and the layer's children are separate, so the count on the layer is
    // checked too; one left means both widgets have gone from the screen as well as from the
    // panel.
    EXPECT_EQ (canvas.getCurrentLayer()->getNumChildComponents(), 1);
    // The canvas sends its change message asynchronously, so messages are pumped until the counter
    // has seen one.
    EXPECT_TRUE (pumpUntil ([&] { return changes.count > 0; }));
    EXPECT_TRUE (panel->getPanelWindowTitle().endsWith ("*"));

    // Nothing selected: nothing happens.
    markSaved();
    canvas.deleteSelected();
    EXPECT_EQ (panel->getNumModulators(), 1);
    canvas.removeChangeListener (&changes);
}

//==============================================================================
TEST_F (TreskCanvasEditingTest, NewWidgetsGetUniqueNamesOnTheCurrentLayer)
{
    auto& canvas = editCanvas();
    auto* upper = canvas.addLayer();
    markSaved();

    auto* first = canvas.addNewComponent (TreskIds::uiSlider, { 30, 40 });
    auto* second = canvas.addNewComponent (TreskIds::uiSlider, { 60, 70 });
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    EXPECT_EQ (first->getOwner().getName(), "modulator-1");
    EXPECT_EQ (second->getOwner().getName(), "modulator-2");
    EXPECT_EQ (first->getPosition(), juce::Point<int> (30, 40));
    EXPECT_EQ (first->getParentComponent(), upper);
    EXPECT_EQ (second->getParentComponent(), upper);
    // The uid is written when the widget is created, which ties it to the layer in its saved
    // properties and not just by its parent.
    EXPECT_EQ (first->getProperty (TreskIds::componentLayerUid), upper->getProperty (TreskIds::uiPanelCanvasLayerUid));
    EXPECT_TRUE (panel->getPanelWindowTitle().endsWith ("*"));
    // Adding a widget marks the panel as changed but opens no undo step, so undo cannot take back
    // a new widget.
    EXPECT_EQ (panel->getUndoManager()->getUndoDescriptions().size(), 0);
}

TEST_F (TreskCanvasEditingTest, DroppedComponentFilesAndImagesBecomeWidgetsAtTheDropPoint)
{
    auto& canvas = editCanvas();
    auto& calls = recordScriptCalls();
    auto* dropHook = scriptMethod ("onDrop");
    canvas.getEditor().setProperty (TreskIds::luaPanelFileDragDropHandler, "onDrop");
    auto& dialogs = TreskScriptedDialogs::get();

    // A component file: a saved modulator in the binary tree form.
    auto saved = savedModulator ("Cutoff");
    auto componentFile = home.getChildFile ("Cutoff.component");
    {
        // The stream lives in its own block, so the file is written out and closed before the drop
        // reads it.
        juce::FileOutputStream out (componentFile);
        saved.writeToStream (out);
    }
    auto brokenFile = home.getChildFile ("broken.component");
    brokenFile.replaceWithText ("not a tree");

    // An image of 24 × 12 and a panel file.
    auto knob = home.getChildFile ("src").getChildFile ("knob.png");
    // An output stream does not create missing folders, so the folder has to exist before the
    // image is written.
    knob.getParentDirectory().createDirectory();
    {
        juce::Image image (juce::Image::ARGB, 24, 12, true);
        juce::PNGImageFormat png;
        juce::FileOutputStream out (knob);
        ASSERT_TRUE (png.writeImageToStream (image, out));
    }
    auto panelFile = home.getChildFile ("Other.panel");
    panelFile.replaceWithText ("<panel/>");

    // Two of the six entries can become widgets. The broken file, the empty path, the panel file
    // and the missing file have to be passed over without a dialog and without stopping the loop,
    // which is why good entries follow bad ones.
    const juce::StringArray files { brokenFile.getFullPathName(), componentFile.getFullPathName(), "",
                                    panelFile.getFullPathName(), knob.getFullPathName(),
                                    home.getChildFile ("missing.component").getFullPathName() };
    canvas.filesDropped (files, 30, 40);

    ASSERT_EQ (panel->getNumModulators(), 2);
    auto* fromFile = panel->getModulatorByIndex (0)->getComponent();
    EXPECT_EQ (fromFile->getOwner().getName(), "Cutoff");
    EXPECT_EQ (fromFile->getBounds(), juce::Rectangle<int> (30, 40, 50, 20));
    EXPECT_EQ (fromFile->getParentComponent(), canvas.getCurrentLayer());

    auto* image = panel->getModulatorByIndex (1)->getComponent();
    EXPECT_EQ (image->getProperty (TreskIds::uiType).toString(), "uiImage");
    // The resource is named after the file without its folder or extension, so src/knob.png
    // becomes "knob". The widget takes the size of the image, 24 by 12, and not a default one.
    EXPECT_EQ (image->getProperty (TreskIds::uiImageResource).toString(), "knob");
    EXPECT_EQ (image->getBounds(), juce::Rectangle<int> (30, 40, 24, 12));
    EXPECT_NE (panel->getResourceManager().getResource ("knob"), nullptr);
    EXPECT_TRUE (dialogs.records.empty());
    EXPECT_TRUE (panel->getPanelWindowTitle().endsWith ("*"));

    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].first, dropHook);
    // The hook gets the complete list as it was dropped, unusable entries included, followed by
    // the drop point, and it is called once for the drop and not once per file.
    EXPECT_EQ (calls[0].second, juce::Array<juce::var> ({ juce::var (files), 30, 40 }));

    // Only a panel file: nothing added, the hook still hears of it.
    calls.clear();
    canvas.filesDropped ({ panelFile.getFullPathName() }, 5, 6);
    EXPECT_EQ (panel->getNumModulators(), 2);
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].second, juce::Array<juce::var> ({ juce::var (juce::StringArray { panelFile.getFullPathName() }), 5, 6 }));
}

TEST_F (TreskCanvasEditingTest, AnImageThatCannotBeImportedIsReported)
{
    auto& canvas = editCanvas();
    auto& dialogs = TreskScriptedDialogs::get();

    auto knob = home.getChildFile ("knob.png");
    {
        juce::Image image (juce::Image::ARGB, 8, 8, true);
        juce::PNGImageFormat png;
        juce::FileOutputStream out (knob);
        ASSERT_TRUE (png.writeImageToStream (image, out));
    }

    // A resource of that name is there already and may not be overwritten.
    manager->getManagerTree().setProperty (TreskIds::treskOverwriteResources, false, nullptr);
    // Takes the name "knob" with overwriting switched off, so the import of knob.png, which would
    // use the same name, has to fail.
    ASSERT_TRUE (panel->getResourceManager().addResource (knob, "knob").wasOk());
    const int resources = panel->getResourceManager().getNumResources();

    canvas.filesDropped ({ knob.getFullPathName() }, 10, 10);

    // An import that fails must leave no half-made widget behind: no modulator, no further
    // resource, just one dialog. Component files that cannot be read are skipped silently instead.
    EXPECT_EQ (panel->getNumModulators(), 0);
    EXPECT_EQ (panel->getResourceManager().getNumResources(), resources);
    ASSERT_EQ (dialogs.records.size(), 1u);
    EXPECT_EQ (dialogs.records[0].title, "Image import");
    EXPECT_EQ (dialogs.records[0].message, "Can't import the file as a image resource");
}

TEST_F (TreskCanvasEditingTest, ScriptsReachTheLayersThroughTheCanvas)
{
    auto& canvas = editCanvas();
    auto* a = canvas.getLayerFromArray (0);
    auto* b = canvas.addLayer();
    auto* c = canvas.addLayer();
    a->setProperty (TreskIds::uiPanelCanvasLayerName, "A");
    b->setProperty (TreskIds::uiPanelCanvasLayerName, "B");
    c->setProperty (TreskIds::uiPanelCanvasLayerName, "C");

    auto* lua = panel->getLuaManager();
    auto* L = lua->getLuaState();
    ASSERT_NE (L, nullptr);
    {
        // C++ touches the Lua state only while holding the script lock, and the block ends before
        // runCode() is called.
        const TreskScriptLock::ScopedLockType sl (lua->getMethodManager().getLock());
        // Lua receives a plain pointer and does not own the canvas, so the global is cleared again
        // at the end of the test.
        luabind::globals (L)["canvas"] = &canvas;
    }

    // B goes from index 1 to 2 and C to 1, so the order is A, C, B from here on, and
    // getLayerName(2) below has to give "B".
    EXPECT_TRUE (lua->runCode ("canvas:getLayerByName('B'):moveUp()"));
    EXPECT_EQ (canvas.getLayerFromArray (2), b);

    EXPECT_TRUE (lua->runCode ("canvas:getLayerFromArray(0):moveDown()"));   // already at the bottom
    EXPECT_EQ (canvas.getLayerFromArray (0), a);

    EXPECT_TRUE (lua->runCode ("canvas:getLayer('" + c->getProperty (TreskIds::uiPanelCanvasLayerUid).toString()
                               + "'):setVisible(false)"));
    EXPECT_FALSE (c->isVisible());
    // Hiding a layer from a script has to reach the saved property too, just as the visible state
    // of the component changes.
    EXPECT_EQ (c->getProperty (TreskIds::uiPanelCanvasLayerVisibility), juce::var (false));

    // runCode() reports only whether the script ran, so the results are left in globals and read
    // back below. With three layers, 3 and -1 lie just outside the range, and a null layer must
    // arrive in Lua as nil.
    EXPECT_TRUE (lua->runCode ("n = canvas:getNumLayers(); top = canvas:getLayerName(2) + ''; none = canvas:getLayerName(-1) + '';"
                               " outside = canvas:getLayerFromArray(3) == nil and canvas:getLayerFromArray(-1) == nil;"
                               " unknown = canvas:getLayerByName('Z') == nil"));
    {
        const TreskScriptLock::ScopedLockType sl (lua->getMethodManager().getLock());
        auto g = luabind::globals (L);
        EXPECT_EQ (luabind::object_cast<int> (g["n"]), 3);
        EXPECT_EQ (luabind::object_cast<std::string> (g["top"]), "B");
        EXPECT_EQ (luabind::object_cast<std::string> (g["none"]), "");
        EXPECT_TRUE (luabind::object_cast<bool> (g["outside"]));
        EXPECT_TRUE (luabind::object_cast<bool> (g["unknown"]));
        g["canvas"] = luabind::object();
    }
}

TEST_F (TreskCanvasEditingTest, APressOnAnInnerPartSelectsItsWidgetButNeverOneOfAnotherPanel)
{
    auto& canvas = editCanvas();
    auto& widget = widgetAt (canvas, 10, 10);
    juce::Component inner;
    widget.addAndMakeVisible (inner);
    inner.setBounds (2, 2, 10, 10);

    const juce::Point<float> press (3.0f, 3.0f);
    // The event comes from a plain child component and not from the widget, so the canvas has to
    // find the widget that holds it.
    canvas.mouseDown (event (inner, press, press, leftWith(), ++clock));
    canvas.mouseUp (event (inner, press, press, {}, ++clock));
    EXPECT_EQ (selected (canvas), juce::Array<TreskComponent*> ({ &widget }));
    EXPECT_EQ (canvas.findEventComponent (event (inner, press, press, {}, clock)), &widget);

    // A widget of another panel is none of this canvas's.
    auto& otherPanel = makePanel ("Other");
    otherPanel.setRestoreState (false);
    editorOf (otherPanel);
    auto* stranger = otherPanel.createNewModulator (TreskIds::uiSlider);
    stranger->replaceComponentType (TreskIds::uiSlider);
    ASSERT_NE (stranger->getComponent(), nullptr);
    EXPECT_EQ (canvas.findEventComponent (event (*stranger->getComponent(), press, press, {}, clock)), nullptr);

    canvas.mouseDown (event (*stranger->getComponent(), press, press, leftWith(), ++clock));
    canvas.mouseUp (event (*stranger->getComponent(), press, press, {}, ++clock));
    // The stranger's press is ignored altogether: it is not selected, and the selection made
    // before is not cleared either.
    EXPECT_EQ (selected (canvas), juce::Array<TreskComponent*> ({ &widget }));

    // inner is a local object and not owned by the widget, so it is taken off before it goes out
    // of scope.
    widget.removeChildComponent (&inner);
    otherPanel.removeModulator (stranger);
}

TEST_F (TreskCanvasEditingTest, RightPressesNeitherSelectNorLassoNorMove)
{
    auto& canvas = editCanvas();
    auto& a = widgetAt (canvas, 10, 10);
    auto& b = widgetAt (canvas, 100, 10);
    auto& selection = canvas.getEditor().getSelection();
    selection.addToSelection (&a);
    auto* layer = canvas.getCurrentLayer();
    const juce::Point<float> press (5.0f, 5.0f);
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);

    canvas.mouseDown (event (*layer, press, press, right, ++clock));
    // A lasso from this press would reach from 5, 5 to 205, 105 and catch b as well as a. That a
    // alone stays selected shows that the right button drew none.
    canvas.mouseDrag (event (*layer, press + juce::Point<float> (200.0f, 100.0f), press, right, ++clock));
    canvas.mouseUp (event (*layer, press, press, {}, ++clock));
    EXPECT_EQ (selected (canvas), juce::Array<TreskComponent*> ({ &a }));

    canvas.mouseDown (event (b, press, press, right, ++clock));
    canvas.mouseDrag (event (b, press + juce::Point<float> (20.0f, 20.0f), press, right, ++clock));
    canvas.mouseUp (event (b, press, press, {}, ++clock));
    // Its menu (dismissed) selected the pressed widget alone; nothing moved.
    EXPECT_EQ (selected (canvas), juce::Array<TreskComponent*> ({ &b }));
    EXPECT_EQ (a.getPosition(), juce::Point<int> (10, 10));
    EXPECT_EQ (b.getPosition(), juce::Point<int> (100, 10));

    // Outside edit mode a plain press neither selects nor moves.
    canvas.getEditor().setProperty (TreskIds::uiPanelEditMode, false);
    selection.deselectAll();
    // The drag helper is the same one that moves widgets in the tests above, so only the edit
    // mode, switched off through the editor's property, can hold b back.
    dragWidget (canvas, b, { 20.0f, 20.0f });
    EXPECT_EQ (selection.getNumSelected(), 0);
    EXPECT_EQ (b.getPosition(), juce::Point<int> (100, 10));
    // Speaks for the whole test: neither the right button drags nor the drag outside edit mode may
    // leave an empty step in the history.
    EXPECT_EQ (panel->getUndoManager()->getUndoDescriptions().size(), 0);
}
