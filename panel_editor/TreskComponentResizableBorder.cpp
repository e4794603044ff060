/*
 * Draws a solid frame around a widget and lets the user resize it by dragging that frame. The
 * resizing itself is left to the JUCE base class; the mouse handlers wrap it so that one drag,
 * from press to release, forms one undo gesture.
 */
#include "panel_editor/TreskComponentResizableBorder.h"

#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelUndoManager.h"
#include "widgets/TreskComponent.h"

namespace
{
    TreskPanelUndoManager* undoManagerOf (juce::Component* widget)
    {
        // Null for a component of another kind, so callers must check.
        if (auto* w = dynamic_cast<TreskComponent*> (widget))
            return w->getOwnerPanel().getUndoManager();

        return nullptr;
    }
}

void TreskComponentResizableBorder::Look::drawResizableFrame (juce::Graphics& g, int w, int h,
                                                              const juce::BorderSize<int>& border)
{
    const int t = border.getTop(), l = border.getLeft(), b = border.getBottom(), r = border.getRight();

    g.setColour (juce::Colour (frameColour));
    g.fillRect (0, 0, w, t);
    g.fillRect (0, 0, l, h);
    g.fillRect (0, h - b, w, b);
    g.fillRect (w - r, 0, r, h);
    g.drawRect (l - 1, t - 1, w - l - r + 2, h - t - b + 2, 1);
}

TreskComponentResizableBorder::TreskComponentResizableBorder (juce::Component* w)
    : juce::ResizableBorderComponent (w, nullptr), widget (w)
{
    // The look isn't owned by the component, so the destructor has to detach it again.
    setLookAndFeel (&look.get());
}

TreskComponentResizableBorder::~TreskComponentResizableBorder()
{
    setLookAndFeel (nullptr);
}

void TreskComponentResizableBorder::paint (juce::Graphics& g)
{
    if (auto* w = dynamic_cast<TreskComponent*> (widget))
        if (w->isRestoring())
            return;

    getLookAndFeel().drawResizableFrame (g, getWidth(), getHeight(), getBorderThickness());
}

void TreskComponentResizableBorder::mouseDown (const juce::MouseEvent& e)
{
    if (auto* undo = undoManagerOf (widget))
    {
        // Opened before the base class sees the press, so that changes made during the drag fall
        // inside the gesture.
        undo->beginNewTransaction();
        undo->beginGesture();
    }

    juce::ResizableBorderComponent::mouseDown (e);
}

void TreskComponentResizableBorder::mouseUp (const juce::MouseEvent& e)
{
    // The base class finishes first, while the gesture is still open.
    juce::ResizableBorderComponent::mouseUp (e);

    if (auto* undo = undoManagerOf (widget))
        if (undo->isGestureOpen())
            undo->endGesture();
}
