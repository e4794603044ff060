// The audio sample converter in real Lua on a loaded panel: raw bytes into
// buffers, and audio read from a WAV file written here back into bytes.

#include "../lua_api/TreskScriptBindingsFixture.h"
#include "../lua_api/TreskScriptCases.h"
#include "TreskWavFiles.h"

#include "lua/TreskLuaAudioConverter.h"

#include <cmath>

namespace
{
    // Builds a block and a buffer as Lua globals, runs the converter on them from script, and
    // reads the result from the C++ object behind the buffer. Both globals are assigned anew for
    // each case, so no samples carry over.
    class TreskLuaAudioConverterTest : public TreskScriptBindingsTest
    {
    protected:
        /** What a buffer of that shape, filled with 9 (untouched samples show
            it), holds after the converter's call on the bytes. */
        std::vector<std::vector<float>> converted (const std::vector<int>& bytes, int channels, int samples,
                                                   const std::string& call)
        {
            // Lua accepts the comma left after the last byte, so { 1, 2 } may become {1,2,}
            // without a special case.
            std::string table;
            for (auto b : bytes)
                table += std::to_string (b) + ",";

            EXPECT_TRUE (run ("block = MemoryBlock.fromLuaTable({" + table + "}) "
                              "buf = AudioSampleBuffer(" + std::to_string (channels) + ", " + std::to_string (samples) + ")"));
            // A global that is not a buffer ends the case with an empty result, which matches no
            // expected list, as those have at least one channel.
            auto* buffer = global<juce::AudioBuffer<float>> ("buf");
            if (buffer == nullptr)
                return {};

            // The samples here convert to values from -1 to 1, so a 9 still there after the call
            // was not written. The fill has to stand between making the buffer and the call.
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < samples; ++i)
                    buffer->setSample (c, i, 9.0f);

            EXPECT_TRUE (run ("converter:" + call)) << call << ": " << lua->getLastError();

            std::vector<std::vector<float>> result ((size_t) channels);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < samples; ++i)
                    result[(size_t) c].push_back (buffer->getSample (c, i));
            return result;
        }
    };
}

TEST_F (TreskLuaAudioConverterTest, BytesBecomeSamplesWhereTheyFit)
{
    struct Case
    {
        std::string call;
        std::vector<int> bytes;
        // The buffer's own shape, which may differ from the counts named in the call.
        int channels, samples;
        std::vector<std::vector<float>> expected;
    };

    // A call names the samples per channel, then the channels. Bytes are little-endian: 0x00, 0x80
    // is 0x8000, which gives -1 as Int16 but 32768 / 65536 = 0.5 as UInt16, while UInt8 is centred
    // on 128, so 0xFF gives 127 / 128. With the flag true, every channel takes the same run from
    // the block's start. In the last case the second channel's run would begin at sample 2^31 - 1,
    // a byte offset beyond 32 bits and far past the block, so its sample stays 9.
    const Case cases[] =
    {
        { "convertInt16(block, buf, 2, 1, true)",   { 0x00, 0x80, 0xFF, 0x7F }, 1, 2, { { -1.0f, 0.999969482421875f } } },
        { "convertUInt16(block, buf, 2, 1, true)",  { 0x00, 0x80, 0x00, 0x00 }, 1, 2, { { 0.5f, 0.0f } } },
        { "convertUInt8(block, buf, 3, 1, false)",  { 0x80, 0x00, 0xFF },       1, 3, { { 0.0f, -1.0f, 0.9921875f } } },
        { "convertInt8(block, buf, 2, 1, true)",    { 0x40, 0xC0 },             1, 2, { { 0.5f, -0.5f } } },
        { "convertInt24(block, buf, 2, 1, true)",   { 0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F }, 1, 2,
          { { -1.0f, 8388607.0f / 8388608.0f } } },
        { "convertInt32(block, buf, 1, 2, true)",   { 0x00, 0x00, 0x00, 0x40 }, 2, 1, { { 0.5f }, { 0.5f } } },
        { "convertInt32(block, buf, 1, 1, true)",   { 0x00, 0x00, 0x00, 0x80 }, 1, 1, { { -1.0f } } },

        // Flag false: channel k takes the block's k-th run of n samples.
        { "convertInt8(block, buf, 2, 2, false)",   { 1, 2, 3, 4 },             2, 2,
          { { 1 / 128.0f, 2 / 128.0f }, { 3 / 128.0f, 4 / 128.0f } } },
        { "convertInt8(block, buf, 2, 2, false)",   { 1, 2, 3 },                2, 2, { { 1 / 128.0f, 2 / 128.0f }, { 3 / 128.0f, 9 } } },
        { "convertInt8(block, buf, 2, 2, true)",    { 1, 2, 3, 4 },             2, 2,
          { { 1 / 128.0f, 2 / 128.0f }, { 1 / 128.0f, 2 / 128.0f } } },

        // Only whole samples of the block, only the buffer's channels and samples.
        { "convertInt16(block, buf, 4, 1, true)",   { 0x00, 0x40, 0x00 },       1, 4, { { 0.5f, 9, 9, 9 } } },
        { "convertInt8(block, buf, 2, 2, true)",    { 0x40, 0x40 },             1, 2, { { 0.5f, 0.5f } } },
        { "convertInt8(block, buf, 4, 1, true)",    { 0x40, 0x40, 0x40, 0x40 }, 1, 2, { { 0.5f, 0.5f } } },
        { "convertInt8(block, buf, 0, 1, true)",    { 0x40 },                   1, 1, { { 9 } } },
        { "convertInt8(block, buf, 1, 0, true)",    { 0x40 },                   1, 1, { { 9 } } },
        { "convertInt8(block, buf, -1, -1, false)", { 0x40 },                   1, 1, { { 9 } } },
        { "convertInt32(block, buf, 2^31 - 1, 2, false)", { 0, 0, 0, 0x40 },    2, 1, { { 0.5f }, { 9 } } },
    };

    // Compared exactly: the expected values are whole numbers over powers of two, which a float
    // holds without rounding.
    for (auto& c : cases)
        EXPECT_EQ (converted (c.bytes, c.channels, c.samples, c.call), c.expected) << c.call;
}

