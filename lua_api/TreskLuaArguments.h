#pragma once

// Numbers that scripts hand to bound functions arrive as doubles and are
// checked here before they become sizes, positions or counts: a cast of NaN
// or of a value outside the target range would be undefined.

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include <luabind/lua_include.hpp>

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

    /** Makes the class tables of the state's program classes read nil for a
        name they lack, and makes calling a class without constructors of
        its own an error rather than an object of a base. Call once per
        state, after luabind::open. */
    void guardClassTables (lua_State* L);

    /** The number as the error message shows it: whole numbers without a
        fraction, "nan" for NaN. */
    juce::String valueText (double value);

    /** Throws "<where>: <argument> out of range (<value>)". */
    [[noreturn]] void outOfRange (const char* where, const char* argument, double value);
    [[noreturn]] void outOfRange (const juce::String& where, const juce::String& argument, double value);

    /** The bound function that is running, as "<class>:<method>": the class of
        the object it was called on, or for a function of a class table the
        class that holds it; a constructor shows as "<class>:<class>". Just the
        name for a free function. */
    juce::String callSite (lua_State* L);

    /** The Lua number at the stack index truncated toward zero when it lies in
        [low, high]; else throws "<callSite>: <argument> out of range (<value>)". */
    int64_t checkedAt (lua_State* L, int index, int64_t low, int64_t high, const char* argument);

    /** The Lua number at the stack index as a T: truncated toward zero when it
        fits, else the out-of-range error naming it "argument <n>". */
    template <class T>
    T integerAt (lua_State* L, int index);

    [[noreturn]] void integerOutOfRange (lua_State* L, int index, double value);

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

    /** The number as a float: beyond the float range the largest float of
        its sign; the infinities and NaN as they are. */
    inline float toFloat (double value) noexcept
    {
        constexpr auto largest = (double) std::numeric_limits<float>::max();

        if (value > largest && value != std::numeric_limits<double>::infinity())
            return std::numeric_limits<float>::max();

        if (value < -largest && value != -std::numeric_limits<double>::infinity())
            return std::numeric_limits<float>::lowest();

        return (float) value;
    }

    /** The number truncated toward zero and clamped to [low, high]; NaN gives
        low when 0 is outside the range, else 0. */
    int64_t clamped (double value, int64_t low, int64_t high) noexcept;

    /** An integer argument that a bound function takes only within [Low, High]:
        its converter raises the out-of-range error naming it Name for any
        other number, before the function runs. */
    template <const char* Name, int64_t Low, int64_t High, class T = int>
    struct Ranged
    {
        static_assert (Low <= High);

        T value {};
        operator T() const noexcept { return value; }
    };

    namespace Names
    {
        inline constexpr char channel[] = "channel";
        inline constexpr char start[] = "start";
        inline constexpr char count[] = "count";
        inline constexpr char decimalPlaces[] = "decimal places";
    }

    /** The numbers an enumeration holds: its values, or for flags every
        combination of them. */
    struct EnumRange
    {
        int64_t low, high;
    };

    /** Positions and counts that the framework adds to each other stay within
        half the int range, so that no sum of two overflows. */
    constexpr int64_t halfRange = ((int64_t) 1 << 30) - 1;
}

//==============================================================================
template <class T>
T TreskLuaArgs::integerAt (lua_State* L, int index)
{
    static_assert (std::is_integral_v<T>);

    const auto value = (double) lua_tonumber (L, index);
    const auto whole = std::trunc (value);

    if (! (whole >= (double) std::numeric_limits<T>::min() && whole < (double) std::numeric_limits<T>::max() + 1.0))
        integerOutOfRange (L, index, value);

    return (T) whole;
}
