#include "panel/TreskPanelResourceManager.h"

#include <luabind/luabind.hpp>

void TreskPanelResourceManager::wrapForLua (lua_State* L)
{
    using namespace luabind;

    // Members and "TreskPanelResource" come with the resource bindings.
    module (L)
    [
        class_<TreskPanelResourceManager> ("TreskPanelResourceManager")
    ];
}
