#pragma once

#include <juce_core/juce_core.h>

/** Bytes that the framework hands to FreeType unchecked: its typeface
    dereferences a face that FreeType could not make. */
namespace TreskFontData
{
    /** True when FreeType can make a face of the bytes. */
    bool isFontData (const void* data, size_t numBytes);
    bool isFontData (const juce::MemoryBlock& bytes);
}
