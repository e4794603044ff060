#pragma once

// Converters for the few bindings that take C strings from scripts; included
// by those units only.

#include "lua_api/TreskLuaConverters.h"

namespace TreskLuaText
{
    /** A C string that only a Lua string gives: nil, which luabind hands to a
        plain character pointer as null, matches no overload. */
    struct Bytes
    {
        const char* text = "";
        operator const char*() const noexcept { return text; }
    };

    /** A list of C strings: no Lua value makes one, so no call matches (a nil
        list would be read through a null pointer). */
    struct NoByteList
    {
        operator const char* const*() const noexcept { return nullptr; }
    };
}

namespace luabind
{
    template <>
    struct default_converter<TreskLuaText::Bytes> : native_converter_base<TreskLuaText::Bytes>
    {
        static int compute_score (lua_State* L, int index)  { return lua_type (L, index) == LUA_TSTRING ? 0 : -1; }
        TreskLuaText::Bytes from (lua_State* L, int index)  { return { lua_tostring (L, index) }; }
        void to (lua_State* L, TreskLuaText::Bytes value)   { lua_pushstring (L, value.text); }
    };

    template <>
    struct default_converter<TreskLuaText::NoByteList> : native_converter_base<TreskLuaText::NoByteList>
    {
        static int compute_score (lua_State*, int)          { return -1; }
        TreskLuaText::NoByteList from (lua_State*, int)     { return {}; }
        void to (lua_State* L, TreskLuaText::NoByteList)    { lua_pushnil (L); }
    };
}
