#pragma once

#include <juce_graphics/juce_graphics.h>

#include <luabind/object.hpp>

struct lua_State;

/** The script members that the framework's font lacks or takes in another
    form. They are bound to every Font object as functions of it; the class
    "LFont" is registered on its own, with no members, ahead of "Font". */
struct LFont
{
    /** The font's typeface, as a handle that keeps it alive. */
    static luabind::object getTypeface (lua_State* L, const juce::Font& font);

    /** The font of a "name; height style" text, as the framework reads one,
        with a height beyond the float range held to it. */
    static juce::Font fromString (const juce::String& text);

    /** Registers "LFont", then "Font". */
    static void wrapForLua (lua_State* L);
};
