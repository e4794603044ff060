#pragma once

// The class "TreskToggleButton" as the button and the image button register
// it (the same members; the registration made last is the global's).

#include <luabind/luabind.hpp>

#include "panel/TreskValueMap.h"
#include "widgets/TreskWidgetCalls.h"

template <class W>
void treskWrapButtonForLua (lua_State* L)
{
    using namespace luabind;

    module (L)
    [
        class_<W, bases<TreskComponent, TreskLuaObject>> ("TreskToggleButton")
            .def ("isToggleButton", TRESK_WIDGET_READ (&TreskComponent::isToggleButton))
            .def ("getToggleState", TRESK_WIDGET_READ (&TreskComponent::getToggleState))
            .def ("setToggleState", TRESK_WIDGET_CHANGE (W, &TreskComponent::setToggleState))
            .def ("getValueMap", TRESK_WIDGET_READ (&W::getValueMap))
    ];
}
