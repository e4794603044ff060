#pragma once

// How Lua numbers become integer arguments of bound functions. luabind's own
// conversion casts the double unchecked (NaN, 2^31 or -1 for a size are
// undefined or wrap); here every integer type takes only the numbers it can
// hold, and a Ranged argument only its own range. Anything else is the Lua
// error "<class>:<method>: <argument> out of range (<value>)".

#include "lua_api/TreskLuaArguments.h"

#include <luabind/detail/policy.hpp>
#include <luabind/detail/format_signature.hpp>

namespace luabind
{
    template <class T>
    struct TreskIntegerConverter : native_converter_base<T, TreskIntegerConverter<T>>
    {
        static int compute_score (lua_State* L, int index)  { return lua_type (L, index) == LUA_TNUMBER ? 0 : -1; }
        T from (lua_State* L, int index)                    { return TreskLuaArgs::integerAt<T> (L, index); }
        void to (lua_State* L, T value)                     { lua_pushnumber (L, (lua_Number) value); }
    };

#define TRESK_CHECKED_INTEGER(T) \
    template <> struct default_converter<T> : TreskIntegerConverter<T> {}; \
    template <> struct default_converter<T const> : TreskIntegerConverter<T> {}; \
    template <> struct default_converter<T const&> : TreskIntegerConverter<T> {};

    TRESK_CHECKED_INTEGER (char)
    TRESK_CHECKED_INTEGER (signed char)
    TRESK_CHECKED_INTEGER (unsigned char)
    TRESK_CHECKED_INTEGER (short)
    TRESK_CHECKED_INTEGER (unsigned short)
    TRESK_CHECKED_INTEGER (int)
    TRESK_CHECKED_INTEGER (unsigned int)
    TRESK_CHECKED_INTEGER (long)
    TRESK_CHECKED_INTEGER (unsigned long)
    TRESK_CHECKED_INTEGER (long long)
    TRESK_CHECKED_INTEGER (unsigned long long)
    TRESK_CHECKED_INTEGER (wchar_t)
    TRESK_CHECKED_INTEGER (char16_t)
    TRESK_CHECKED_INTEGER (char32_t)

#undef TRESK_CHECKED_INTEGER

    /** A float takes every number: one beyond the float range becomes the
        largest float of its sign (luabind's own cast would be undefined);
        the infinities and NaN pass as they are. */
    struct TreskFloatConverter : native_converter_base<float, TreskFloatConverter>
    {
        static int compute_score (lua_State* L, int index)  { return lua_type (L, index) == LUA_TNUMBER ? 0 : -1; }
        float from (lua_State* L, int index)                { return TreskLuaArgs::toFloat ((double) lua_tonumber (L, index)); }
        void to (lua_State* L, float value)                 { lua_pushnumber (L, (lua_Number) value); }
    };

    template <> struct default_converter<float> : TreskFloatConverter {};
    template <> struct default_converter<float const> : TreskFloatConverter {};
    template <> struct default_converter<float const&> : TreskFloatConverter {};

    /** Enumerations take the numbers that they hold, no others: every
        enumeration that scripts pass declares them with a function
        treskEnumRange (E) -> TreskLuaArgs::EnumRange next to the type (found
        by argument-dependent lookup; TreskLuaEnums.h for the framework's).
        Any other number raises "<class>:<method>: value out of range (n)". */
    template <class E>
    struct TreskEnumConverter : native_converter_base<E, TreskEnumConverter<E>>
    {
        using Underlying = std::underlying_type_t<E>;

        static int compute_score (lua_State* L, int index)  { return lua_type (L, index) == LUA_TNUMBER ? 0 : -1; }

        E from (lua_State* L, int index)
        {
            constexpr TreskLuaArgs::EnumRange range = treskEnumRange (E {});
            return (E) TreskLuaArgs::checkedAt (L, index, range.low, range.high, "value");
        }

        void to (lua_State* L, E value)                     { lua_pushnumber (L, (lua_Number) (Underlying) value); }
    };

    template <class E>
    struct default_converter<E, std::enable_if_t<std::is_enum_v<E>>> : TreskEnumConverter<E> {};

    template <class E>
    struct default_converter<E const&, std::enable_if_t<std::is_enum_v<E>>> : TreskEnumConverter<E> {};

    template <const char* Name, int64_t Low, int64_t High, class T>
    struct default_converter<TreskLuaArgs::Ranged<Name, Low, High, T>>
        : native_converter_base<TreskLuaArgs::Ranged<Name, Low, High, T>>
    {
        using Value = TreskLuaArgs::Ranged<Name, Low, High, T>;

        static int compute_score (lua_State* L, int index)  { return lua_type (L, index) == LUA_TNUMBER ? 0 : -1; }
        Value from (lua_State* L, int index)                { return { (T) TreskLuaArgs::checkedAt (L, index, Low, High, Name) }; }
        void to (lua_State* L, Value value)                 { lua_pushnumber (L, (lua_Number) value.value); }
    };

    template <const char* Name, int64_t Low, int64_t High, class T>
    struct default_converter<TreskLuaArgs::Ranged<Name, Low, High, T> const&>
        : default_converter<TreskLuaArgs::Ranged<Name, Low, High, T>> {};
}

/** The name that luabind's list of candidates shows for an argument type
    of the program's own (else "custom [<C++ type>]"). At global scope. */
#define TRESK_LUA_TYPE_NAME(T, name) \
    namespace luabind { namespace detail { \
        template <> struct type_to_string<T> { static void get (lua_State* L) { lua_pushliteral (L, name); } }; \
    } }
