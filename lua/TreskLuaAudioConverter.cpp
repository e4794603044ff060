/*
 * Turns raw little-endian sample bytes into float audio, and a reader's audio into unsigned 8-bit
 * bytes, for scripts. The six decoders share one template, which works out how many samples fit
 * each channel and gives the bytes of each sample to a small lambda that scales it. The other way,
 * convertToUInt8 reads in chunks and puts each float through toUInt8. wrapForLua registers the
 * methods with a Lua state.
 */
#include "lua/TreskLuaAudioConverter.h"

#include <luabind/luabind.hpp>

#include "lua_api/TreskClampedInt64.h"
#include "lua_api/TreskLuaCollector.h"
#include "lua_api/TreskLuaLimits.h"
#include "lua_api/TreskLuaValues.h"
#include "lua_api/TreskScriptClass.h"

#include <cmath>

namespace ConverterCore
{
    using juce::int64;
    using juce::uint8;
    using Buffer = TreskLuaAudioConverter::Buffer;

    // With a 10-byte block of 2-byte samples, n = 4, c = 2, the flag false and room for 4 samples,
    // the block holds 5 samples: channel 0 gets samples 0 to 3 and channel 1 only sample 4. The
    // rest of channel 1 keeps what it held.
    template <int bytesPerSample, class Convert>
    void decode (const juce::MemoryBlock& block, Buffer& buffer, int n, int c, bool oneChannelOfData, Convert convert)
    {
        if (n < 1 || c < 1)
            return;

        // The division drops an incomplete sample at the end of the block.
        const auto wholeSamples = (int64) (block.getSize() / (size_t) bytesPerSample);
        const auto room = (int64) juce::jmin (n, buffer.getNumSamples());
        const auto channels = juce::jmin (c, buffer.getNumChannels());
        auto* bytes = static_cast<const uint8*> (block.getData());

        for (int k = 0; k < channels; ++k)
        {
            // The cast comes before the product: k * n can pass the range of an int.
            const auto first = oneChannelOfData || c == 1 ? (int64) 0 : (int64) k * n;
            // A channel that starts past the end of the block gives a negative difference, which
            // becomes a count of 0.
            const auto count = juce::jlimit ((int64) 0, room, wholeSamples - first);
            const uint8* from = bytes + first * bytesPerSample;
            float* to = buffer.getWritePointer (k);

            for (int64 i = 0; i < count; ++i)
                to[i] = convert (from + i * bytesPerSample);
        }
    }

    // The scales passed in are powers of two, so the reciprocal is exact and multiplying by it
    // equals dividing.
    constexpr float inverse (double scale) { return (float) (1.0 / scale); }

    //==========================================================================
    /** Samples read into the working buffer at once. */
    constexpr int chunkSamples = 65536;
}

void TreskLuaAudioConverter::convertInt8 (const juce::MemoryBlock& source, Buffer& destination, int n, int c, bool one) const
{
    ConverterCore::decode<1> (source, destination, n, c, one, [] (const juce::uint8* p)
    {
        // The signed cast makes byte 0x80 -128, which gives -1.0; 0x7F gives 127 / 128 =
        // 0.9921875.
        return (float) (juce::int8) p[0] * ConverterCore::inverse (128.0);
    });
}

void TreskLuaAudioConverter::convertUInt8 (const juce::MemoryBlock& source, Buffer& destination, int n, int c, bool one) const
{
    ConverterCore::decode<1> (source, destination, n, c, one, [] (const juce::uint8* p)
    {
        return (float) ((int) p[0] - 128) * ConverterCore::inverse (128.0);
    });
}

void TreskLuaAudioConverter::convertInt16 (const juce::MemoryBlock& source, Buffer& destination, int n, int c, bool one) const
{
    ConverterCore::decode<2> (source, destination, n, c, one, [] (const juce::uint8* p)
    {
        // The 16-bit cast brings the sign back: bytes 00 80 join to 0x8000, become -32768 and give
        // -1.0.
        return (float) (juce::int16) (p[0] | (p[1] << 8)) * ConverterCore::inverse (32768.0);
    });
}

void TreskLuaAudioConverter::convertUInt16 (const juce::MemoryBlock& source, Buffer& destination, int n, int c, bool one) const
{
    ConverterCore::decode<2> (source, destination, n, c, one, [] (const juce::uint8* p)
    {
        return (float) (p[0] | (p[1] << 8)) * ConverterCore::inverse (65536.0);
    });
}

