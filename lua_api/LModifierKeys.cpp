/*
 * Gives Lua the framework's modifier-key state, as objects built from a number or copied and as
 * two queries for the current keys and buttons. Most methods are bound straight to the framework
 * class, while the realtime query goes through a local function that checks the thread first. The
 * flag constants are literals, so a change in the framework's own enumeration does not reach
 * scripts through them.
 */
#include "lua_api/LModifierKeys.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaUi.h"

namespace
{
    // Unlike getCurrentModifiers, which returns the state the framework last stored and is bound
    // without a thread check, this one asks the platform at the moment of the call.
    juce::ModifierKeys currentRealtime()
    {
        TreskLuaUi::requireMessageThread();
        return juce::ModifierKeys::getCurrentModifiersRealtime();
    }
}

// The combined constants are sums worked out by hand and must follow any change to a single flag:
// 34 is 32 + 2, and 15 is 1 + 2 + 4 + 8.
void LModifierKeys::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using M = juce::ModifierKeys;
    using TreskLuaBind::bindable;

    TreskLuaArgs::installErrorHandler();

    // The same numbers on every platform, whatever the framework's own are.
    module (L)
    [
        class_<M> ("ModifierKeys")
            .def (constructor<int>())
            .def (constructor<const M&>())
            .enum_ ("constants")
            [
                value ("shiftModifier", 1),
                value ("ctrlModifier", 2),
                value ("altModifier", 4),
                value ("commandModifier", 8),
                value ("leftButtonModifier", 16),
                value ("rightButtonModifier", 32),
                value ("middleButtonModifier", 64),
                value ("popupMenuClickModifier", 34),
                value ("allKeyboardModifiers", 15),
                value ("allMouseButtonModifiers ", 112)
            ]
            .scope
            [
                def ("getCurrentModifiers", bindable (&M::getCurrentModifiers)),
                def ("getCurrentModifiersRealtime", &currentRealtime)
            ]
            .def ("isCommandDown", bindable (&M::isCommandDown))
            .def ("isPopupMenu", bindable (&M::isPopupMenu))
            .def ("isLeftButtonDown", bindable (&M::isLeftButtonDown))
            .def ("isRightButtonDown", bindable (&M::isRightButtonDown))
            .def ("isMiddleButtonDown", bindable (&M::isMiddleButtonDown))
            .def ("isAnyModifierKeyDown", bindable (&M::isAnyModifierKeyDown))
            .def ("isShiftDown", bindable (&M::isShiftDown))
            .def ("isCtrlDown", bindable (&M::isCtrlDown))
            .def ("isAltDown", bindable (&M::isAltDown))
            .def ("getRawFlags", bindable (&M::getRawFlags))
            .def ("testFlags", bindable (&M::testFlags))
            .def ("getNumMouseButtonsDown", bindable (&M::getNumMouseButtonsDown))
    ];
}
