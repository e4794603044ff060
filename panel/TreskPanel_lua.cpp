#include "panel/TreskPanel.h"

#include "lua_editor/TreskLuaDebugger.h"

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

std::unique_ptr<TreskLuaDebuggerLink> TreskPanel::createLuaDebugger (TreskLuaManager& engine)
{
    return std::make_unique<TreskLuaDebugger> (engine);
}
