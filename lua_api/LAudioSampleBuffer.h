#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

struct lua_State;

/** The script class "AudioSampleBuffer" (the framework's float buffer), and
    the checks that every binding reading or writing one makes: no channel,
    start or count of a script reaches the framework unless it lies inside
    the buffer, which checks them only in debug builds. */
struct LAudioSampleBuffer
{
    using Buffer = juce::AudioBuffer<float>;

    /** Raises "<where>: <argument> out of range (n)" unless the buffer has
        the channel. */
    static void checkChannel (const Buffer& buffer, int channel, const char* where, const char* argument = "channel");

    /** Raises "<where>: <start> out of range (n)" or "<where>: <count> out
        of range (n)" unless the samples start .. start + count - 1 lie in
        the buffer (a count of 0 anywhere up to its end). */
    static void checkSamples (const Buffer& buffer, int start, int count, const char* where,
                              const char* startArgument = "start", const char* countArgument = "count");

    /** Raises the out-of-range error for a negative channel count or sample
        count, or a shape beyond a script's byte limit. */
    static void checkShape (double channels, double samples, const char* where);

    /** Registers "AudioSampleBuffer". */
    static void wrapForLua (lua_State* L);
};
