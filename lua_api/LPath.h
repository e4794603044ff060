#pragma once

#include <juce_graphics/juce_graphics.h>

#include <luabind/object.hpp>

#include <vector>

struct lua_State;

/** The script members of the framework's path stroke that take Lua values.
    The framework's PathStrokeType is bound with them as functions of it; the
    class "PathStrokeType" of this type is registered first, with no members
    (so that the framework class, registered under the same name after it,
    holds the global). */
struct LPathStrokeType
{
    /** The dashed outline of the source in the destination, with the dash
        lengths of a Lua table (in its traversal order). A value that is not
        a number raises the cast error, an empty list or a length that is not
        above 0 the Lua error "PathStrokeType:createDashedStroke: ...", and an
        outline of more dashes than the byte limit allows the out-of-range
        error; each before the destination is touched. */
    static void createDashedStroke (const juce::PathStrokeType& stroke, juce::Path& destination, const juce::Path& source,
                                    const luabind::object& dashLengths, const juce::AffineTransform& transform,
                                    float extraAccuracy);
};

/** The framework's path as the script class "Path", with the stroke classes. */
struct LPath
{
    /** The floats a path holds (markers and coordinates). */
    static size_t countFloats (const juce::Path& path);

    /** Raises the out-of-range error "<where>: <argument> out of range (n)"
        when a path of that many floats would pass the byte limit. */
    static void checkFloats (double floats, const char* where, const char* argument, double shown);

    /** The numbers of a Lua table in its traversal order; the cast error for
        a value that is not a number. Any other value gives no numbers. */
    static std::vector<float> floatsOf (const luabind::object& table);

    /** A list of dash lengths that the framework can step along: the Lua
        error "<where>: no dash lengths" for none, "<where>: dash length out
        of range (n)" for one that is not above 0. */
    static void checkDashLengths (const std::vector<float>& lengths, const char* where);

    /** Registers "Path", "PathStrokeType" (LPathStrokeType) and then
        "PathStrokeType" (the framework's). */
    static void wrapForLua (lua_State* L);
};
