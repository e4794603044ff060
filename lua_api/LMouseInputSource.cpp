/*
 * Binds the framework's mouse input source for Lua, with its three kinds as constants and a call
 * that moves the pointer.
 */
#include "lua_api/LMouseInputSource.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaUi.h"

void LMouseInputSource::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using M = juce::MouseInputSource;

    TreskLuaArgs::installErrorHandler();

    // Copying is the only constructor registered, so a script must first be handed a source from
    // elsewhere.
    module (L)
    [
        class_<M> ("MouseInputSource")
            .def (constructor<const M&>())
            .enum_ ("constants")
            [
                value ("mouse", M::InputSourceType::mouse),
                value ("touch", M::InputSourceType::touch),
                value ("pen", M::InputSourceType::pen)
            ]
            .def ("setScreenPosition", TRESK_UI (&M::setScreenPosition))
    ];
}
