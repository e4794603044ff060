#pragma once

#include <juce_graphics/juce_graphics.h>

#include <luabind/object.hpp>

#include "lua_api/TreskScriptHandle.h"

struct lua_State;

/** The framework's graphics context as the script class "Graphics". A
    context that a paint callback lends a script works for that call only; one
    that a script makes draws into its image. Positions, sizes and lengths
    are held to +-maxCoordinate: the framework renders in 24.8 fixed point.

    A script restores only the states it saved and ends only the layers it
    began on a context: a restore beyond them does nothing, and an end with no
    layer of its own open is the Lua error "Graphics:endTransparencyLayer:
    ...". What a script leaves open on a lent context is closed when the
    lend ends. */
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

    /** Lends a context to scripts: saves its state and marks where the
        saved states and transparency layers that scripts open on it begin.
        Their restores and layer ends reach no further down. */
    static void lend (juce::Graphics& g);

    /** Ends the lend made last on the context: ends the layers and restores
        the states that scripts left open since, innermost first, then the
        state the lend saved. */
    static void endLend (juce::Graphics& g);

    /** Forgets what scripts opened on a context that goes. */
    static void forget (const juce::Graphics& g);

    /** Registers "Graphics". */
    static void wrapForLua (lua_State* L);
};

namespace TreskScriptHandles
{
    /** A context that a script made goes with what it opened. */
    template <>
    struct Disposal<juce::Graphics>
    {
        static void dispose (juce::Graphics* g);
    };
}
