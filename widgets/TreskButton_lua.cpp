// The button as scripts see it (class "TreskToggleButton").

#include "widgets/TreskButton.h"

#include <luabind/luabind.hpp>

#include "panel/TreskValueMap.h"
#include "widgets/TreskWidgetCalls.h"

void TreskButton::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using W = TreskButton;

    module (L)
    [
        class_<W, bases<TreskComponent, TreskLuaObject>> ("TreskToggleButton")
            .def ("isToggleButton", TRESK_WIDGET_READ (&TreskComponent::isToggleButton))
            .def ("getToggleState", TRESK_WIDGET_READ (&TreskComponent::getToggleState))
            .def ("setToggleState", TRESK_WIDGET_CHANGE (W, &TreskComponent::setToggleState))
            .def ("getValueMap", TRESK_WIDGET_READ (&W::getValueMap))
    ];
}
