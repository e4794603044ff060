#pragma once

#include <juce_core/juce_core.h>
#include <vector>

/** Data blocks carried after the ELF image of an executable.

    The file is the image (it ends where its own headers say), then the
    blocks' bytes, then an index of one entry per block (id, offset, size,
    CRC-32) and a trailer (index offset, count, version, payload start and a
    magic text), all little-endian. Every offset, size and count read back is
    checked against the file before anything is allocated. */
class TreskExecutablePayload
{
public:
    struct Block
    {
        juce::uint32 id = 0;
        juce::MemoryBlock data;
    };

    enum Status { found = 0, noPayload, damaged, noSuchBlock, unreadable };

    struct ReadResult
    {
        Status status = unreadable;
        juce::String reason;   // for damaged and unreadable
    };

    static constexpr juce::uint32 version = 1;
    static constexpr int indexEntrySize = 24;
    static constexpr int trailerSize = 40;
    static constexpr int maxBlocks = 64;

    /** The magic text at the end of the trailer (16 bytes). */
    static const char* magic();

    /** Reads block id of the file into data. */
    static ReadResult readBlock (const juce::File& file, juce::uint32 id, juce::MemoryBlock& data);

    /** Where the ELF image of the stream ends; false with a reason when the
        stream holds no ELF64 little-endian image that fits in it. */
    static bool findImageEnd (juce::InputStream& in, juce::uint64& imageEnd, juce::String& reason);

    /** The bytes of a copy of the source: its image without any payload it
        carried, then the blocks. Blocks of the source whose ids are in keep
        and that the new blocks do not replace are carried over. False with
        a reason when the source cannot be read as an image. */
    static bool build (const juce::File& source, const std::vector<Block>& blocks, juce::MemoryBlock& result,
                       juce::String& reason, const std::vector<juce::uint32>& keep = {});

    /** The payload bytes (blocks, index, trailer) for an image of the size. */
    static juce::MemoryBlock encode (juce::uint64 imageSize, const std::vector<Block>& blocks);
};
