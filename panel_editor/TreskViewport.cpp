/*
 * Turns wheel movement into a new view position and reports whether the view really moved. A wheel
 * event that moved nothing goes on to the parent component, so an outer view can scroll once this
 * one has reached its end.
 */
#include "panel_editor/TreskViewport.h"

namespace
{
    int wheelPixels (float delta, int singleStep)
    {
        // Without this exit the minimum below would turn no movement into one pixel.
        if (delta == 0.0f)
            return 0;

        // With a step of 16, a delta of 0.1 gives 22.4, so 22 pixels; 0.001 gives 0.224, raised to
        // 1.
        delta *= 14.0f * (float) singleStep;
        return juce::roundToInt (delta < 0.0f ? juce::jmin (delta, -1.0f) : juce::jmax (delta, 1.0f));
    }
}

TreskViewport::TreskViewport (const juce::String& name) : juce::Viewport (name)
{
    setSingleStepSizes (singleStep, singleStep);
}

void TreskViewport::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! scrollForWheel (e, wheel))
        juce::Component::mouseWheelMove (e, wheel);
}

bool TreskViewport::keyPressed (const juce::KeyPress&)
{
    // Leaves the key unused, so it can travel on to the parents.
    return false;
}

bool TreskViewport::scrollForWheel (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.mods.isAltDown() || e.mods.isCtrlDown())
        return false;

    const bool horizontal = getHorizontalScrollBar().isVisible();
    const bool vertical = getVerticalScrollBar().isVisible();

    if (! horizontal && ! vertical)
        return false;

    const int dx = wheelPixels (wheel.deltaX, singleStep);
    const int dy = wheelPixels (wheel.deltaY, singleStep);
    const auto before = getViewPosition();
    auto position = before;

    if (dx != 0 && dy != 0 && horizontal && vertical)
    {
        position.x -= dx;
        position.y -= dy;
    }
    else if (horizontal)
    {
        // Sideways movement takes precedence. With only the horizontal bar showing, an ordinary
        // vertical wheel scrolls sideways.
        if (dx != 0)
            position.x -= dx;
        else if (! vertical)
            position.x -= dy;
        else if (! e.mods.isShiftDown())
            position.y -= dy;
    }
    else
    {
        position.y -= dy;
    }

    if (position == before)
        return false;

    setViewPosition (position);
    // The viewport limits the position it is given, so only reading it back tells whether it
    // moved.
    return getViewPosition() != before;
}

juce::Point<int> TreskViewport::getMaximumViewPosition() const
{
    auto* content = getViewedComponent();
    if (content == nullptr)
        return {};

    // Content 500 wide in a view of 300 gives 200; smaller content gives 0, which also keeps the
    // limits below in order.
    return { juce::jmax (0, content->getWidth() - getViewWidth()),
             juce::jmax (0, content->getHeight() - getViewHeight()) };
}

juce::Point<int> TreskViewport::limitViewPosition (juce::Point<int> position) const
{
    const auto limit = getMaximumViewPosition();
    return { juce::jlimit (0, limit.x, position.x), juce::jlimit (0, limit.y, position.y) };
}
