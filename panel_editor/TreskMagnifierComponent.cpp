/*
 * Zooms the content through a transform: applyScale sets it, JUCE reports the child's changed
 * bounds, and childBoundsChanged then sizes this component to the transformed bounds, so 600 wide
 * at 2.0 becomes 1200.
 */
#include "panel_editor/TreskMagnifierComponent.h"

TreskMagnifierComponent::TreskMagnifierComponent (juce::Component* c) : content (c)
{
    addAndMakeVisible (*content);
    fitToContent();
}

TreskMagnifierComponent::~TreskMagnifierComponent()
{
    content.reset();
}

void TreskMagnifierComponent::childBoundsChanged (juce::Component*)
{
    fitToContent();
}

void TreskMagnifierComponent::applyScale()
{
    content->setTransform (juce::AffineTransform::scale ((float) scaleFactor));
}

void TreskMagnifierComponent::fitToContent()
{
    if (content == nullptr)
        return;

    const auto seen = content->getBoundsInParent();
    setSize (seen.getWidth(), seen.getHeight());
}
