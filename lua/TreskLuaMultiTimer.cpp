#include "lua/TreskLuaMultiTimer.h"

#include <luabind/luabind.hpp>

void TreskLuaMultiTimer::wrapForLua (lua_State* L)
{
    using namespace luabind;

    module (L)
    [
        class_<TreskLuaMultiTimer> ("TreskLuaMultiTimer")
    ];
}
