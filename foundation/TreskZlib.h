#pragma once

#include <juce_core/juce_core.h>

/** One zlib stream (RFC 1950: header, deflate data, Adler-32), whole, in memory. */
namespace TreskZlib
{
    /** The bytes as one zlib stream of the level (window bits 15, memory
        level 8, default strategy). */
    juce::MemoryBlock compress (const void* data, size_t numBytes, int level);

    /** Inflates one whole zlib stream. False, with the result emptied, when
        the stream is damaged or cut short (a bad check value included), when
        bytes follow it, or when its content would pass maxOutputBytes. */
    bool decompress (const void* data, size_t numBytes, juce::MemoryBlock& result, size_t maxOutputBytes);
}
