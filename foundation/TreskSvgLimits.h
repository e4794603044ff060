#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** SVG documents from outside. The framework's reader follows references
    (use elements and gradients by xlink:href, clip paths, fills and masks by
    url(#...)) as often as they occur, without looking for loops, and decodes
    embedded images into whatever size their headers announce. */
namespace TreskSvgLimits
{
    /** The most elements a document may come to once every reference is
        followed as often as it occurs. */
    constexpr juce::int64 maxExpandedElements = 1 << 20;

    /** The largest number a document may write: the reader turns shapes
        into component bounds in whole pixels, unchecked. */
    constexpr double maxNumber = 1 << 21;

    /** Why the framework's reader cannot take the document safely: a number
        (in an attribute or a style sheet) beyond maxNumber, an element
        that leads back to itself through its children and references (the
        reader would recurse without end), references that expand the
        document past maxExpandedElements, or an image (embedded, or a file
        the reader would open) whose header announces more pixels than
        maxImageBytes holds. Empty when it can. A style sheet's url(#...)
        references count for every element with a class. */
    juce::String check (const juce::XmlElement& svg, size_t maxImageBytes);

    /** The drawable of an SVG text from outside: parsed through
        TreskXmlLimits::parse, checked, then read by the framework; null when
        either refuses or the reader makes none. */
    std::unique_ptr<juce::Drawable> createDrawable (const juce::String& text, size_t maxImageBytes);
}
