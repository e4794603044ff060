/*
 * Checks the scrolling column around the panel canvas: which zooms it takes, how the wheel and the
 * space bar move the view, and what it shows beside the canvas. Most tests start from bigCanvas(),
 * which leaves room to scroll both ways at zoom 1. The zoom has three holders: the column reports
 * it, the canvas carries it as a transform, and the magnifier has the scaled size that gives the
 * scroll bars their range. Input arrives by direct calls to the mouse and key handlers, so each
 * step can be checked as soon as the call returns.
 */
#include "TreskPanelEditorFixture.h"

/** An editor whose canvas is far larger than its column. */
class TreskPanelViewportTest : public TreskPanelEditorTest
{
protected:
    TreskPanelEditor& bigCanvas()
    {
        auto& e = editor (1000, 600);
        e.setProperty (TreskIds::uiPanelCanvasRectangle, "0 0 2000 1500");
        return e;
    }
};

TEST_F (TreskPanelViewportTest, ZoomOutsideTheRangeIsIgnored)
{
    auto& e = bigCanvas();
    auto& column = e.getViewport();
    auto& canvas = canvasOf (e);

    // One value below the range, one above it, and NaN, which compares false with both bounds and
    // so slips through a check written only as "too small or too large".
    for (double z : { 0.005, 11.0, std::nan ("") })
    {
        column.setZoom (z, 0, 0);
        EXPECT_EQ (column.getZoom(), 1.0) << z;
        EXPECT_TRUE (canvas.getTransform().isIdentity()) << z;
    }

    column.setZoom (10.0, 0, 0);
    EXPECT_EQ (column.getZoom(), 10.0);
    EXPECT_EQ (canvas.getTransform(), juce::AffineTransform::scale (10.0f));

    // The property zooms too; below the range it is stored but does nothing.
    e.setProperty (TreskIds::uiPanelZoom, 0.5);
    EXPECT_EQ (column.getZoom(), 0.5);
    e.setProperty (TreskIds::uiPanelZoom, 0.001);
    // The refused value leaves the last accepted zoom in force; it does not fall back to 1.0.
    EXPECT_EQ (column.getZoom(), 0.5);
}

TEST_F (TreskPanelViewportTest, ControlWheelZoomsAroundTheMouse)
{
    auto& e = bigCanvas();
    auto& column = e.getViewport();
    auto& view = column.getViewport();
    auto& canvas = canvasOf (e);
    // Starting away from the corner lets the view move either way, so the edges cannot hide a
    // wrong correction.
    view.setViewPosition (300, 200);

    const juce::Point<float> mouse (150.0f, 120.0f);
    // At zoom 1 this is canvas point (450, 320): the mouse at (150, 120) plus the scroll offset
    // (300, 200).
    const auto underMouse = canvas.getLocalPoint (&view, mouse);

    for (int step = 0; step < 3; ++step)
        view.mouseWheelMove (mouseEvent (view, mouse, mouse, juce::ModifierKeys::ctrlModifier), wheel (0.0f, 0.5f));

    // Each step up multiplies by 1.1, and 1.1 × 1.1 × 1.1 = 1.331. The view position is in whole
    // pixels, so the point under the mouse may be off by up to one.
    EXPECT_NEAR (column.getZoom(), 1.331, 1e-9);
    const auto back = view.getLocalPoint (&canvas, underMouse);
    EXPECT_LE (back.getDistanceFrom (mouse), 1.0f) << back.toString();

    // A step down with Alt: × 0.9.
    view.mouseWheelMove (mouseEvent (view, mouse, mouse, juce::ModifierKeys::altModifier), wheel (0.0f, -0.5f));
    EXPECT_NEAR (column.getZoom(), 1.331 * 0.9, 1e-9);
}

TEST_F (TreskPanelViewportTest, PlainWheelScrollsFourteenSteps)
{
    auto& e = bigCanvas();
    auto& view = e.getViewport().getViewport();
    const juce::Point<float> at (50.0f, 50.0f);

    // The cases build on each other, so their order matters. A full delta moves 14 × 16 = 224
    // pixels and half of it 112, giving 336. The tiny delta would round to nothing but still moves
    // one pixel, to 337; the full step back then ends at 337 - 224 = 113.
    struct Case { float deltaY; int expectedY; };
    for (auto c : { Case { -1.0f, 224 }, Case { -0.5f, 224 + 112 }, Case { -0.0001f, 224 + 112 + 1 }, Case { 1.0f, 113 } })
    {
        view.mouseWheelMove (mouseEvent (view, at, at), wheel (0.0f, c.deltaY));
        EXPECT_EQ (view.getViewPosition().y, c.expectedY) << c.deltaY;
        EXPECT_EQ (view.getViewPosition().x, 0);
    }

    // A horizontal delta scrolls sideways.
    view.mouseWheelMove (mouseEvent (view, at, at), wheel (-1.0f, 0.0f));
    EXPECT_EQ (view.getViewPosition().x, 224);
}

TEST_F (TreskPanelViewportTest, MagnifierFollowsTheZoom)
{
    auto& e = bigCanvas();
    auto& column = e.getViewport();
    auto& magnifier = column.getMagnifier();

    column.setZoom (2.0, 0, 0);
    EXPECT_EQ (magnifier.getWidth(), 4000);
    EXPECT_EQ (magnifier.getHeight(), 3000);
    // The scroll range follows the magnifier's scaled size, 1500 × 2 = 3000, and not the canvas's
    // own height; otherwise the far half could not be reached.
    EXPECT_EQ (column.getViewport().getVerticalScrollBar().getMaximumRangeLimit(), 3000.0);
    EXPECT_EQ (column.getViewport().getHorizontalScrollBar().getMaximumRangeLimit(), 4000.0);

    // The canvas keeps its own rectangle while it carries the zoom.
    EXPECT_EQ (e.getProperty (TreskIds::uiPanelCanvasRectangle).toString(), "0 0 2000 1500");
}

