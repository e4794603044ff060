/*
 * Registers key presses as script values that can be made, copied, described and compared by code.
 * Most of it goes straight to the framework; the two questions about the keyboard's present state
 * pass through functions here that first insist on the message thread.
 */
#include "lua_api/LKeyPress.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaUi.h"

namespace
{
    // Asks about a key code alone, without a KeyPress object, which is why it is registered in the
    // class's scope as a static function.
    bool isKeyCurrentlyDown (int keyCode)
    {
        // Comes first, so that the keyboard is not asked from another thread.
        TreskLuaUi::requireMessageThread();
        return juce::KeyPress::isKeyCurrentlyDown (keyCode);
    }

    // The member form: luabind passes the object as the first argument, so a free function can
    // stand in for the method. It asks about this key press, modifiers included.
    bool isCurrentlyDown (const juce::KeyPress& key)
    {
        TreskLuaUi::requireMessageThread();
        return key.isCurrentlyDown();
    }
}

void LKeyPress::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using K = juce::KeyPress;
    using TreskLuaBind::bindable;

    TreskLuaArgs::installErrorHandler();

    // The running system's codes, read when the state is built.
    module (L)
    [
        class_<K> ("KeyPress")
            .def (constructor<>())
            .def (constructor<const K&>())
            .def (constructor<int>())
            .def (constructor<int, juce::ModifierKeys, juce::juce_wchar>())
            .enum_ ("constants")
            [
                value ("spaceKey", K::spaceKey),
                value ("escapeKey", K::escapeKey),
                value ("returnKey", K::returnKey),
                value ("tabKey", K::tabKey),
                value ("deleteKey", K::deleteKey),
                value ("backspaceKey", K::backspaceKey),
                value ("insertKey", K::insertKey),
                value ("upKey", K::upKey),
                value ("downKey", K::downKey),
                value ("leftKey", K::leftKey),
                value ("rightKey", K::rightKey)
            ]
            .scope
            [
                def ("isKeyCurrentlyDown", &isKeyCurrentlyDown),
                def ("createFromDescription", &K::createFromDescription)
            ]
            .def ("isValid", bindable (&K::isValid))
            .def ("getKeyCode", bindable (&K::getKeyCode))
            .def ("getModifiers", bindable (&K::getModifiers))
            .def ("getTextCharacter", bindable (&K::getTextCharacter))
            .def ("isKeyCode", bindable (&K::isKeyCode))
            .def ("getTextDescription", &K::getTextDescription)
            .def ("getTextDescriptionWithIcons", &K::getTextDescriptionWithIcons)
            .def ("isCurrentlyDown", &isCurrentlyDown)
    ];
}
