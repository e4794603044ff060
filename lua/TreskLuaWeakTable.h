#pragma once

extern "C"
{
#include <lua.h>
}

namespace TreskLuaWeakTable
{
    /** Pushes the registry's table under the key (a light userdata's
        address), weakly keyed, made on first use: what it holds for a Lua
        value lives as long as that value. */
    inline void push (lua_State* L, void* registryKey)
    {
        lua_pushlightuserdata (L, registryKey);
        lua_rawget (L, LUA_REGISTRYINDEX);

        if (lua_istable (L, -1))
            return;

        lua_pop (L, 1);
        lua_newtable (L);
        lua_newtable (L);
        lua_pushliteral (L, "k");
        lua_setfield (L, -2, "__mode");
        lua_setmetatable (L, -2);
        lua_pushlightuserdata (L, registryKey);
        lua_pushvalue (L, -2);
        lua_rawset (L, LUA_REGISTRYINDEX);
    }
}