TEST_F (TreskPanelViewportTest, SpaceBarPansWithTheHand)
{
    auto& e = bigCanvas();
    auto& column = e.getViewport();
    auto& view = column.getViewport();
    view.setViewPosition (100, 100);

    bool spaceDown = true;
    // Replaces the static key query, so changing the local variable is enough to press or release
    // the key for the next call.
    TreskPanelViewport::isSpaceBarDown = [&] { return spaceDown; };

    // The key press starts the panning but is reported as not consumed.
    EXPECT_FALSE (column.keyStateChanged (true));
    ASSERT_TRUE (column.isDragging());

    // The overlay has no accessor here, so it is found as the child that is not the view.
    juce::Component* overlay = nullptr;
    for (auto* child : column.getChildren())
        if (child != &view)
            overlay = child;

    ASSERT_NE (overlay, nullptr);
    EXPECT_EQ (overlay->getBounds(), column.getLocalBounds());
    EXPECT_TRUE (overlay->isVisible());
    EXPECT_TRUE (overlay->isAlwaysOnTop());
    EXPECT_TRUE (overlay->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    const juce::Point<float> press (200.0f, 200.0f);
    overlay->mouseDown (mouseEvent (*overlay, press, press));
    overlay->mouseDrag (mouseEvent (*overlay, press + juce::Point<float> (50.0f, 0.0f), press));
    // The content follows the hand: dragging 50 to the right lowers the view's x from 100 to 50.
    EXPECT_EQ (view.getViewPosition(), juce::Point<int> (50, 100));

    // Never past the content's edges.
    overlay->mouseDrag (mouseEvent (*overlay, press + juce::Point<float> (500.0f, 300.0f), press));
    EXPECT_EQ (view.getViewPosition(), juce::Point<int> (0, 0));
    overlay->mouseDrag (mouseEvent (*overlay, press - juce::Point<float> (5000.0f, 5000.0f), press));
    EXPECT_EQ (view.getViewPosition(), view.getMaximumViewPosition());

    spaceDown = false;
    // Changing the variable alone does nothing; the column has to be told of a key change before
    // it asks again. Afterwards the view is its only child, so the overlay is gone.
    column.keyStateChanged (false);
    EXPECT_FALSE (column.isDragging());
    EXPECT_EQ (column.getNumChildComponents(), 1);
}

TEST_F (TreskPanelViewportTest, ExportedInstanceWithoutScrollBars)
{
    for (bool shown : { false, true })
    {
        juce::ValueTree instance (TreskIds::panel);
        juce::ValueTree instanceEditor (TreskIds::uiPanelEditor);
        instanceEditor.setProperty (TreskIds::uiViewPortShowScrollBars, shown, nullptr);
        instance.appendChild (instanceEditor, nullptr);
        // The instance tree is in place before the panel and its editor are made, and each round
        // makes a new panel for its own setting.
        manager->setInstanceTree (instance);

        auto& e = editorOf (makePanel ("Exported"));
        EXPECT_EQ (e.getViewport().getViewport().isVerticalScrollBarShown(), shown);
        EXPECT_EQ (e.getViewport().getViewport().isHorizontalScrollBarShown(), shown);
    }

    manager->setInstanceTree ({});
    EXPECT_TRUE (editor().getViewport().getViewport().isVerticalScrollBarShown());
}

TEST_F (TreskPanelViewportTest, ColumnPaintsItsBackgroundColour)
{
    auto& e = editor (1000, 600);
    e.setProperty (TreskIds::uiPanelViewPortBackgroundColour, "ff204060");
    // A small canvas at the corner leaves pixel (400, 300) uncovered, so the column's own colour
    // shows there.
    e.setProperty (TreskIds::uiPanelCanvasRectangle, "0 0 100 100");

    auto image = snapshot (e.getViewport());
    EXPECT_EQ (image.getPixelAt (400, 300).getARGB(), 0xff204060u);
}

TEST_F (TreskPanelViewportTest, AWidgetsEffectFollowsThePixelsItCoversAtTheZoom)
{
    // The framework draws a widget with an effect whole, at the zoom, into
    // an image at each paint: zoomed in, a widget of 1,200 pixels a side
    // would cover 2,400.
    auto& e = bigCanvas();
    auto& column = e.getViewport();
    auto& canvas = canvasOf (e);
    auto& widget = *add().getComponent();
    canvas.assignToLayer (&widget, nullptr, true);
    widget.setBounds (0, 0, 1200, 1200);
    widget.setProperty (TreskIds::componentEffect, "Shadow");
    // Without an effect to begin with, the null check after zooming in would prove nothing.
    ASSERT_EQ (widget.getCurrentEffect(), widget.getShadowEffect());

    column.setZoom (2.0, 0, 0);
    EXPECT_EQ (widget.getCurrentEffect(), nullptr);
    column.setZoom (1.0, 0, 0);
    // The effect returns by itself, so zooming in only suspends it and the property need not be
    // set again.
    EXPECT_EQ (widget.getCurrentEffect(), widget.getShadowEffect());
}
