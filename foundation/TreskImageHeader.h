#pragma once

#include <juce_core/juce_core.h>

/** The size an image file announces in its header, read before anything is
    decoded: the framework's readers make an image of that size first, so a
    few hostile bytes could ask for gigabytes. */
namespace TreskImageHeader
{
    /** The width times the height that a PNG, JPEG or GIF header announces
        (for a GIF its first image); -1 for bytes of none of these formats or
        a header that ends before the size. */
    juce::int64 announcedPixels (const void* data, size_t numBytes);

    /** False for a PNG, JPEG or GIF whose header announces more pixels than
        maxBytes holds at four bytes each, and for a GIF whose first image
        the framework's reader would decode past its buffers (a size of no
        pixels, a code size above 8, data blocks cut short or never ended);
        true for anything else (the framework reads no other format, so it
        makes no image of them). */
    bool fits (const void* data, size_t numBytes, size_t maxBytes);
}
