/*
 * Exposes JUCE's colour gradient and fill type to Lua through luabind, so that scripts build and
 * change the framework's own objects. The lookup of a colour by position goes through a function
 * here, which settles the positions that the gradient's own lookup cannot take.
 */
#include "lua_api/LFillType.h"

#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaArguments.h"

juce::Colour LFillType::colourAtPosition (const juce::ColourGradient& gradient, double position)
{
    // This test must come first: the line after it reads the position of colour 0, which an empty
    // gradient does not have.
    if (gradient.getNumColours() == 0)
        return {};

    // Only the lower side is held. With the first colour at 0.25, a request for 0.1 becomes 0.25,
    // while 0.5 goes through unchanged.
    return gradient.getColourAtPosition (juce::jmax (position, gradient.getColourPosition (0)));
}

void LFillType::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using TreskLuaBind::bindable;
    using G = juce::ColourGradient;
    using F = juce::FillType;
    using juce::Colour;

    TreskLuaArgs::installErrorHandler();

    // Overloads of the FillType constructor are told apart by their arguments: another fill, a
    // colour, a gradient, or an image with its transform.
    module (L)
    [
        class_<G> ("ColourGradient")
            .def (constructor<Colour, float, float, Colour, float, float, bool>())
            .def (constructor<>())
            .def ("clearColours", &G::clearColours)
            .def ("addColour", &G::addColour)
            .def ("removeColour", &G::removeColour)
            .def ("multiplyOpacity", bindable (&G::multiplyOpacity))
            .def ("getNumColours", bindable (&G::getNumColours))
            .def ("getColourPosition", bindable (&G::getColourPosition))
            .def ("getColour", bindable (&G::getColour))
            .def ("setColour", bindable (&G::setColour))
            .def ("getColourAtPosition", &LFillType::colourAtPosition)
            .def ("isOpaque", bindable (&G::isOpaque))
            .def ("isInvisible", bindable (&G::isInvisible)),

        class_<F> ("FillType")
            .def (constructor<const F&>())
            .def (constructor<Colour>())
            .def (constructor<const G&>())
            .def (constructor<const juce::Image&, const juce::AffineTransform&>())
            .def ("isColour", bindable (&F::isColour))
            .def ("isGradient", bindable (&F::isGradient))
            .def ("isTiledImage", bindable (&F::isTiledImage))
            .def ("setColour", bindable (&F::setColour))
            .def ("setGradient", &F::setGradient)
            .def ("setTiledImage", bindable (&F::setTiledImage))
            .def ("setOpacity", bindable (&F::setOpacity))
            .def ("getOpacity", bindable (&F::getOpacity))
            .def ("isInvisible", bindable (&F::isInvisible))
    ];
}
