/*
 * Lets scripts build mouse cursors from a standard kind, from an image with its hotspot, or as a
 * copy, and switch the wait cursor on and off. The two static calls go through local functions so
 * that the thread check runs before the framework is reached.
 */
#include "lua_api/LMouseCursor.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaUi.h"

namespace
{
    void showWaitCursor()  { TreskLuaUi::requireMessageThread(); juce::MouseCursor::showWaitCursor(); }
    void hideWaitCursor()  { TreskLuaUi::requireMessageThread(); juce::MouseCursor::hideWaitCursor(); }
}

void LMouseCursor::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using M = juce::MouseCursor;

    TreskLuaArgs::installErrorHandler();

    // The module has no name, so luabind puts the class into the global table. The two image
    // constructors differ only in the trailing float, the image's scale factor.
    module (L)
    [
        class_<M> ("MouseCursor")
            .def (constructor<>())
            .def (constructor<M::StandardCursorType>())
            .def (constructor<const juce::Image&, int, int>())
            .def (constructor<const juce::Image&, int, int, float>())
            .def (constructor<const M&>())
            .enum_ ("constants")
            [
                value ("ParentCursor", M::ParentCursor),
                value ("NoCursor", M::NoCursor),
                value ("NormalCursor", M::NormalCursor),
                value ("WaitCursor", M::WaitCursor)
            ]
            .scope
            [
                def ("showWaitCursor", &showWaitCursor),
                def ("hideWaitCursor", &hideWaitCursor)
            ]
    ];
}
