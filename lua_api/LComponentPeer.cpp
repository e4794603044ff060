/*
 * Publishes the window style flags to scripts as named constants. The class is given no
 * constructor and no methods, so scripts use it for its numbers alone.
 */
#include "lua_api/LComponentPeer.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <luabind/luabind.hpp>

#include <limits>

// Each constant is one bit, so different flags combine by addition: 8 + 128 = 136 is a title bar
// with a close button. A signed int holds bit 31 alone as its minimum value.
void LComponentPeer::wrapForLua (lua_State* L)
{
    using namespace luabind;

    // Scripts know the semi-transparent flag as bit 31; LComponent turns it
    // into the framework's own.
    module (L)
    [
        class_<juce::ComponentPeer> ("ComponentPeer")
            .enum_ ("constants")
            [
                value ("windowAppearsOnTaskbar", 1),
                value ("windowIsTemporary", 2),
                value ("windowIgnoresMouseClicks", 4),
                value ("windowHasTitleBar", 8),
                value ("windowIsResizable", 16),
                value ("windowHasMinimiseButton", 32),
                value ("windowHasMaximiseButton", 64),
                value ("windowHasCloseButton", 128),
                value ("windowHasDropShadow", 256),
                value ("windowRepaintedExplictly", 512),
                value ("windowIgnoresKeyPresses", 1024),
                value ("windowIsSemiTransparent", std::numeric_limits<int>::min())
            ]
    ];
}
