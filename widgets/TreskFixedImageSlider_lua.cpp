// The fixed image slider as scripts see it (class "TreskSlider"): its framework
// slider, as a pointer.

#include "widgets/TreskFixedImageSlider.h"

#include <luabind/luabind.hpp>

#include "widgets/TreskWidgetCalls.h"

void TreskFixedImageSlider::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using W = TreskFixedImageSlider;

    module (L)
    [
        class_<W, bases<TreskComponent, TreskLuaObject>> ("TreskSlider")
            .def ("getOwnedSlider", TRESK_WIDGET_READ (&W::getOwnedSlider))
    ];
}
