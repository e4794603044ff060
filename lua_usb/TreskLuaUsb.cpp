#include "lua_usb/TreskLuaUsb.h"

extern "C"
{
#include <lua.h>
}

// Stand-in: an empty module table under the global name "usb".
extern "C" int luaopen_usb (lua_State* L)
{
    lua_newtable (L);
    lua_pushvalue (L, -1);
    lua_setfield (L, LUA_GLOBALSINDEX, "usb");
    return 1;
}