TEST_F (TreskLuaAudioConverterTest, AudioBecomesUnsignedBytes)
{
    const auto wav = writeWavFile (home.getChildFile ("four.wav"), { { 0.0f, 0.5f, -0.5f, 1.0f } });
    // The path goes into a single-quoted Lua string as it is, so it must hold no quote or
    // backslash. The cases share the reader r, and each names its own start.
    ASSERT_TRUE (run ("r = afm:createReaderFor(File('" + wav.getFullPathName().toStdString() + "'))"));

    // After the reader come the sample count and the first sample. Positions outside the file read
    // as silence, byte 80: three samples from 2 give 40, ff and then 80. Without a reader the
    // bytes are 00 instead, and a count of zero or less gives an empty block.
    expectScriptCases ([this] (const std::string& e) { return eval (e); }, {
        { "converter:convertToUInt8(r, 4, 0, 0, false):toHexString(1)",      "80 c0 40 ff" },
        { "converter:convertToUInt8(r, 4, 0, 1, true):toHexString(1)",       "80 c0 40 ff" },
        { "converter:convertToUInt8(r, 3, 2, 0, false):toHexString(1)",      "40 ff 80" },
        { "converter:convertToUInt8(r, 2, -1, 0, false):toHexString(1)",     "80 80" },
        { "converter:convertToUInt8(r, 2, 2^62, 0, false):toHexString(1)",   "80 80" },
        { "converter:convertToUInt8(nil, 4, 0, 0, false):toHexString(1)",    "00 00 00 00" },
        { "converter:convertToUInt8(nil, 0, 0, 0, false):getSize()",         "0" },
        { "converter:convertToUInt8(nil, -1, 0, 0, false):getSize()",        "0" },
        { "class_info(converter:convertToUInt8(nil, 1, 0, 0, false)).name",  "MemoryBlock" },
        { "class_info(TreskLuaAudioConverter()).name",                       "TreskLuaAudioConverter" },
    });

    // The count is checked even with no reader, where a small count would just give zeros.
    EXPECT_EQ (eval ("converter:convertToUInt8(nil, 3e8, 0, 0, false)"),
               "error: TreskLuaAudioConverter:convertToUInt8: samples out of range (300000000)");

    // Long reads go through in parts.
    const auto longWav = writeWavFile (home.getChildFile ("long.wav"), { std::vector<float> (200000, 0.5f) });
    // One sample more than the file holds: bytes 0 and 199999 are the file's 0.5 (128 + 64 = 192),
    // and byte 200000 is silence, 128.
    ASSERT_TRUE (run ("long = converter:convertToUInt8(afm:createReaderFor(File('" + longWav.getFullPathName().toStdString()
                      + "')), 200001, 0, 0, false)"));
    EXPECT_EQ (eval ("long:getSize() .. ' ' .. long:getByte(0) .. ' ' .. long:getByte(199999) .. ' ' .. long:getByte(200000)"),
               "200001 192 192 128");
}

TEST (TreskLuaAudioConverterBytes, SamplesRoundToTheEvenNeighbourBeforeTheirTopByte)
{
    // One byte step is 1/128. Half a step up, 1/256, still gives 128, but half a step down gives
    // 127, so the lower bits are dropped and not rounded to the nearest byte. Samples beyond full
    // scale clip to 0 or 255, and NaN becomes silence.
    const std::pair<float, int> cases[] = { { 0.0f, 128 }, { 1.0f, 255 }, { -1.0f, 0 }, { 0.5f, 192 }, { -0.5f, 64 },
                                            { -1.0f / 256.0f, 127 }, { 1.0f / 256.0f, 128 }, { 4.0f, 255 },
                                            { -4.0f, 0 }, { std::nanf (""), 128 } };

    for (auto [sample, byte] : cases)
        EXPECT_EQ ((int) TreskLuaAudioConverter::toUInt8 (sample), byte) << sample;
}
