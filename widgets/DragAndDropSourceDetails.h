#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What a custom component and its scripts tell each other about a drag:
    the description, the source, a position in it, and the drag image with
    its offset from the mouse. A plain value; the source is not owned and
    reads as none once it is deleted. */
class DragAndDropSourceDetails
{
public:
    /** No description or source; positions (-1, -1), no image. */
    DragAndDropSourceDetails() = default;

    DragAndDropSourceDetails (const juce::String& description, juce::Component* source, int x, int y);

    /** No source; the image is shown at the offset (x, y). */
    DragAndDropSourceDetails (const juce::String& description, const juce::Image& image, int x, int y);

    const juce::String getDescription() const { return description; }
    juce::Component* getSourceComponent() const { return sourceComponent.getComponent(); }
    int getLocalPositionX() const noexcept { return localPosition.x; }
    int getLocalPositionY() const noexcept { return localPosition.y; }
    const juce::Image& getDragImage() const noexcept { return dragImage; }
    juce::Point<int> getImageOffset() const noexcept { return imageOffset; }

private:
    juce::String description;
    juce::Component::SafePointer<juce::Component> sourceComponent;
    juce::Point<int> localPosition { -1, -1 };
    juce::Image dragImage;
    juce::Point<int> imageOffset { -1, -1 };
};
