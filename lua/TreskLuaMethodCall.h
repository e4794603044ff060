#pragma once

// The core of TreskLuaMethodManager::call. Only units that call it with
// arguments of their own include this (it brings luabind in).

#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"

extern "C"
{
#include <lua.h>
}

#include <luabind/luabind.hpp>
#include <luabind/detail/convert_to_lua.hpp>
#include <luabind/detail/pcall.hpp>

#include <cmath>
#include <limits>
#include <type_traits>

namespace TreskLuaCall
{
    /** How the script's result is read; a bool Result means no result. */
    template <typename Result> struct Reader;

    template <> struct Reader<bool>
    {
        static constexpr int count = 0;
        static bool read (lua_State*, bool& out) { out = true; return true; }
    };

    template <> struct Reader<double>
    {
        static constexpr int count = 1;
        static bool read (lua_State* L, double& out)
        {
            if (lua_type (L, -1) != LUA_TNUMBER)
                return false;

            out = (double) lua_tonumber (L, -1);
            return true;
        }
    };

    /** The number as a double, truncated toward zero (not through luabind's
        integer conversion); clamped to the int range, NaN gives 0. */
    template <> struct Reader<int>
    {
        static constexpr int count = 1;
        static bool read (lua_State* L, int& out)
        {
            double d = 0.0;
            if (! Reader<double>::read (L, d))
                return false;

            if (std::isnan (d))
                out = 0;
            else
                out = (int) std::trunc (juce::jlimit ((double) std::numeric_limits<int>::min(),
                                                      (double) std::numeric_limits<int>::max(), d));
            return true;
        }
    };

    template <> struct Reader<juce::String>
    {
        static constexpr int count = 1;
        static bool read (lua_State* L, juce::String& out)
        {
            luabind::default_converter<juce::String> converter;
            if (converter.compute_score (L, -1) < 0)
                return false;

            out = converter.from (L, -1);
            return true;
        }
    };

    /** The text of a result of the wrong type, as luabind words it. */
    inline const char* castFailedText() { return "unable to make cast"; }

    /** An argument as the recording test double sees it. */
    template <typename T>
    juce::var observerVar (const T& value)
    {
        if constexpr (std::is_arithmetic_v<T>)
            return juce::var (value);
        else if constexpr (std::is_pointer_v<T>)
            return juce::var ((juce::int64) (juce::pointer_sized_int) value);
        else if constexpr (std::is_same_v<T, juce::String>)
            return juce::var (value);
        else if constexpr (std::is_same_v<T, juce::File>)
            return juce::var (value.getFullPathName());
        else if constexpr (std::is_same_v<T, juce::ValueTree>)
            return juce::var (value.toXmlString());
        else if constexpr (std::is_same_v<T, juce::StringArray>)
            return juce::var (value);
        else
            return juce::var ((juce::int64) (juce::pointer_sized_int) &value);
    }

    /** The test double's answer as a result: a bool form ran; a void answer
        is the not-valid fallback, as is any answer for a class result. */
    template <typename Result>
    Result fromObserver (const juce::var& answer, const TreskLuaMethodManager::Fallbacks<Result>& fallbacks)
    {
        if constexpr (std::is_same_v<Result, bool>)
            return true;
        else if constexpr (std::is_same_v<Result, juce::String>)
            return answer.isVoid() ? fallbacks.notValid : answer.toString();
        else if constexpr (std::is_same_v<Result, int>)
            return answer.isVoid() ? fallbacks.notValid : (int) std::trunc ((double) answer);
        else if constexpr (std::is_arithmetic_v<Result>)
            return answer.isVoid() ? fallbacks.notValid : (Result) (double) answer;
        else
            return fallbacks.notValid;   // no value of the class to answer with
    }
}

template <typename Result, typename... Args>
Result TreskLuaMethodManager::callMethod (TreskLuaMethod* method, const Fallbacks<Result>& fallbacks,
                                          Reporting reporting, const Args&... args)
{
    CallLock lock (methodLock);

    switch (beginCall (method))
    {
        case CallState::disabled: return fallbacks.disabled;
        case CallState::notValid: return fallbacks.notValid;
        case CallState::run:      break;
    }

    if (callObserver)
        return TreskLuaCall::fromObserver (callObserver (method, juce::Array<juce::var> { TreskLuaCall::observerVar (args)... }),
                                           fallbacks);

    auto* L = getOwner().getLuaState();
    auto* function = method->getFunctionReference();

    if (L == nullptr)
        return fallbacks.disabled;

    if (function == nullptr || function->interpreter() == nullptr)
        return fallbacks.notValid;

    const int top = lua_gettop (L);
    Result result = fallbacks.error;
    juce::String failure;
    bool failed = true;

    try
    {
        if (! lua_checkstack (L, (int) sizeof... (Args) + 2))
        {
            failure = "stack overflow";
        }
        else
        {
            function->push (L);
            (luabind::detail::convert_to_lua (L, args), ...);

            if (luabind::detail::pcall (L, (int) sizeof... (Args), TreskLuaCall::Reader<Result>::count) != 0)
                failure = errorValueText (L);
            else if (! TreskLuaCall::Reader<Result>::read (L, result))
                failure = TreskLuaCall::castFailedText();
            else
                failed = false;
        }
    }
    catch (const luabind::error&)
    {
        failure = errorValueText (L);
    }
    catch (const std::exception& e)   // luabind::cast_failed, unregistered classes and the rest
    {
        failure = e.what();
    }
    catch (...)
    {
        failure = {};
    }

    lua_settop (L, top);

    if (! failed)
        return result;

    callFailed (method, failure, reporting, lock);
    return fallbacks.error;
}
