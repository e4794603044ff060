/*
 * Binds the key-press call for scripts, each overload picked by a cast of its member pointer; with
 * no constructor bound, scripts cannot make the object.
 */
#include "lua_api/TreskNative.h"

#include <luabind/luabind.hpp>

void TreskNative::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using N = TreskNative;
    using K = juce::KeyPress;

    module (L)
    [
        class_<N> ("TreskNative")
            .def ("sendKeyPressEvent", static_cast<juce::Result (N::*) (const K&, const juce::String&)> (&N::sendKeyPressEvent))
            .def ("sendKeyPressEvent", static_cast<juce::Result (N::*) (const K&)> (&N::sendKeyPressEvent))
    ];
}
