#pragma once

#include <juce_graphics/juce_graphics.h>

struct lua_State;

/** The framework's glyph arrangement as the script class "GlyphArrangement".
    The operations on a range of glyphs take a start from 0 to the number of
    glyphs (else the Lua error "GlyphArrangement:<member>: start out of
    range (n)") and a count that is cut to the glyphs after the start, a
    negative one meaning all of them: the framework reads outside its list
    for any other start. */
struct LGlyphArrangement
{
    /** Registers "GlyphArrangement". */
    static void wrapForLua (lua_State* L);
};
