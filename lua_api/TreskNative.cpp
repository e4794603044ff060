#include "lua_api/TreskNative.h"

#include <luabind/luabind.hpp>

std::unique_ptr<TreskNative> TreskNative::getNativeObject (TreskManager& manager)
{
    return std::make_unique<TreskNative> (manager);
}

void TreskNative::wrapForLua (lua_State* L)
{
    using namespace luabind;

    module (L)
    [
        class_<TreskNative> ("TreskNative")
    ];
}
