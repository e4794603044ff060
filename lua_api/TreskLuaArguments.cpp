#include "lua_api/TreskLuaArguments.h"

#include <luabind/luabind.hpp>
#include <luabind/exception_handler.hpp>
#include <luabind/detail/class_registry.hpp>
#include <luabind/detail/object_rep.hpp>

#include <cmath>
#include <limits>
#include <mutex>

namespace
{
    void pushMessage (lua_State* L, const TreskLuaArgumentError& e)
    {
        lua_pushstring (L, e.what());
    }

    // Upvalues: luabind's dispatcher and the operator's name.
    int guardedOperator (lua_State* L)
    {
        using luabind::detail::get_instance;

        if (get_instance (L, 1) == nullptr)
        {
            bool rightHasIt = false;

            if (lua_gettop (L) >= 2 && get_instance (L, 2) != nullptr)
            {
                lua_pushvalue (L, lua_upvalueindex (2));
                lua_gettable (L, 2);
                rightHasIt = ! lua_isnil (L, -1);
                lua_pop (L, 1);
            }

            if (! rightHasIt)
                return luaL_error (L, "no %s operator for a %s and a %s", lua_tostring (L, lua_upvalueindex (2)),
                                   luaL_typename (L, 1), luaL_typename (L, 2));
        }

        lua_pushvalue (L, lua_upvalueindex (1));
        lua_insert (L, 1);
        lua_call (L, lua_gettop (L) - 1, LUA_MULTRET);
        return lua_gettop (L);
    }
}

namespace TreskLuaArgs
{
    void installErrorHandler()
    {
        static std::once_flag once;
        std::call_once (once, [] { luabind::register_exception_handler<TreskLuaArgumentError> (&pushMessage); });
    }

    void guardOperators (lua_State* L)
    {
        const auto reference = luabind::detail::class_registry::get_registry (L)->cpp_instance();
        lua_rawgeti (L, LUA_REGISTRYINDEX, reference);
        const int metatable = lua_gettop (L);

        for (auto* name : { "__add", "__sub", "__mul", "__div", "__mod", "__pow", "__concat", "__lt", "__le" })
        {
            lua_pushstring (L, name);
            lua_rawget (L, metatable);

            if (lua_iscfunction (L, -1))
            {
                lua_pushstring (L, name);
                lua_pushcclosure (L, &guardedOperator, 2);
                lua_setfield (L, metatable, name);   // the metatable has no metatable: a plain set
            }
            else
            {
                lua_pop (L, 1);
            }
        }

        lua_pop (L, 1);
    }

    juce::String valueText (double value)
    {
        if (std::isnan (value))
            return "nan";

        if (std::isinf (value))
            return value > 0 ? "inf" : "-inf";

        if (value == std::trunc (value) && std::abs (value) < 1.0e18)
            return juce::String ((juce::int64) value);

        return juce::String (value);
    }

    void outOfRange (const char* where, const char* argument, double value)
    {
        throw TreskLuaArgumentError ((juce::String (where) + ": " + argument + " out of range ("
                                      + valueText (value) + ")").toStdString());
    }

    const juce::var& storable (const juce::var& value, const char* where)
    {
        if (value.isDouble() && std::isnan ((double) value))
            outOfRange (where, "value", (double) value);

        return value;
    }

    int64_t checked (double value, int64_t low, int64_t high, const char* where, const char* argument)
    {
        if (std::isnan (value) || value < (double) low || value >= (double) high + 1.0)
            outOfRange (where, argument, value);

        return juce::jlimit (low, high, (int64_t) std::trunc (value));
    }

    int toInt (double value) noexcept
    {
        return (int) clamped (value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    }

    int toInt (const juce::var& value) noexcept
    {
        constexpr auto low = (juce::int64) std::numeric_limits<int>::min();
        constexpr auto high = (juce::int64) std::numeric_limits<int>::max();

        if (value.isInt())    return (int) value;
        if (value.isBool())   return (bool) value ? 1 : 0;
        if (value.isInt64())  return (int) juce::jlimit (low, high, (juce::int64) value);
        if (value.isDouble()) return toInt ((double) value);

        if (value.isString())
        {
            // Blanks, a sign, digits; saturated.
            auto p = value.toString().getCharPointer();

            while (p.isWhitespace())
                ++p;

            const bool negative = *p == '-';
            if (*p == '-' || *p == '+')
                ++p;

            juce::int64 magnitude = 0;
            for (; p.isDigit(); ++p)
                magnitude = juce::jmin (high + 1, magnitude * 10 + (juce::int64) (*p - '0'));

            return (int) juce::jlimit (low, high, negative ? -magnitude : magnitude);
        }

        return 0;
    }

    int64_t clamped (double value, int64_t low, int64_t high) noexcept
    {
        if (std::isnan (value))
            return juce::jlimit (low, high, (int64_t) 0);

        if (value <= (double) low)
            return low;

        if (value >= (double) high)
            return high;

        return juce::jlimit (low, high, (int64_t) std::trunc (value));
    }
}
