/*
 * Shows the panel's canvas in a scrolling view that can be zoomed around a point and dragged while
 * the space bar is down. The canvas sits in a magnifier, which is the viewport's viewed component.
 * Zooming scales the magnifier, tells the widgets below it and then moves the view, while dragging
 * lays an overlay over the whole view.
 */
#include "panel_editor/TreskPanelViewport.h"

#include "foundation/TreskIds.h"
#include "manager/TreskManager.h"
#include "panel_editor/TreskDraggerOverlayComp.h"
#include "panel_editor/TreskMagnifierComponent.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "panel_editor/TreskPanelEditor.h"
#include "panel_editor/TreskViewportImpl.h"
#include "widgets/TreskComponent.h"

#include <cmath>

std::function<bool()> TreskPanelViewport::isSpaceBarDown = []
{
    return juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::spaceKey);
};

namespace
{
    /** Widgets size their effects by the pixels they cover on the screen. */
    void tellWidgetsOfScale (juce::Component& component)
    {
        for (auto* child : component.getChildren())
        {
            // Recursion goes on through children that are not widgets, so a widget nested inside a
            // plain component is told too.
            if (auto* widget = dynamic_cast<TreskComponent*> (child))
                widget->scaleChanged();

            tellWidgetsOfScale (*child);
        }
    }

    TreskMagnifierComponent& makeMagnifier (TreskPanelEditor& editor, juce::Array<TreskPanelCanvas*>& canvases)
    {
        auto* canvas = new TreskPanelCanvas (editor);
        // This runs in the constructor's initialiser list, so canvases must be declared before
        // magnifier in the class.
        canvases.add (canvas);
        return *new TreskMagnifierComponent (canvas);
    }
}

TreskPanelViewport::TreskPanelViewport (TreskPanelEditor& e)
    : editor (e),
      viewport (std::make_unique<TreskViewportImpl> (*this)),
      magnifier (makeMagnifier (e, canvases))
{
    addAndMakeVisible (*viewport);
    // Passing true hands the magnifier to the viewport, which deletes it; the reference must not
    // be used after that.
    viewport->setViewedComponent (&magnifier, true);
    magnifier.setTopLeftPosition (0, 0);

    const auto instanceEditor = editor.getManager().getInstanceTree().getChildWithName (TreskIds::uiPanelEditor);
    scrollBarsShown = (bool) instanceEditor.getProperty (TreskIds::uiViewPortShowScrollBars, true);
    viewport->setScrollBarsShown (scrollBarsShown, scrollBarsShown);

    setSize (512, 512);
}

TreskPanelViewport::~TreskPanelViewport()
{
    // The overlay was built with a reference to the viewport, so it goes first.
    setDragging (false);
    viewport.reset();
    canvases.clear();
}

void TreskPanelViewport::setZoom (double z, double anchorX, double anchorY)
{
    // Written as a negation so that NaN, which fails both comparisons, is refused as well. Values
    // out of range are ignored, not clamped.
    if (! (z >= 0.01 && z <= 10.0))
        return;

    zoom = z;

    auto* canvas = getCanvas();
    const juce::Point<float> anchor ((float) anchorX, (float) anchorY);
    // The canvas point under the anchor has to be taken before the scale changes.
    const auto onCanvas = canvas->getLocalPoint (viewport.get(), anchor);

    resized();
    magnifier.setScaleFactor (z);
    magnifier.applyScale();
    tellWidgetsOfScale (magnifier);

    // With the view at 0 and the anchor at 100, going from zoom 1 to 2 puts the point at 200; the
    // view moves by 200 - 100 = 100 and the point is back under the anchor.
    const auto back = viewport->getLocalPoint (canvas, onCanvas);
    const auto view = viewport->getViewPosition();
    viewport->setViewPosition (viewport->limitViewPosition ({ view.x + juce::roundToInt (back.x - anchor.x),
                                                              view.y + juce::roundToInt (back.y - anchor.y) }));
}

void TreskPanelViewport::setDragging (bool on)
{
    // Key events repeat the same state, and without this check each would add another overlay.
    if (on == dragging)
        return;

    dragging = on;

    if (on)
    {
        auto* overlay = new TreskDraggerOverlayComp (*viewport);
        // The system's hand: the framework draws its dragging hand from a
        // picture whose decoder reads before its buffer on this platform.
        overlay->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        overlay->setAlwaysOnTop (true);
        addAndMakeVisible (overlay);
        overlay->setBounds (0, 0, juce::jmax (0, getWidth()), juce::jmax (0, getHeight()));
        return;
    }

    // Deleting a child takes it out of the list, so counting down keeps the remaining indices
    // valid.
    for (int i = getNumChildComponents(); --i >= 0;)
        if (auto* overlay = dynamic_cast<TreskDraggerOverlayComp*> (getChildComponent (i)))
            delete overlay;
}

void TreskPanelViewport::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour ((juce::uint32) editor.getObjectTree()
                                                  .getProperty (TreskIds::uiPanelViewPortBackgroundColour)
                                                  .toString().getHexValue32()));
}

void TreskPanelViewport::resized()
{
    viewport->setBounds (0, 0, getWidth(), getHeight());
}

void TreskPanelViewport::lookAndFeelChanged()
{
    resized();
}

bool TreskPanelViewport::keyStateChanged (bool)
{
    // The bar's current state is asked for on every key change, so its release ends the dragging.
    // Returning false lets the event travel on.
    setDragging (isSpaceBarDown != nullptr && isSpaceBarDown());
    return false;
}
