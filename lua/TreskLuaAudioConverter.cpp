#include "lua/TreskLuaAudioConverter.h"

#include <luabind/luabind.hpp>

void TreskLuaAudioConverter::wrapForLua (lua_State* L)
{
    using namespace luabind;

    module (L)
    [
        class_<TreskLuaAudioConverter> ("TreskLuaAudioConverter")
    ];
}
