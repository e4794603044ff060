#include "foundation/TreskImageHeader.h"

namespace
{
    using juce::int64;

    class Bytes
    {
    public:
        Bytes (const void* d, size_t n) : data (static_cast<const juce::uint8*> (d)), size (d != nullptr ? n : 0) {}

        bool has (size_t position, size_t count) const   { return position <= size && count <= size - position; }
        juce::uint8 at (size_t position) const           { return data[position]; }

        int64 bigEndian32 (size_t p) const    { return ((int64) at (p) << 24) | (at (p + 1) << 16) | (at (p + 2) << 8) | at (p + 3); }
        int64 bigEndian16 (size_t p) const    { return (at (p) << 8) | at (p + 1); }
        int64 littleEndian16 (size_t p) const { return at (p) | (at (p + 1) << 8); }

        bool startsWith (const char* text, size_t length) const
        {
            return has (0, length) && std::memcmp (data, text, length) == 0;
        }

    private:
        const juce::uint8* data;
        size_t size;
    };

    // The image header chunk follows the signature: length, type, width, height.
    int64 pngPixels (const Bytes& b)
    {
        if (! b.has (0, 24))
            return -1;

        return b.bigEndian32 (16) * b.bigEndian32 (20);
    }

    // The first frame header (any start-of-frame marker but C4, C8 and CC)
    // before the scan; markers without a length are skipped.
    int64 jpegPixels (const Bytes& b)
    {
        size_t p = 2;

        while (b.has (p, 4))
        {
            if (b.at (p) != 0xff)
                return -1;

            const auto marker = b.at (p + 1);

            if (marker == 0xff)
            {
                ++p;
                continue;
            }

            if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8))
            {
                p += 2;
                continue;
            }

            if (marker == 0xd9 || marker == 0xda)
                return -1;

            const auto length = (size_t) b.bigEndian16 (p + 2);
            const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;

            if (frame)
                return b.has (p + 5, 4) ? b.bigEndian16 (p + 5) * b.bigEndian16 (p + 7) : -1;

            if (length < 2)
                return -1;

            p += 2 + length;
        }

        return -1;
    }

    // As the framework's reader goes: the screen descriptor, a global
    // palette, then blocks up to the first image descriptor, which it
    // decodes. Where that descriptor starts (after its ','), or 0 when the
    // bytes end or the trailer comes first.
    size_t gifImageDescriptor (const Bytes& b)
    {
        if (! b.has (6, 7))
            return 0;

        size_t p = 13;

        if ((b.at (10) & 0x80) != 0)
            p += 3 * ((size_t) 2 << (b.at (10) & 7));

        while (b.has (p, 1))
        {
            const auto kind = b.at (p++);

            if (kind == ';')
                return 0;

            if (kind == '!')
            {
                ++p;   // the label

                while (b.has (p, 1) && b.at (p) != 0)
                    p += 1 + (size_t) b.at (p);

                ++p;
                continue;
            }

            if (kind == ',')
                return p;
        }

        return 0;
    }

    // The image takes the size of its descriptor.
    int64 gifPixels (const Bytes& b)
    {
        const auto p = gifImageDescriptor (b);
        return p != 0 && b.has (p, 9) ? b.littleEndian16 (p + 4) * b.littleEndian16 (p + 6) : -1;
    }

    // Whether the framework's reader stays inside its tables and buffers on
    // the first image. It reads no image from bytes that end before its
    // descriptor, its palette or its code size, but once it decodes, it
    // takes an image of no pixels, a code size above 8 (tables of more
    // codes than it holds) or data blocks that end early or are never ended
    // (its bit position then runs on past its buffer) as they come.
    bool gifDecodesSafely (const Bytes& b)
    {
        auto p = gifImageDescriptor (b);

        if (p == 0 || ! b.has (p, 9))
            return true;

        if (b.littleEndian16 (p + 4) == 0 || b.littleEndian16 (p + 6) == 0)
            return false;

        const auto flags = b.at (p + 8);
        p += 9;

        if ((flags & 0x80) != 0)
            p += 3 * ((size_t) 2 << (flags & 7));

        if (! b.has (p, 1))
            return true;

        if (b.at (p++) > 8)
            return false;

        while (b.has (p, 1))
        {
            const auto length = (size_t) b.at (p);

            if (length == 0)
                return true;

            if (! b.has (p + 1, length))
                return false;

            p += 1 + length;
        }

        return false;
    }

    bool isGif (const Bytes& b)
    {
        return b.startsWith ("GIF87a", 6) || b.startsWith ("GIF89a", 6);
    }
}

juce::int64 TreskImageHeader::announcedPixels (const void* data, size_t numBytes)
{
    const Bytes b (data, numBytes);

    if (b.startsWith ("\x89PNG\r\n\x1a\n", 8))
        return pngPixels (b);

    if (b.has (0, 3) && b.at (0) == 0xff && b.at (1) == 0xd8 && b.at (2) == 0xff)
        return jpegPixels (b);

    if (isGif (b))
        return gifPixels (b);

    return -1;
}

bool TreskImageHeader::fits (const void* data, size_t numBytes, size_t maxBytes)
{
    const auto pixels = announcedPixels (data, numBytes);

    if (pixels >= 0 && (double) pixels * 4.0 > (double) maxBytes)
        return false;

    const Bytes b (data, numBytes);
    return ! isGif (b) || gifDecodesSafely (b);
}
