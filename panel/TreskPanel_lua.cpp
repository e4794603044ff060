#include "panel/TreskPanel.h"

#include <luabind/luabind.hpp>

void TreskPanel::wrapForLua (lua_State* L)
{
    using namespace luabind;

    // The panel's own members come with the panel bindings.
    module (L)
    [
        class_<TreskPanel, TreskLuaObject> ("TreskPanel")
    ];
}
