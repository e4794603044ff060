/*
 * Draws the point of an XY surface from the surface's own properties and turns left presses and
 * drags into moves of the component. It keeps no value of its own: a changed position goes through
 * moved() to the surface, which reads the values from it.
 */
#include "widgets/TreskXYModulator.h"

#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "panel_editor/TreskPaintHelpers.h"
#include "widgets/TreskXYSurface.h"

TreskXYModulator::TreskXYModulator (TreskXYSurface& owner)
    : surface (owner)
{
    // Only the size changes here, so moved() is not called while the surface is still storing its
    // new point.
    setSize (32, 32);
}

void TreskXYModulator::paint (juce::Graphics& g)
{
    using namespace TreskIds;
    const auto& tree = surface.getObjectTree();
    const float t = TreskNumbers::toFloat (surface.getProperty (uiXYSurfaceModulatorOutlineThickness), 1.0f, 0.0f, 255.0f);
    // Inset by half the outline, so the stroke stays within the bounds: 16 pixels wide with an
    // outline of 1 gives 0.5 to 15.5.
    const juce::Rectangle<float> ellipse (t / 2.0f, t / 2.0f, juce::jmax (0.0f, (float) getWidth() - t),
                                          juce::jmax (0.0f, (float) getHeight() - t));

    fillTypeFromProperties (g, getLocalBounds(), tree, uiXYSurfaceModulatorBgGradientType, uiXYSurfaceModulatorBgColour1,
                            uiXYSurfaceModulatorBgColour2);
    g.fillEllipse (ellipse);

    fillTypeFromProperties (g, getLocalBounds(), tree, uiXYSurfaceModulatorOutlineGradientType,
                            uiXYSurfaceModulatorOutlineColour1, uiXYSurfaceModulatorOutlineColour2);
    g.drawEllipse (ellipse, t);
}

void TreskXYModulator::mouseEnter (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void TreskXYModulator::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        startDragging (e);
}

void TreskXYModulator::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        dragTo (e);
}

void TreskXYModulator::moved()
{
    // Runs for moves made by code as well as by the mouse.
    surface.pointMoved();
}

void TreskXYModulator::startDragging (const juce::MouseEvent& e)
{
    dragger.startDraggingComponent (this, e);
}

void TreskXYModulator::dragTo (const juce::MouseEvent& e)
{
    const auto at = e.getEventRelativeTo (&surface).getPosition();

    if (at.x > 0 && at.x < surface.getWidth() && at.y > 0 && at.y < surface.getHeight())
        dragger.dragComponent (this, e, nullptr);
}
