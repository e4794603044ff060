#pragma once

#include <juce_graphics/juce_graphics.h>

/** Rectangles read from outside (panel and component files, the clipboard,
    property text), held to a range in which layout arithmetic on them, such
    as x + width or a sum of two positions, cannot overflow. */
namespace TreskBounds
{
    /** The largest distance of x and y from 0, and the largest width and height. */
    constexpr int maxCoordinate = 1 << 14;
    constexpr int maxSize = 1 << 14;

    /** x and y limited to -maxCoordinate … maxCoordinate, width and height
        to 0 … maxSize. */
    juce::Rectangle<int> clamped (juce::Rectangle<int> r) noexcept;

    /** Four integers x, y, width and height separated by any of ",; \t\r\n"
        (empty pieces skipped), each read without overflow and then clamped;
        fewer than four give the empty rectangle. */
    juce::Rectangle<int> fromText (const juce::String& text);
}
