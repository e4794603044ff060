/*
 * Builds the value either from a source with a position or from an image with an offset; the rest
 * keeps its defaults.
 */
#include "widgets/DragAndDropSourceDetails.h"

DragAndDropSourceDetails::DragAndDropSourceDetails (const juce::String& text, juce::Component* source, int x, int y)
    : description (text), sourceComponent (source), localPosition (x, y)
{
}

DragAndDropSourceDetails::DragAndDropSourceDetails (const juce::String& text, const juce::Image& image, int x, int y)
    : description (text), dragImage (image), imageOffset (x, y)
{
}
