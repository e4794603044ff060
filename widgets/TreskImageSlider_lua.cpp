// The image slider as scripts see it (class "TreskSlider"): its framework
// slider, as a pointer.

#include "widgets/TreskImageSlider.h"

#include <luabind/luabind.hpp>

#include "widgets/TreskWidgetCalls.h"

void TreskImageSlider::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using W = TreskImageSlider;

    module (L)
    [
        class_<W, bases<TreskComponent, TreskLuaObject>> ("TreskSlider")
            .def ("getOwnedSlider", TRESK_WIDGET_READ (&W::getOwnedSlider))
    ];
}
