/*
 * Registers the framework's line between two float points. The setters and applyTransform change
 * the line they are called on, while reversed, withShortenedStart and withShortenedEnd give a new
 * one and leave the old as it was.
 */
#include "lua_api/LLine.h"

#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaArguments.h"

void LLine::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using TreskLuaBind::bindable;
    using Ln = juce::Line<float>;
    using P = juce::Point<float>;

    TreskLuaArgs::installErrorHandler();

    // The casts pick one overload each, as the bare name of an overloaded member has no single
    // type; they spell noexcept because it is part of that type since C++17. Scripts choose
    // between the overloads by what they pass, two numbers or a point. On a line from (0, 0) to
    // (3, 4), of length 5, getPointAlongLine (2.5) and getPointAlongLineProportionally (0.5) both
    // give (1.5, 2).
    module (L)
    [
        class_<Ln> ("Line")
            .def (constructor<>())
            .def (constructor<float, float, float, float>())
            .def (constructor<P, P>())
            .def (constructor<const Ln&>())
            .def ("getStartX", bindable (&Ln::getStartX))
            .def ("getStartY", bindable (&Ln::getStartY))
            .def ("getEndX", bindable (&Ln::getEndX))
            .def ("getEndY", bindable (&Ln::getEndY))
            .def ("getStart", bindable (&Ln::getStart))
            .def ("getEnd", bindable (&Ln::getEnd))
            .def ("setStart", bindable (static_cast<void (Ln::*) (float, float) noexcept> (&Ln::setStart)))
            .def ("setStart", bindable (static_cast<void (Ln::*) (P) noexcept> (&Ln::setStart)))
            .def ("setEnd", bindable (static_cast<void (Ln::*) (float, float) noexcept> (&Ln::setEnd)))
            .def ("setEnd", bindable (static_cast<void (Ln::*) (P) noexcept> (&Ln::setEnd)))
            .def ("reversed", bindable (&Ln::reversed))
            .def ("applyTransform", bindable (&Ln::applyTransform))
            .def ("getLength", bindable (&Ln::getLength))
            .def ("isVertical", bindable (&Ln::isVertical))
            .def ("isHorizontal", bindable (&Ln::isHorizontal))
            .def ("getAngle", bindable (&Ln::getAngle))
            .def ("getIntersection", bindable (&Ln::getIntersection))
            .def ("getPointAlongLine", bindable (static_cast<P (Ln::*) (float) const noexcept> (&Ln::getPointAlongLine)))
            .def ("getPointAlongLine", bindable (static_cast<P (Ln::*) (float, float) const noexcept> (&Ln::getPointAlongLine)))
            .def ("getPointAlongLineProportionally", bindable (&Ln::getPointAlongLineProportionally))
            .def ("getDistanceFromPoint", bindable (&Ln::getDistanceFromPoint))
            .def ("findNearestProportionalPositionTo", bindable (&Ln::findNearestProportionalPositionTo))
            .def ("findNearestPointTo", bindable (&Ln::findNearestPointTo))
            .def ("isPointAbove", bindable (&Ln::isPointAbove))
            .def ("withShortenedStart", bindable (&Ln::withShortenedStart))
            .def ("withShortenedEnd", bindable (&Ln::withShortenedEnd))
    ];
}
