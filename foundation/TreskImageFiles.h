#pragma once

#include <juce_graphics/juce_graphics.h>

/** Images decoded from bytes and files from outside: only those whose header
    TreskImageHeader::fits, so that no hostile header makes the framework's
    readers ask for gigabytes or read past their buffers. */
namespace TreskImageFiles
{
    /** The framework's image of the bytes; a null image for no bytes, more
        than maxBytes of them, a header that does not fit maxBytes, or bytes
        the framework reads as no image. */
    juce::Image decode (const void* data, size_t numBytes, size_t maxBytes);

    /** The same for a file's bytes; null for a file larger than maxBytes. */
    juce::Image load (const juce::File& file, size_t maxBytes);
}
