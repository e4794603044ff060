#include "lua_api/TreskLuaArguments.h"

#include <luabind/luabind.hpp>
#include <luabind/exception_handler.hpp>

#include <cmath>
#include <limits>
#include <mutex>

namespace
{
    void pushMessage (lua_State* L, const TreskLuaArgumentError& e)
    {
        lua_pushstring (L, e.what());
    }
}

namespace TreskLuaArgs
{
    void installErrorHandler()
    {
        static std::once_flag once;
        std::call_once (once, [] { luabind::register_exception_handler<TreskLuaArgumentError> (&pushMessage); });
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
