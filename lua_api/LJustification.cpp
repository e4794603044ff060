/*
 * Registers the framework's justification flags with their methods and a constructor from a
 * number, so that scripts can pass single flags or sums of them.
 */
#include "lua_api/LJustification.h"

#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaArguments.h"

void LJustification::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using TreskLuaBind::bindable;
    using J = juce::Justification;

    TreskLuaArgs::installErrorHandler();

    // Horizontal and vertical placement use separate bits, and the combined names are sums of the
    // single ones. For instance centredLeft is left (1) plus verticallyCentred (32), so 33;
    // getOnlyVerticalFlags gives 32 of it and getOnlyHorizontalFlags 1. testFlags is true as soon
    // as one of the bits asked for is set.
    module (L)
    [
        class_<J> ("Justification")
            .def (constructor<int>())
            .enum_ ("flags")
            [
                value ("left", J::left),
                value ("right", J::right),
                value ("horizontallyCentred", J::horizontallyCentred),
                value ("top", J::top),
                value ("bottom", J::bottom),
                value ("verticallyCentred", J::verticallyCentred),
                value ("horizontallyJustified", J::horizontallyJustified),
                value ("centred", J::centred),
                value ("centredLeft", J::centredLeft),
                value ("centredRight", J::centredRight),
                value ("centredTop", J::centredTop),
                value ("centredBottom", J::centredBottom),
                value ("topLeft", J::topLeft),
                value ("topRight", J::topRight),
                value ("bottomLeft", J::bottomLeft),
                value ("bottomRight", J::bottomRight)
            ]
            .def ("getFlags", bindable (&J::getFlags))
            .def ("testFlags", bindable (&J::testFlags))
            .def ("getOnlyVerticalFlags", bindable (&J::getOnlyVerticalFlags))
            .def ("getOnlyHorizontalFlags", bindable (&J::getOnlyHorizontalFlags))
    ];
}
