#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <luabind/object.hpp>

#include <vector>

struct lua_State;

/** The framework's relative coordinate as scripts make it, under the name
    "RelativeCoordinate" (the framework class is "JRelativeCoordinate"). An
    expression text that the framework's parser cannot take safely (too long,
    nested too deep) raises the Lua error "RelativeCoordinate:RelativeCoordinate:
    expression refused: <why>". */
class LRelativeCoordinate : public juce::RelativeCoordinate
{
public:
    explicit LRelativeCoordinate (const juce::Expression& expression);
    LRelativeCoordinate (const juce::RelativeCoordinate& other);
    explicit LRelativeCoordinate (double absoluteDistanceFromOrigin);
    explicit LRelativeCoordinate (const juce::String& text);

    /** The text when the framework's expression parser can take it; else the
        Lua error "<where>: expression refused: <why>". */
    static const juce::String& checkedExpression (const juce::String& text, const char* where);

    /** The points of a Lua table of exactly count "Point" objects, in order;
        the Lua error "<where>: corners out of range (n)" for any other value. */
    static std::vector<juce::Point<float>*> cornersOf (const luabind::object& table, int count, const char* where);

    /** Registers "RelativePoint", "JRelativeCoordinate", "RelativeCoordinate"
        and "RelativeParallelogram". */
    static void wrapForLua (lua_State* L);
};
