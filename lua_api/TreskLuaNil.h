#pragma once

// A pointer argument to numbers or bytes (channel data, samples): no script
// object is one, so nil is the only value that converts, as a null pointer.

#include <luabind/detail/policy.hpp>

struct TreskNilPointer {};

namespace luabind
{
    template <>
    struct default_converter<TreskNilPointer> : native_converter_base<TreskNilPointer>
    {
        static int compute_score (lua_State* L, int index)  { return lua_type (L, index) == LUA_TNIL ? 0 : -1; }
        TreskNilPointer from (lua_State*, int)              { return {}; }
        void to (lua_State* L, TreskNilPointer)             { lua_pushnil (L); }
    };

    template <>
    struct default_converter<const TreskNilPointer&> : default_converter<TreskNilPointer> {};
}
