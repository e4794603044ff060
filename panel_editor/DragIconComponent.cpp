#include "panel_editor/DragIconComponent.h"

#include "panel_editor/TreskPanelLayerListItem.h"
#include "panel_editor/ToggleIconComponent.h"

namespace
{
    // The framework's dragging hand on X11 is decoded from a GIF by a reader
    // that reads before its buffer; the up-and-down arrows say the same here.
    const auto handleCursor = juce::MouseCursor::UpDownResizeCursor;
}

DragIconComponent::DragIconComponent (TreskPanelLayerListItem& o)
    : owner (o), icon (ToggleIconComponent::arrowsIcon)
{
    setMouseCursor (handleCursor);
}

void DragIconComponent::mouseEnter (const juce::MouseEvent&)
{
    setMouseCursor (handleCursor);
}

void DragIconComponent::mouseDown (const juce::MouseEvent& e)
{
    owner.dragIconPressed (e.getEventRelativeTo (&owner));
}

void DragIconComponent::mouseDrag (const juce::MouseEvent& e)
{
    owner.dragIconDragged (e.getEventRelativeTo (&owner));
}

void DragIconComponent::mouseUp (const juce::MouseEvent& e)
{
    owner.dragIconReleased (e.getEventRelativeTo (&owner));
}

void DragIconComponent::paint (juce::Graphics& g)
{
    auto drawable = ToggleIconComponent::createIcon (icon);
    if (drawable == nullptr)
        return;

    drawable->replaceColour (juce::Colours::black, getLookAndFeel().findColour (juce::ListBox::textColourId));
    drawable->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
}
