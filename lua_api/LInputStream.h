#pragma once

#include <juce_core/juce_core.h>

struct lua_State;

/** The script class "InputStream", and the bounded reads that every binding
    reading a whole stream, file or URL uses: a script never makes the
    program hold more than the script byte limit at once, whatever the
    source claims or never stops giving (a device, a server). */
struct LInputStream
{
    /** Appends the stream's bytes to the block, at most maxBytes of them (all
        that are left for a negative count); raises "<where>: size out of
        range (n)" when the block would pass the byte limit. The bytes read. */
    static size_t readInto (juce::InputStream& in, juce::MemoryBlock& block, juce::int64 maxBytes, const char* where);

    /** The rest of the stream as text, read as the framework reads a whole
        stream (a byte-order mark chooses the encoding, else UTF-8). */
    static juce::String readText (juce::InputStream& in, const char* where);

    /** Registers "InputStream". */
    static void wrapForLua (lua_State* L);
};
