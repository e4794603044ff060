#include "lua_api/TreskLuaOwnership.h"

bool TreskLuaOwnership::hasDependencies (lua_State* L, int index)
{
    auto* rep = luabind::detail::get_instance (L, index);
    if (rep == nullptr)
        return false;

    // luabind keeps an object's first dependency in the registry under the
    // object's own address.
    lua_pushlightuserdata (L, rep);
    lua_rawget (L, LUA_REGISTRYINDEX);
    const bool depends = ! lua_isnil (L, -1);
    lua_pop (L, 1);
    return depends;
}
