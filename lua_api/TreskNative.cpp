#include "lua_api/TreskNative.h"

#include <luabind/luabind.hpp>

void TreskNative::wrapForLua (lua_State* L)
{
    using namespace luabind;

    module (L)
    [
        class_<TreskNative> ("TreskNative")
    ];
}
