#include "panel_editor/TreskComponentResizableBorder.h"

#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelUndoManager.h"
#include "widgets/TreskComponent.h"

namespace
{
    TreskPanelUndoManager* undoManagerOf (juce::Component* widget)
    {
        if (auto* w = dynamic_cast<TreskComponent*> (widget))
            return w->getOwnerPanel().getUndoManager();

        return nullptr;
    }
}

TreskComponentResizableBorder::TreskComponentResizableBorder (juce::Component* w)
    : juce::ResizableBorderComponent (w, nullptr), widget (w)
{
}

void TreskComponentResizableBorder::mouseDown (const juce::MouseEvent& e)
{
    if (auto* undo = undoManagerOf (widget))
    {
        undo->beginNewTransaction();
        undo->beginGesture();
    }

    juce::ResizableBorderComponent::mouseDown (e);
}

void TreskComponentResizableBorder::mouseUp (const juce::MouseEvent& e)
{
    juce::ResizableBorderComponent::mouseUp (e);

    if (auto* undo = undoManagerOf (widget))
        if (undo->isGestureOpen())
            undo->endGesture();
}
