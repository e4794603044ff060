#pragma once

#include <juce_core/juce_core.h>
#include <luabind/object.hpp>

/** The framework's memory block as scripts see it ("MemoryBlock"): it adds
    constructors and members that trade in Lua values, and no data. Sizes that
    scripts ask for are checked (never negative, never above the file limit);
    positions outside the block read 0 and write nothing. */
class LMemoryBlock : public juce::MemoryBlock
{
public:
    LMemoryBlock() = default;
    LMemoryBlock (const juce::MemoryBlock& other) : juce::MemoryBlock (other) {}
    LMemoryBlock (juce::MemoryBlock&& other) noexcept : juce::MemoryBlock (std::move (other)) {}

    /** size bytes, zeroed when zero is set (always, in fact: no script sees
        stale memory). A Lua error for a negative size or one above the limit. */
    LMemoryBlock (double size, bool zero);
    explicit LMemoryBlock (double size) : LMemoryBlock (size, true) {}

    /** The bytes of a Lua table (nothing for any other value). */
    explicit LMemoryBlock (const luabind::object& table);

    /** Pairs of hex digits; other characters are skipped. */
    explicit LMemoryBlock (const juce::String& hex);

    /** The byte count that scripts may ask for at most. */
    static size_t maxSize() noexcept;

    /** Inflates the bytes, trying zlib then gzip (or gzip then zlib) and
        then raw deflate; the first attempt that gives a byte wins. Fewer than
        four bytes give none. Throws TreskLuaArgumentError as "<where>: size
        out of range (n)" once an attempt passes maxBytes. */
    static juce::MemoryBlock decompress (const juce::MemoryBlock& source, bool gzipFirst,
                                         size_t maxBytes, const char* where);

    /** Deflates at level 9 as zlib or gzip; an empty block stays empty. */
    static juce::MemoryBlock compress (const juce::MemoryBlock& source, bool gzip);

    /** Registers "JMemoryBlock", "MemoryBlock" and "MemoryBlockData", and the
        empty "MemoryInputStream". */
    static void wrapForLua (lua_State* L);
    static void wrapMemoryInputStreamForLua (lua_State* L);
};
