#pragma once

#include <juce_graphics/juce_graphics.h>

#include <luabind/object.hpp>

struct lua_State;

/** The framework's graphics context as the script class "Graphics". A
    context that a paint callback lends a script works for that call only; one
    that a script makes draws into its image. Positions, sizes and lengths
    are held to +-maxCoordinate: the framework renders in 24.8 fixed point. */
struct LGraphics
{
    static constexpr int maxCoordinate = 1 << 21;

    /** The value held to +-maxCoordinate (NaN as 0), each part of it. */
    static float held (float v) noexcept;
    static int held (int v) noexcept;
    static juce::Point<float> held (juce::Point<float> p) noexcept;
    static juce::Line<float> held (const juce::Line<float>& l) noexcept;
    static juce::Rectangle<int> held (const juce::Rectangle<int>& r) noexcept;
    static juce::Rectangle<float> held (const juce::Rectangle<float>& r) noexcept;

    /** The transform when no entry of it lies beyond maxCoordinate (or is
        not a number): it would move everything drawn past the coordinates.
        Else the Lua error "<where>: transform out of range (v)". */
    static const juce::AffineTransform& checkedTransform (const juce::AffineTransform& t, const char* where);

    /** The dashed line with the dash lengths of a Lua table, the first count
        of them, starting with the one at dashIndexToStartFrom: the Lua error
        "Graphics:drawDashedLine: ..." for a count outside 1 to the table's
        length, a start outside 0 to count - 1, a length that is not above 0,
        or more dashes along the line than the byte limit's worth; before
        anything is drawn. */
    static void drawDashedLine (const juce::Graphics& g, juce::Line<float> line, const luabind::object& dashLengths,
                                int numDashLengths, float lineThickness, int dashIndexToStartFrom);

    /** Registers "Graphics". */
    static void wrapForLua (lua_State* L);
};
