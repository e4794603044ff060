#include "widgets/TreskComponent.h"

#include <luabind/luabind.hpp>

void TreskComponent::wrapForLua (lua_State* L)
{
    using namespace luabind;

    // The widget's own members come with the widget bindings.
    module (L)
    [
        class_<TreskComponent, TreskLuaObject> ("TreskComponent")
    ];
}
