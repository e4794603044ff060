#pragma once

// Numbers that scripts hand to bound functions arrive as doubles and are
// checked here before they become sizes, positions or counts: a cast of NaN
// or of a value outside the target range would be undefined.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <stdexcept>

struct lua_State;

/** A script argument outside the range a bound function accepts. Raised in
    the script as a Lua error whose message is exactly the text. */
class TreskLuaArgumentError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace TreskLuaArgs
{
    /** Makes luabind raise TreskLuaArgumentError as a plain Lua error (once
        per process; every registration function that throws it calls this). */
    void installErrorHandler();

    /** Makes luabind's operators on bound objects safe when the left operand
        is a plain value and the bound object on the right lacks the operator
        ("x" .. object): luabind would read an object that is not there; this
        raises a Lua error instead. Call once per state, after luabind::open. */
    void guardOperators (lua_State* L);

    /** The number as the error message shows it: whole numbers without a
        fraction, "nan" for NaN. */
    juce::String valueText (double value);

    /** Throws "<where>: <argument> out of range (<value>)". */
    [[noreturn]] void outOfRange (const char* where, const char* argument, double value);

    /** The value when a property can hold it; a NaN, whose text the
        framework cannot make, throws as outOfRange (argument "value"). */
    const juce::var& storable (const juce::var& value, const char* where);

    /** The number truncated toward zero when it lies in [low, high]; else
        throws as outOfRange. NaN is always out of range. */
    int64_t checked (double value, int64_t low, int64_t high, const char* where, const char* argument);

    /** The number truncated toward zero and clamped to the int range; NaN
        gives 0. */
    int toInt (double value) noexcept;

    /** A variant as an int, the way the framework reads one (a double
        truncated, a text by its leading integer, a boolean 0 or 1, anything
        else 0), but clamped to the int range where the framework's casts
        would be undefined. */
    int toInt (const juce::var& value) noexcept;

    /** The number truncated toward zero and clamped to [low, high]; NaN gives
        low when 0 is outside the range, else 0. */
    int64_t clamped (double value, int64_t low, int64_t high) noexcept;
}
