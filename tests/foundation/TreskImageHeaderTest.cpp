/*
 * Checks the reading of image sizes from the first bytes of PNG, JPEG and GIF data, and the
 * decision whether the decoded image would fit a byte limit. Small images are encoded in memory or
 * taken from a hand-written GIF, then patched or cut at known offsets to make headers that claim
 * too much or stop too early. A size that cannot be read is -1 and is not refused, while a GIF
 * with broken image data is refused whatever its size.
 */
#include <gtest/gtest.h>

#include "foundation/TreskImageHeader.h"
#include "foundation/TreskImageFiles.h"

#include "TreskImages.h"

#include <juce_graphics/juce_graphics.h>

namespace
{
    juce::MemoryBlock encoded (juce::ImageFileFormat&& format, int width, int height)
    {
        juce::MemoryBlock bytes;
        juce::MemoryOutputStream out (bytes, false);
        format.writeImageToStream (juce::Image (juce::Image::RGB, width, height, true), out);
        // The stream may reserve more than it has written; flushing trims the block to its real
        // length before it is returned.
        out.flush();
        return bytes;
    }

    juce::uint8* writableBytesOf (juce::MemoryBlock& block) { return static_cast<juce::uint8*> (block.getData()); }

    // JPEG stores its sizes high byte first: 60000 is 0xea60 and becomes 0xea, 0x60.
    void putBigEndian16 (juce::uint8* at, int value)
    {
        at[0] = (juce::uint8) (value >> 8);
        at[1] = (juce::uint8) value;
    }

    /** Where the first start-of-frame marker of a JPEG sits. */
    size_t frameMarkerOf (const juce::MemoryBlock& jpeg)
    {
        auto* b = static_cast<const juce::uint8*> (jpeg.getData());
        // Starts behind the two bytes of the start-of-image marker. The range ends at 0xc3 because
        // 0xc4 marks a Huffman table, not a frame.
        for (size_t i = 2; i + 1 < jpeg.getSize(); ++i)
            if (b[i] == 0xff && b[i + 1] >= 0xc0 && b[i + 1] <= 0xc3)
                return i;
        // Cannot be a real position, as the search starts at 2, so the caller takes it as not
        // found.
        return 0;
    }

    // A GIF of one pixel: screen descriptor with a palette of two, a
    // graphic control extension, the image descriptor and its data.
    const juce::uint8 oneByOneGif[] =
    {
        'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,
        0, 0, 0, 0xff, 0xff, 0xff,
        '!', 0xf9, 4, 1, 0, 0, 0, 0,
        ',', 0, 0, 0, 0, 1, 0, 1, 0, 0,
        2, 2, 0x44, 1, 0, ';'
    };

    // Where the image descriptor's width lies in oneByOneGif.
    constexpr size_t gifImageWidth = 19 + 8 + 5;
}

TEST (TreskImageHeader, TheSizeIsReadAsTheFrameworksReadersWouldMakeIt)
{
    auto png = encoded (juce::PNGImageFormat(), 7, 3);
    auto jpeg = encoded (juce::JPEGImageFormat(), 5, 9);
    const juce::MemoryBlock gif (oneByOneGif, sizeof (oneByOneGif));

    // What the header says is what the framework's reader makes. Its GIF
    // reader reads before its buffer at the first block (undefined behaviour
    // that the sanitized build stops at), so the GIF is not decoded here.
    struct Case { const char* what; const juce::MemoryBlock& bytes; juce::int64 pixels; bool decode; };
    // The pixel counts are the products of the encoded sizes: 7 by 3 is 21 and 5 by 9 is 45.
    const Case cases[] = { { "png", png, 21, true }, { "jpeg", jpeg, 45, true }, { "gif", gif, 1, false } };

    for (auto& c : cases)
    {
        EXPECT_EQ (TreskImageHeader::announcedPixels (c.bytes.getData(), c.bytes.getSize()), c.pixels) << c.what;
        // Even the largest of these needs only 45 * 4 = 180 bytes.
        EXPECT_TRUE (TreskImageHeader::fits (c.bytes.getData(), c.bytes.getSize(), 1024)) << c.what;

        if (c.decode)
        {
            const auto decoded = juce::ImageFileFormat::loadFrom (c.bytes.getData(), c.bytes.getSize());
            EXPECT_EQ ((juce::int64) decoded.getWidth() * decoded.getHeight(), c.pixels) << c.what;
        }
    }
}

