/*
 * Gives scripts JUCE's affine transform as a value class: functions on the class itself make
 * transforms, and methods derive new ones from an existing object. The deriving methods are const
 * and return their result, so a script has to keep what it gets back. Chaining applies steps from
 * left to right: translation(10, 0):scaled(2, 2) takes x = 1 to (1 + 10) * 2 = 22, whereas
 * scale(2):translated(10, 0) takes it to 1 * 2 + 10 = 12.
 */
#include "lua_api/LAffineTransform.h"

#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaArguments.h"

// The casts pick one C++ overload each, and luabind chooses among those registered under a name by
// the arguments of the call: rotation(a) turns about the origin, rotation(a, x, y) about the point
// x, y.
void LAffineTransform::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using TreskLuaBind::bindable;
    using T = juce::AffineTransform;

    TreskLuaArgs::installErrorHandler();

    // Names inside scope belong to the class and are called with a dot; those after it need an
    // object and a colon.
    module (L)
    [
        class_<T> ("AffineTransform")
            .def (constructor<float, float, float, float, float, float>())
            .def (constructor<>())
            .def (constructor<const T&>())
            .scope
            [
                def ("translation", bindable (static_cast<T (*) (float, float) noexcept> (&T::translation))),
                def ("rotation", bindable (static_cast<T (*) (float) noexcept> (&T::rotation))),
                def ("rotation", bindable (static_cast<T (*) (float, float, float) noexcept> (&T::rotation))),
                def ("scale", bindable (static_cast<T (*) (float) noexcept> (&T::scale))),
                def ("scale", bindable (static_cast<T (*) (float, float) noexcept> (&T::scale))),
                def ("scale", bindable (static_cast<T (*) (float, float, float, float) noexcept> (&T::scale))),
                def ("shear", bindable (&T::shear)),
                def ("verticalFlip", bindable (&T::verticalFlip)),
                def ("fromTargetPoints", bindable (static_cast<T (*) (float, float, float, float, float, float) noexcept>
                                                       (&T::fromTargetPoints)))
            ]
            .def ("translated", bindable (static_cast<T (T::*) (float, float) const noexcept> (&T::translated)))
            .def ("rotated", bindable (static_cast<T (T::*) (float) const noexcept> (&T::rotated)))
            .def ("rotated", bindable (static_cast<T (T::*) (float, float, float) const noexcept> (&T::rotated)))
            .def ("scaled", bindable (static_cast<T (T::*) (float, float) const noexcept> (&T::scaled)))
            .def ("scaled", bindable (static_cast<T (T::*) (float, float, float, float) const noexcept> (&T::scaled)))
            .def ("sheared", bindable (&T::sheared))
            .def ("inverted", bindable (&T::inverted))
            .def ("followedBy", bindable (&T::followedBy))
            .def ("isIdentity", bindable (&T::isIdentity))
            .def ("isSingularity", bindable (&T::isSingularity))
            .def ("isOnlyTranslation", bindable (&T::isOnlyTranslation))
            .def ("getTranslationX", bindable (&T::getTranslationX))
            .def ("getTranslationY", bindable (&T::getTranslationY))
            .def ("getScaleFactor", bindable (&T::getScaleFactor))
    ];
}
