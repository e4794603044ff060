/*
 * Registers the framework's button base with luabind, so that scripts can call its members on
 * buttons they are given. Nearly all entries bind a framework member through a TRESK_UI macro. The
 * tooltip setter goes through a small local function instead, because its text must arrive as
 * TreskLuaUi::ShownBalanced. No constructor is bound, and juce::Component is named as a base
 * without being registered here.
 */
#include "lua_api/LButton.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaUi.h"

namespace
{
    /** A tooltip is laid out in balanced lines. */
    void setButtonTooltip (juce::Button& b, TreskLuaUi::ShownBalanced text)
    {
        // Comes before the button is touched: JUCE components belong to the message thread.
        TreskLuaUi::requireMessageThread();
        b.setTooltip (text);
    }
}

// Works on the global table of L, since module is given no name. The component class has to be
// registered before this runs, as luabind looks a base up when it registers the derived class.
void LButton::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using B = juce::Button;
    using T = juce::SettableTooltipClient;

    TreskLuaArgs::installErrorHandler();

    // The tooltip class stands before "Button" for the same reason: it is one of its bases. The
    // signature of setToggleState is spelled out to pick the form with one notification type.
    module (L)
    [
        class_<T> ("SettableTooltipClient"),
        class_<B::ButtonState> ("ButtonState"),

        class_<B, bases<juce::Component, T>> ("Button")
            .def ("setButtonText", TRESK_UI (&B::setButtonText))
            .def ("getButtonText", TRESK_UI (&B::getButtonText))
            .def ("isDown", TRESK_UI (&B::isDown))
            .def ("isOver", TRESK_UI (&B::isOver))
            .def ("setToggleState", TRESK_UI_AS (void (B::*) (bool, juce::NotificationType), &B::setToggleState))
            .def ("getToggleState", TRESK_UI (&B::getToggleState))
            .def ("getToggleStateValue", TRESK_UI (&B::getToggleStateValue))
            .def ("setClickingTogglesState", TRESK_UI (&B::setClickingTogglesState))
            .def ("getClickingTogglesState", TRESK_UI (&B::getClickingTogglesState))
            .def ("setRadioGroupId", TRESK_UI (&B::setRadioGroupId))
            .def ("getRadioGroupId", TRESK_UI (&B::getRadioGroupId))
            .def ("addListener", TRESK_UI (&B::addListener))
            .def ("removeListener", TRESK_UI (&B::removeListener))
            .def ("triggerClick", TRESK_UI (&B::triggerClick))
            .def ("setCommandToTrigger", TRESK_UI (&B::setCommandToTrigger))
            .def ("getCommandID", TRESK_UI (&B::getCommandID))
            .def ("addShortcut", TRESK_UI (&B::addShortcut))
            .def ("clearShortcuts", TRESK_UI (&B::clearShortcuts))
            .def ("isRegisteredForShortcut", TRESK_UI (&B::isRegisteredForShortcut))
            .def ("setRepeatSpeed", TRESK_UI (&B::setRepeatSpeed))
            .def ("setTriggeredOnMouseDown", TRESK_UI (&B::setTriggeredOnMouseDown))
            .def ("getMillisecondsSinceButtonDown", TRESK_UI (&B::getMillisecondsSinceButtonDown))
            .def ("setTooltip", &setButtonTooltip)
            .def ("getTooltip", TRESK_UI (&T::getTooltip))
            .def ("setConnectedEdges", TRESK_UI (&B::setConnectedEdges))
            .def ("getConnectedEdgeFlags", TRESK_UI (&B::getConnectedEdgeFlags))
            .def ("isConnectedOnLeft", TRESK_UI (&B::isConnectedOnLeft))
            .def ("isConnectedOnRight", TRESK_UI (&B::isConnectedOnRight))
            .def ("isConnectedOnTop", TRESK_UI (&B::isConnectedOnTop))
            .def ("isConnectedOnBottom", TRESK_UI (&B::isConnectedOnBottom))
            .def ("setState", TRESK_UI (&B::setState))
    ];
}
