#include "lua_api/LMouseEvent.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <luabind/luabind.hpp>

void LMouseEvent::wrapForLua (lua_State* L)
{
    using namespace luabind;

    // Its members come with the input event bindings.
    module (L)
    [
        class_<juce::MouseEvent> ("MouseEvent")
    ];
}
