// The slider as scripts see it (class "TreskSlider", the last registration
// under that name, so the global's): its framework slider, by reference.

#include "widgets/TreskSlider.h"

#include <luabind/luabind.hpp>

#include "widgets/TreskWidgetCalls.h"

namespace { namespace scriptedSlider
{
    juce::Slider& getOwnedSlider (TreskSlider& w)
    {
        TreskLuaUi::requireMessageThread();
        return *w.getOwnedSlider();
    }
}}

void TreskSlider::wrapForLua (lua_State* L)
{
    using namespace luabind;

    module (L)
    [
        class_<TreskSlider, bases<TreskComponent, TreskLuaObject>> ("TreskSlider")
            .def ("getOwnedSlider", &scriptedSlider::getOwnedSlider)
    ];
}
