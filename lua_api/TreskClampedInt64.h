#pragma once

// A 64-bit integer argument from a script (milliseconds, ticks, seeds, byte
// counts): any Lua number, truncated toward zero and clamped to the 64-bit
// range, NaN giving 0, so no cast the framework makes of it is undefined.

#include "lua_api/TreskLuaArguments.h"

#include <luabind/detail/policy.hpp>

#include <limits>

struct TreskClampedInt64
{
    juce::int64 value = 0;
    operator juce::int64() const noexcept { return value; }

    static juce::int64 from (double number) noexcept
    {
        return TreskLuaArgs::clamped (number, std::numeric_limits<juce::int64>::min(),
                                      std::numeric_limits<juce::int64>::max());
    }
};

namespace luabind
{
    template <>
    struct default_converter<TreskClampedInt64> : native_converter_base<TreskClampedInt64>
    {
        static int compute_score (lua_State* L, int index)  { return lua_type (L, index) == LUA_TNUMBER ? 0 : -1; }
        TreskClampedInt64 from (lua_State* L, int index)    { return { TreskClampedInt64::from ((double) lua_tonumber (L, index)) }; }
        void to (lua_State* L, TreskClampedInt64 number)    { lua_pushnumber (L, (lua_Number) number.value); }
    };

    template <>
    struct default_converter<const TreskClampedInt64&> : default_converter<TreskClampedInt64> {};
}
