#include "lua_api/LResult.h"

#include <juce_core/juce_core.h>
#include <luabind/luabind.hpp>

void LResult::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using juce::Result;
    using TreskLuaBind::bindable;

    module (L)
    [
        class_<Result> ("Result")
            .def ("wasOk", bindable (&Result::wasOk))
            .def ("failed", bindable (&Result::failed))
            .def ("getErrorMessage", bindable (&Result::getErrorMessage))
            // The framework's static makers, called with a dot on the class
            // or on an object.
            .def ("ok", bindable (&Result::ok))
            .def ("fail", bindable (&Result::fail))
            .scope
            [
                def ("ok", bindable (&Result::ok)),
                def ("fail", bindable (&Result::fail))
            ]
    ];
}
