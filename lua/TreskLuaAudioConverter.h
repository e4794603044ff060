#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include "lua_api/TreskScriptTarget.h"

struct lua_State;

/** Raw sample bytes to audio and back, behind the global `converter`.

    The decoders read n little-endian samples of the block into c channels of
    the buffer: with the flag true (or one channel) every channel gets the
    block's first n samples; with it false, channel k gets samples k * n to
    k * n + n - 1. They write only what fits (whole samples of the block, the
    buffer's channels and samples) and nothing for n or c below 1. */
class TreskLuaAudioConverter : public TreskScriptTarget
{
public:
    using Buffer = juce::AudioBuffer<float>;

    TreskLuaAudioConverter() = default;

    void convertInt8 (const juce::MemoryBlock& source, Buffer& destination, int n, int c, bool oneChannelOfData) const;
    void convertUInt8 (const juce::MemoryBlock& source, Buffer& destination, int n, int c, bool oneChannelOfData) const;
    void convertInt16 (const juce::MemoryBlock& source, Buffer& destination, int n, int c, bool oneChannelOfData) const;
    void convertUInt16 (const juce::MemoryBlock& source, Buffer& destination, int n, int c, bool oneChannelOfData) const;
    void convertInt24 (const juce::MemoryBlock& source, Buffer& destination, int n, int c, bool oneChannelOfData) const;
    void convertInt32 (const juce::MemoryBlock& source, Buffer& destination, int n, int c, bool oneChannelOfData) const;

    /** n samples of the reader's first channel from the start, as unsigned
        8-bit bytes (128 for silence); n zero bytes without a reader, none for
        n below 1. The channel and the flag change nothing. Raises the
        out-of-range error for n beyond a script's byte limit. */
    juce::MemoryBlock convertToUInt8 (juce::AudioFormatReader* reader, int n, juce::int64 start, int channel,
                                      bool flag) const;

    /** The byte of one sample: clamped to -1 .. 1, scaled to 32 bits with a
        half going to the even neighbour, its top byte offset by 128. */
    static juce::uint8 toUInt8 (float sample) noexcept;

    static void wrapForLua (lua_State* L);

private:
    JUCE_DECLARE_NON_COPYABLE (TreskLuaAudioConverter)
};
