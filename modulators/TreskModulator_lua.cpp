#include "modulators/TreskModulator.h"

#include <luabind/luabind.hpp>

void TreskModulator::wrapForLua (lua_State* L)
{
    using namespace luabind;

    // The modulator's own members come with the modulator bindings.
    module (L)
    [
        class_<TreskModulator, TreskLuaObject> ("TreskModulator")
    ];
}
