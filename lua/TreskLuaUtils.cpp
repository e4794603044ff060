#include "lua/TreskLuaUtils.h"

#include <luabind/luabind.hpp>

void TreskLuaUtils::wrapForLua (lua_State* L)
{
    using namespace luabind;

    module (L)
    [
        class_<TreskLuaUtils> ("TreskLuaUtils")
    ];
}