TEST (TreskImageHeader, HeadersThatAnnounceTooManyPixelsDoNotFit)
{
    auto png = encoded (juce::PNGImageFormat(), 2, 2);
    // The width lies at bytes 16 to 19 and the height at 20 to 23, high byte first. 100000 is
    // 0x000186a0, so the shifts by 24, 16, 8 and 0 write 00, 01, 86, a0.
    for (int i = 0; i < 4; ++i)
    {
        writableBytesOf (png)[16 + i] = (juce::uint8) (100000 >> (24 - 8 * i));
        writableBytesOf (png)[20 + i] = (juce::uint8) (100000 >> (24 - 8 * i));
    }

    auto jpeg = encoded (juce::JPEGImageFormat(), 2, 2);
    const auto frame = frameMarkerOf (jpeg);
    ASSERT_GT (frame, 0u);
    // Behind the marker come two bytes of length and one of precision, so the height is at 5 and
    // the width at 7.
    putBigEndian16 (writableBytesOf (jpeg) + frame + 5, 60000);
    putBigEndian16 (writableBytesOf (jpeg) + frame + 7, 60000);

    juce::MemoryBlock gif (oneByOneGif, sizeof (oneByOneGif));
    // The width is at 32: 19 bytes of screen header and palette, 8 of control extension, and 5 of
    // the image descriptor. The height follows two bytes later, and 0xff twice makes 65535.
    for (size_t i : { gifImageWidth, gifImageWidth + 2 })
    {
        writableBytesOf (gif)[i] = 0xff;
        writableBytesOf (gif)[i + 1] = 0xff;
    }

    // Each with the length of its header.
    struct Case { const char* what; const juce::MemoryBlock& bytes; juce::int64 pixels; size_t header; };
    // 100000 squared is beyond 32 bits, so the count has to be kept in 64. Each header length ends
    // just after the last byte the reader needs, which for the GIF includes the flags behind its
    // height.
    const Case cases[] =
    {
        { "png",  png,  10000000000,     24 },
        { "jpeg", jpeg, 3600000000,      frame + 9 },
        { "gif",  gif,  65535LL * 65535, gifImageWidth + 5 },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (TreskImageHeader::announcedPixels (c.bytes.getData(), c.bytes.getSize()), c.pixels) << c.what;
        // The limit is 268435456 bytes, or 67108864 pixels of four bytes, far below all three
        // sizes.
        EXPECT_FALSE (TreskImageHeader::fits (c.bytes.getData(), c.bytes.getSize(), (size_t) 256 << 20)) << c.what;
        // Only the header is needed: cut after it, the answer is the same.
        EXPECT_FALSE (TreskImageHeader::fits (c.bytes.getData(), c.header, (size_t) 256 << 20)) << c.what;
        // One byte less and the size is unknown, which shows that the header lengths in the table
        // are exact.
        EXPECT_EQ (TreskImageHeader::announcedPixels (c.bytes.getData(), c.header - 1), -1) << c.what;
    }

    // At four bytes a pixel, exactly the limit still fits.
    EXPECT_TRUE (TreskImageHeader::fits (oneByOneGif, sizeof (oneByOneGif), 4));
    EXPECT_FALSE (TreskImageHeader::fits (oneByOneGif, sizeof (oneByOneGif), 3));
}

// An unknown size is not a refusal: -1 fits even a limit of 0, and such bytes are left for the
// decoder to judge.
TEST (TreskImageHeader, OtherBytesAndCutHeadersAnnounceNothing)
{
    auto png = encoded (juce::PNGImageFormat(), 2, 2);
    auto jpeg = encoded (juce::JPEGImageFormat(), 2, 2);
    const juce::MemoryBlock text ("not an image at all", 19);

    struct Case { const char* what; const void* data; size_t size; };
    // The first row pairs a null pointer with a size, so the pointer itself has to be checked. The
    // cut rows end inside a field: the PNG at 22 has only half of its height, and the GIF stops
    // one byte into its own.
    const Case cases[] =
    {
        { "nothing",              nullptr,               100 },
        { "no bytes",             png.getData(),         0 },
        { "text",                 text.getData(),        text.getSize() },
        { "png signature only",   png.getData(),         8 },
        { "png cut in its size",  png.getData(),         22 },
        { "jpeg start only",      jpeg.getData(),        3 },
        { "gif screen only",      oneByOneGif,           13 },
        { "gif cut in its image", oneByOneGif,           gifImageWidth + 3 },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (TreskImageHeader::announcedPixels (c.data, c.size), -1) << c.what;
        EXPECT_TRUE (TreskImageHeader::fits (c.data, c.size, 0)) << c.what;
    }
}

TEST (TreskImageHeader, GifsWhoseDataTheFrameworksReaderWouldRunPastDoNotFit)
{
    // Offsets in oneByOneGif: the image's flags, its code size, its block.
    constexpr size_t flags = gifImageWidth + 4, codeSize = flags + 1, block = codeSize + 1;
    // Works on a fresh copy each time, so one row's change does not reach the next.
    auto changed = [] (size_t at, juce::uint8 value)
    {
        juce::MemoryBlock b (oneByOneGif, sizeof (oneByOneGif));
        static_cast<juce::uint8*> (b.getData())[at] = value;
        return b;
    };

    const juce::MemoryBlock whole (oneByOneGif, sizeof (oneByOneGif));
    // Holds its bytes by value, since rows are built from temporaries.
    struct Case { const char* what; juce::MemoryBlock bytes; bool fits; };
    // Refusals come from an empty size, a code size of 12, a block length of 200 that runs past
    // the 43 bytes, or a chain of blocks without its closing zero. Data that stops before the
    // first block still fits: flags of 0x87 announce a local palette of 256 colours, or 768 bytes,
    // and the data ends inside it.
    const Case cases[] =
    {
        { "whole",                 whole,                                    true },
        { "35 bytes, short block", treskShortBlockGif(),                     false },
        { "no width",              changed (gifImageWidth, 0),               false },
        { "no height",             changed (gifImageWidth + 2, 0),           false },
        { "code size 12",          changed (codeSize, 12),                   false },
        { "code size 8",           changed (codeSize, 8),                    true },
        { "block past the end",    changed (block, 200),                     false },
        { "never ended",           { oneByOneGif, block + 3 },               false },
        { "cut at its code size",  { oneByOneGif, codeSize },                true },
        { "a local palette cut",   { changed (flags, 0x87).getData(), codeSize + 4 }, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // One pixel needs 4 of the 1024 bytes, so a refusal of the patched one-pixel rows comes
        // from their structure, not from the limit.
        EXPECT_EQ (TreskImageHeader::fits (c.bytes.getData(), c.bytes.getSize(), 1024), c.fits);

        // Refused bytes are never decoded; the sanitized build would stop in
        // the framework's reader otherwise.
        if (! c.fits)
            EXPECT_TRUE (TreskImageFiles::decode (c.bytes.getData(), c.bytes.getSize(), 1024).isNull());
    }
}