void TreskLuaAudioConverter::convertInt24 (const juce::MemoryBlock& source, Buffer& destination, int n, int c, bool one) const
{
    ConverterCore::decode<3> (source, destination, n, c, one, [] (const juce::uint8* p)
    {
        // The three bytes fill the top of a 32-bit word, so that the shift back down copies the
        // sign bit: 00 00 80 becomes 0x80000000, then -8388608, which gives -1.0.
        const auto value = (juce::int32) ((juce::uint32) p[0] << 8 | (juce::uint32) p[1] << 16 | (juce::uint32) p[2] << 24) >> 8;
        return (float) value * ConverterCore::inverse (8388608.0);
    });
}

void TreskLuaAudioConverter::convertInt32 (const juce::MemoryBlock& source, Buffer& destination, int n, int c, bool one) const
{
    ConverterCore::decode<4> (source, destination, n, c, one, [] (const juce::uint8* p)
    {
        // A float holds 24 significant bits, so large values are rounded: 2147483647 gives exactly
        // 1.0.
        return (float) (juce::int32) juce::ByteOrder::littleEndianInt (p) * ConverterCore::inverse (2147483648.0);
    });
}

juce::uint8 TreskLuaAudioConverter::toUInt8 (float sample) noexcept
{
    // Clamping does not remove a NaN, and converting one to an integer is undefined.
    if (std::isnan (sample))
        return 128;

    // The product needs a double: as a float the factor rounds up to 2^31, which no int32 holds. A
    // sample of 0.5 scales to 1073741823.5, rounds to 1073741824, has the top byte 64 and returns
    // 192; 1.0 returns 255 and -1.0 returns 0.
    const auto scaled = std::nearbyint ((double) juce::jlimit (-1.0f, 1.0f, sample) * 2147483647.0);
    return (juce::uint8) (((juce::int32) scaled >> 24) + 128);
}

juce::MemoryBlock TreskLuaAudioConverter::convertToUInt8 (juce::AudioFormatReader* reader, int n, juce::int64 start, int,
                                                          bool) const
{
    if (n < 1)
        return {};

    // Checked before the allocation, so that a huge n ends in a script error and reserves nothing.
    TreskLuaLimits::checkBytes (n, "TreskLuaAudioConverter:convertToUInt8", "samples", n);
    juce::MemoryBlock result ((size_t) n, true);

    if (reader == nullptr)
        return result;

    // Read in chunks, from where the framework's sums cannot overflow: before
    // the start and past the end it reads silence.
    auto* bytes = static_cast<juce::uint8*> (result.getData());
    juce::AudioBuffer<float> working (1, juce::jmin (n, ConverterCore::chunkSamples));
    const auto length = juce::jmax (reader->lengthInSamples, (juce::int64) 0);

    for (int done = 0; done < n;)
    {
        const int count = juce::jmin (n - done, ConverterCore::chunkSamples);
        // With start = -100 and n = 50 the position is raised to -50: the 50 samples read still
        // lie wholly before the start, so the result is the same silence.
        const auto position = start >= length ? length : juce::jlimit ((juce::int64) -count, length, start + done);

        // Keeps the previous chunk's samples from showing through wherever the read writes
        // nothing.
        working.clear();
        reader->read (&working, 0, count, position, true, true);

        const float* samples = working.getReadPointer (0);
        for (int i = 0; i < count; ++i)
            bytes[done + i] = toUInt8 (samples[i]);

        done += count;
    }

    return result;
}

namespace ConverterMembers
{
    using C = TreskLuaAudioConverter;

    // Registered in place of the member, which has no lua_State: the size of the new block is
    // reported to the collector together with the state.
    LMemoryBlock convertToUInt8 (const C& c, lua_State* L, juce::AudioFormatReader* reader, int n, TreskClampedInt64 start,
                                 int channel, bool flag)
    {
        LMemoryBlock block = TreskLuaValues::forLua (c.convertToUInt8 (reader, n, start, channel, flag));
        TreskLuaCollector::made (L, (double) block.getSize());
        return block;
    }
}

void TreskLuaAudioConverter::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using C = TreskLuaAudioConverter;

    TreskLuaArgs::installErrorHandler();

    module (L)
    [
        TreskScriptHandles::scriptClass<C> ("TreskLuaAudioConverter")
            .def (constructor<>())
            .def ("convertInt8", &C::convertInt8)
            .def ("convertUInt8", &C::convertUInt8)
            .def ("convertInt16", &C::convertInt16)
            .def ("convertUInt16", &C::convertUInt16)
            .def ("convertInt24", &C::convertInt24)
            .def ("convertInt32", &C::convertInt32)
            .def ("convertToUInt8", &ConverterMembers::convertToUInt8)
    ];
}
