/*
 * Turns wheel movement with Control or Alt into zoom requests to the owner and leaves the rest to
 * the base class.
 */
#include "panel_editor/TreskViewportImpl.h"

#include "panel_editor/TreskPanelViewport.h"

TreskViewportImpl::TreskViewportImpl (TreskPanelViewport& o) : owner (o)
{
}

void TreskViewportImpl::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.mods.isCtrlDown() || e.mods.isAltDown())
    {
        const auto at = e.getEventRelativeTo (this).position;
        // Steps multiply, so one up and one down from 1.0 give 0.99, not 1.0.
        owner.setZoom (owner.getZoom() * (wheel.deltaY > 0.0f ? 1.1 : 0.9), at.x, at.y);
        return;
    }

    TreskViewport::mouseWheelMove (e, wheel);
}
