/*
 * Registers the framework's float point with luabind as the script class Point, bound straight to
 * the framework's own members with no wrapper functions of its own.
 */
#include "lua_api/LPoint.h"

#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaArguments.h"

void LPoint::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using TreskLuaBind::bindable;
    using P = juce::Point<float>;

    TreskLuaArgs::installErrorHandler();

    // The fields x and y are bound beside getX and setX, so both routes reach the same
    // coordinates. getPointOnCircumference is bound twice and luabind chooses by argument count: a
    // radius and an angle for a circle, two radii and an angle for an ellipse. The casts name the
    // overload meant, since the bare name of an overloaded member is ambiguous.
    module (L)
    [
        class_<P> ("Point")
            .def (constructor<>())
            .def (constructor<const P&>())
            .def (constructor<float, float>())
            .def_readwrite ("x", &P::x)
            .def_readwrite ("y", &P::y)
            .def ("isOrigin", bindable (&P::isOrigin))
            .def ("getX", bindable (&P::getX))
            .def ("getY", bindable (&P::getY))
            .def ("setX", bindable (&P::setX))
            .def ("setY", bindable (&P::setY))
            .def ("withX", bindable (&P::withX))
            .def ("withY", bindable (&P::withY))
            .def ("setXY", bindable (&P::setXY))
            .def ("addXY", bindable (&P::addXY))
            .def ("translated", bindable (&P::translated))
            .def ("getDistanceFromOrigin", bindable (&P::getDistanceFromOrigin))
            .def ("getDistanceFrom", bindable (&P::getDistanceFrom))
            .def ("getAngleToPoint", bindable (&P::getAngleToPoint))
            .def ("getPointOnCircumference", bindable (static_cast<P (P::*) (float, float) const noexcept> (&P::getPointOnCircumference)))
            .def ("getPointOnCircumference", bindable (static_cast<P (P::*) (float, float, float) const noexcept> (&P::getPointOnCircumference)))
            .def ("applyTransform", bindable (&P::applyTransform))
            .def ("transformedBy", bindable (&P::transformedBy))
            .def ("toString", &P::toString)
    ];
}
