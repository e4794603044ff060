/*
 * Describes the framework's mouse event to Lua as an object that scripts can read but not
 * construct. Plain fields are bound read-only, positions and click data come from the framework's
 * own getters, and the two components are looked up through separate handle functions instead of
 * the event's raw pointers.
 */
#include "lua_api/LMouseEvent.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaUi.h"

// The source and mods fields yield MouseInputSource and ModifierKeys objects, so those classes
// have to be registered in the same Lua state before a script can use them. The casts on the point
// getters fix one exact signature each: if the framework's getter changes its return type, the
// build stops here and no different function is bound unnoticed. A read-only field has no setter,
// so a script cannot alter the event it holds.
void LMouseEvent::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using E = juce::MouseEvent;
    using P = juce::Point<int>;
    using TreskLuaBind::bindable;

    // The integer point has no script class: its getters end in the
    // binding layer's error.
    module (L)
    [
        class_<E> ("MouseEvent")
            .def_readonly ("source", &E::source)
            .def_readonly ("x", &E::x)
            .def_readonly ("y", &E::y)
            .def_readonly ("mods", &E::mods)
            .def_readonly ("eventTime", &E::eventTime)
            // Named as they were when the script got the event: a kept event
            // sees them deleted.
            .property ("eventComponent", &TreskScriptHandles::eventComponentOf)
            .property ("originalComponent", &TreskScriptHandles::originalComponentOf)
            .def ("getMouseDownX", bindable (&E::getMouseDownX))
            .def ("getMouseDownY", bindable (&E::getMouseDownY))
            .def ("getDistanceFromDragStart", bindable (&E::getDistanceFromDragStart))
            .def ("getDistanceFromDragStartX", bindable (&E::getDistanceFromDragStartX))
            .def ("getDistanceFromDragStartY", bindable (&E::getDistanceFromDragStartY))
            .def ("getNumberOfClicks", bindable (&E::getNumberOfClicks))
            .def ("getLengthOfMousePress", bindable (&E::getLengthOfMousePress))
            .def ("getScreenX", bindable (&E::getScreenX))
            .def ("getScreenY", bindable (&E::getScreenY))
            .def ("getMouseDownScreenX", bindable (&E::getMouseDownScreenX))
            .def ("getMouseDownScreenY", bindable (&E::getMouseDownScreenY))
            .def ("mouseWasClicked", bindable (&E::mouseWasClicked))
            .def ("getMouseDownPosition", bindable (static_cast<P (E::*) () const noexcept> (&E::getMouseDownPosition)))
            .def ("getOffsetFromDragStart", bindable (static_cast<P (E::*) () const noexcept> (&E::getOffsetFromDragStart)))
            .def ("getPosition", bindable (static_cast<P (E::*) () const noexcept> (&E::getPosition)))
            .def ("getScreenPosition", bindable (static_cast<P (E::*) () const> (&E::getScreenPosition)))
            .def ("getMouseDownScreenPosition", bindable (static_cast<P (E::*) () const> (&E::getMouseDownScreenPosition)))
    ];
}
