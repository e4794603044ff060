#pragma once

#include <juce_graphics/juce_graphics.h>

struct lua_State;

/** The script member that the framework's float rectangle lacks. It is bound
    to every RectangleFloat object as a function of it; the class "LRectangle"
    is registered on its own, with no members, ahead of "RectangleFloat".

    The integer rectangle "Rectangle" is bound through functions of its own:
    its sums, differences and quotients are taken in 64 bits and wrap around
    in 32, as the script rectangle's do, where the framework's would overflow. */
struct LRectangle
{
    /** The smallest integer rectangle holding the area: left and top taken
        down, right and bottom up, each held to the int range (NaN as 0); the
        size at most the largest int. */
    static juce::Rectangle<int> toInt (const juce::Rectangle<float>& area);

    /** The rectangle of "x y width height" (commas, semicolons and blanks
        separate), each number as a text reads as an int: truncated toward
        zero and held to the int range, 0 where there is none. */
    static juce::Rectangle<int> fromString (const juce::String& text);

    /** Registers "Rectangle", "RectanglePlacement", "LRectangle", then
        "RectangleFloat". */
    static void wrapForLua (lua_State* L);
};
