#pragma once

#include <juce_graphics/juce_graphics.h>

#include <luabind/object.hpp>

struct lua_State;
class LMemoryBlockData;

/** The framework's typeface as the script class "Typeface", and its counted
    pointer as "TypefacePtr" (what a font is made from). */
struct LTypeface
{
    /** The pointer as a script value: nil for none. */
    static luabind::object pointerFor (lua_State* L, juce::Typeface::Ptr typeface);

    /** Pushes a handle to the typeface that keeps it alive for as long as the
        script holds it (nil for none). */
    static void push (lua_State* L, juce::Typeface::Ptr typeface);
    static luabind::object handleFor (lua_State* L, juce::Typeface::Ptr typeface);

    /** A typeface of the font-file bytes of a memory block's handle: nil for
        nil, a size beyond the block or bytes that hold no font. */
    static luabind::object createFromData (lua_State* L, const LMemoryBlockData* data, double numBytes);

    /** The most fonts the typeface cache may keep: the byte limit's worth. */
    static int maxCacheSize();

    /** Registers "TypefacePtr", then "Typeface". */
    static void wrapForLua (lua_State* L);
};
