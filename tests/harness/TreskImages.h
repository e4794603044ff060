#pragma once

#include <juce_graphics/juce_graphics.h>

/** Whether two images have the same size and every pixel the same. */
inline bool treskSamePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

/** A whole, valid GIF of one red pixel: a two-colour table (red, black), one
    image whose data is the clear code, colour 0 and the end code, then the
    trailer. Every GIF reaches the framework's reader the same way. */
inline juce::MemoryBlock treskRedPixelGif()
{
    static const juce::uint8 bytes[] =
    {
        'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,
        0xff, 0, 0, 0, 0, 0,
        ',', 0, 0, 0, 0, 1, 0, 1, 0, 0,
        2, 2, 0x44, 1, 0,
        ';'
    };
    return { bytes, sizeof (bytes) };
}

/** A GIF of one pixel, 35 bytes, whose image data is one block that
    announces sixteen bytes and holds four: the framework's reader, fed it,
    runs past its buffer. */
inline juce::MemoryBlock treskShortBlockGif()
{
    static const juce::uint8 bytes[] =
    {
        'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,
        0, 0, 0, 0xff, 0xff, 0xff,
        ',', 0, 0, 0, 0, 1, 0, 1, 0, 0,
        2, 16, 0x44, 1, 0, 0
    };
    static_assert (sizeof (bytes) == 35, "the reproducer is 35 bytes");
    return { bytes, sizeof (bytes) };
}
