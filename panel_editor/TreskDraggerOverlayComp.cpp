/*
 * Pans the viewport by hand: the press stores the view position and each drag counts from that
 * start, so a start x of 100 dragged 30 to the right gives 70 before limiting.
 */
#include "panel_editor/TreskDraggerOverlayComp.h"

#include "panel_editor/TreskViewport.h"

TreskDraggerOverlayComp::TreskDraggerOverlayComp (TreskViewport& v) : viewport (v)
{
}

void TreskDraggerOverlayComp::mouseDown (const juce::MouseEvent&)
{
    const auto position = viewport.getViewPosition();
    startX = position.x;
    startY = position.y;
}

void TreskDraggerOverlayComp::mouseDrag (const juce::MouseEvent& e)
{
    const auto moved = e.position - e.mouseDownPosition;
    viewport.setViewPosition (viewport.limitViewPosition ({ juce::roundToInt ((float) startX - moved.x),
                                                            juce::roundToInt ((float) startY - moved.y) }));
}
