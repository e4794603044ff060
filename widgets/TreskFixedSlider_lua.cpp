// The fixed slider as scripts see it (class "TreskSlider"): its framework
// slider, as a pointer, and its value map.

#include "widgets/TreskFixedSlider.h"

#include <luabind/luabind.hpp>

#include "panel/TreskValueMap.h"
#include "widgets/TreskWidgetCalls.h"

void TreskFixedSlider::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using W = TreskFixedSlider;

    module (L)
    [
        class_<W, bases<TreskComponent, TreskLuaObject>> ("TreskSlider")
            .def ("getOwnedSlider", TRESK_WIDGET_READ (&W::getOwnedSlider))
            .def ("getValueMap", TRESK_WIDGET_READ (&W::getValueMap))
    ];
}
