/*
 * Packs and unpacks whole memory blocks with zlib. Packing takes a single deflate call, as the
 * largest possible output can be computed beforehand. Unpacking can't know its size, so it grows
 * the result round by round until the stream ends or the limit is passed. Both leave an empty
 * block on failure.
 */
#include "foundation/TreskZlib.h"

#include <zlib.h>

juce::MemoryBlock TreskZlib::compress (const void* data, size_t numBytes, int level)
{
    z_stream stream {};
    if (deflateInit2 (&stream, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};

    // The bound depends on the stream's settings, so it is asked after deflateInit2; with that
    // much room one Z_FINISH call can complete.
    juce::MemoryBlock result (deflateBound (&stream, (uLong) numBytes));
    stream.next_in = static_cast<Bytef*> (const_cast<void*> (data));
    stream.avail_in = (uInt) numBytes;
    stream.next_out = static_cast<Bytef*> (result.getData());
    stream.avail_out = (uInt) result.getSize();

    const bool finished = deflate (&stream, Z_FINISH) == Z_STREAM_END;
    result.setSize (finished ? (size_t) stream.total_out : 0);
    deflateEnd (&stream);
    return result;
}

bool TreskZlib::decompress (const void* data, size_t numBytes, juce::MemoryBlock& result, size_t maxOutputBytes)
{
    result.reset();

    z_stream stream {};
    if (inflateInit2 (&stream, 15) != Z_OK)
        return false;

    stream.next_in = static_cast<Bytef*> (const_cast<void*> (data));
    stream.avail_in = (uInt) numBytes;

    constexpr size_t chunk = 256 * 1024;
    size_t produced = 0;
    int status = Z_OK;

    while (status == Z_OK)
    {
        // One byte more than allowed tells an over-long content from one that fits.
        const auto room = juce::jmin (juce::jmax (chunk, produced), maxOutputBytes + 1 - produced);
        // With a limit of 1,000,000 the rooms are 262,144, 262,144 and 475,713; then 1,000,001
        // bytes are out, room is 0 and the size check below refuses.
        if (room == 0)
            break;

        result.setSize (produced + room);
        stream.next_out = static_cast<Bytef*> (result.getData()) + produced;
        stream.avail_out = (uInt) room;

        status = inflate (&stream, Z_NO_FLUSH);
        produced = (size_t) stream.total_out;

        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break;   // cut short
    }

    const bool ok = status == Z_STREAM_END && stream.avail_in == 0 && produced <= maxOutputBytes;
    inflateEnd (&stream);

    if (! ok)
    {
        result.reset();
        return false;
    }

    result.setSize (produced);
    return true;
}
