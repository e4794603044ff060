/*
 * Makes juce::Colour a value class for scripts, with constructors, named factories in the class's
 * own scope and members that return a new colour instead of changing the old one. The entries
 * mostly bind the framework's functions through bindable, while brighter and darker pass through
 * local functions that first hold their amount. Colours are plain values, so nothing here checks
 * for the message thread.
 */
#include "lua_api/LColour.h"

#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaArguments.h"

namespace { namespace scriptColours
{
    /** The framework's amounts of brighter and darker are 0 or more: below,
        its components leave the byte range. */
    float heldAmount (float amount) noexcept  { return amount > 0.0f ? amount : 0.0f; }

    // A negative amount becomes 0, which returns the colour as it was. A NaN amount becomes 0 too,
    // because its comparison with 0 is false.
    juce::Colour brighter (const juce::Colour& c, float amount)  { return c.brighter (heldAmount (amount)); }
    // The framework scales by 1 / (1 + amount). Unheld, an amount of -0.5 would double each
    // component, taking a red of 200 to 400.
    juce::Colour darker (const juce::Colour& c, float amount)    { return c.darker (heldAmount (amount)); }
}}

void LColour::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using TreskLuaBind::bindable;
    using C = juce::Colour;
    using juce::uint8;

    TreskLuaArgs::installErrorHandler();

    // The single number is packed with alpha first, while the four bytes put alpha last:
    // 0xffff0000 and (255, 0, 0, 255) are both opaque red. The casts choose among overloads:
    // contrasting is the static form for two colours, and withAlpha the float form, so scripts
    // give opacity from 0 to 1 and not from 0 to 255.
    module (L)
    [
        class_<C> ("Colour")
            .def (constructor<juce::uint32>())
            .def (constructor<const C&>())
            .def (constructor<uint8, uint8, uint8, uint8>())
            .scope
            [
                def ("fromRGB", bindable (&C::fromRGB)),
                def ("fromRGBA", bindable (&C::fromRGBA)),
                def ("fromFloatRGBA", bindable (&C::fromFloatRGBA)),
                def ("fromHSV", bindable (&C::fromHSV)),
                def ("contrasting", bindable (static_cast<C (*) (C, C) noexcept> (&C::contrasting))),
                def ("greyLevel", bindable (&C::greyLevel)),
                def ("fromString", bindable (&C::fromString))
            ]
            .def ("getRed", bindable (&C::getRed))
            .def ("getGreen", bindable (&C::getGreen))
            .def ("getBlue", bindable (&C::getBlue))
            .def ("getFloatRed", bindable (&C::getFloatRed))
            .def ("getFloatGreen", bindable (&C::getFloatGreen))
            .def ("getFloatBlue", bindable (&C::getFloatBlue))
            .def ("getARGB", bindable (&C::getARGB))
            .def ("getAlpha", bindable (&C::getAlpha))
            .def ("getFloatAlpha", bindable (&C::getFloatAlpha))
            .def ("isOpaque", bindable (&C::isOpaque))
            .def ("isTransparent", bindable (&C::isTransparent))
            .def ("withAlpha", bindable (static_cast<C (C::*) (float) const noexcept> (&C::withAlpha)))
            .def ("withMultipliedAlpha", bindable (&C::withMultipliedAlpha))
            .def ("overlaidWith", bindable (&C::overlaidWith))
            .def ("interpolatedWith", bindable (&C::interpolatedWith))
            .def ("getHue", bindable (&C::getHue))
            .def ("getSaturation", bindable (&C::getSaturation))
            .def ("withHue", bindable (&C::withHue))
            .def ("withSaturation", bindable (&C::withSaturation))
            .def ("withBrightness", bindable (&C::withBrightness))
            .def ("withRotatedHue", bindable (&C::withRotatedHue))
            .def ("withMultipliedSaturation", bindable (&C::withMultipliedSaturation))
            .def ("withMultipliedBrightness", bindable (&C::withMultipliedBrightness))
            .def ("brighter", &scriptColours::brighter)
            .def ("darker", &scriptColours::darker)
            .def ("toString", &C::toString)
            .def ("toDisplayString", &C::toDisplayString)
    ];
}
