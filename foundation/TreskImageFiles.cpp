/*
 * Makes images from bytes or files: load reads a file and hands its bytes to decode, which checks
 * size and header before the framework decodes.
 */
#include "foundation/TreskImageFiles.h"

#include "foundation/TreskImageHeader.h"

juce::Image TreskImageFiles::decode (const void* data, size_t numBytes, size_t maxBytes)
{
    if (data == nullptr || numBytes == 0 || numBytes > maxBytes || ! TreskImageHeader::fits (data, numBytes, maxBytes))
        return {};

    return juce::ImageFileFormat::loadFrom (data, numBytes);
}

juce::Image TreskImageFiles::load (const juce::File& file, size_t maxBytes)
{
    juce::MemoryBlock bytes;

    // The size is compared before reading, so an oversized file is not loaded.
    if (! file.existsAsFile() || file.getSize() > (juce::int64) maxBytes || ! file.loadFileAsData (bytes))
        return {};

    return decode (bytes.getData(), bytes.getSize(), maxBytes);
}
