#include "lua_api/LGraphics.h"

#include <luabind/luabind.hpp>

#include "lua_api/LPath.h"
#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskLuaConstruct.h"
#include "lua_api/TreskLuaUi.h"

#include <cmath>

namespace { namespace scriptGraphics
{
    using juce::Graphics;
    using RectI = juce::Rectangle<int>;
    using RectF = juce::Rectangle<float>;
    using PointF = juce::Point<float>;
    using LineF = juce::Line<float>;

    // The most steps a dashed line takes along its dashes.
    constexpr double maxDashes = 1 << 20;

    /** A coordinate or length in the drawing: held to +-maxPixels, NaN as 0. */
    struct Coordinate
    {
        float value = 0.0f;
        operator float() const noexcept { return value; }
    };

    float held (float v) noexcept
    {
        constexpr auto limit = (float) TreskLuaUi::maxPixels;
        return v != v ? 0.0f : juce::jlimit (-limit, limit, v);
    }

    RectF held (const RectF& r) noexcept              { return { held (r.getX()), held (r.getY()), held (r.getWidth()), held (r.getHeight()) }; }
    PointF held (PointF p) noexcept                   { return { held (p.x), held (p.y) }; }
    LineF held (const LineF& l) noexcept              { return { held (l.getStart()), held (l.getEnd()) }; }

    template <class A> struct ArgOf { using type = TreskLuaUi::Arg<A, true>; };
    template <> struct ArgOf<float> { using type = Coordinate; };

    template <class A>
    using Arg = typename ArgOf<A>::type;

    template <class A, class V>
    decltype (auto) passed (V&& value)
    {
        using Plain = std::remove_cv_t<std::remove_reference_t<A>>;

        if constexpr (std::is_same_v<Plain, RectF> || std::is_same_v<Plain, PointF> || std::is_same_v<Plain, LineF>)
            return held (value);
        else
            return TreskLuaUi::pass<A> (std::forward<V> (value));
    }

    /** The member F of the graphics context with its positions and sizes held. */
    template <auto F> struct Drawn;

    template <class R, class... A, bool E, R (Graphics::*F) (A...) noexcept (E)>
    struct Drawn<F>
    {
        static R call (Graphics& g, Arg<A>... args) { return (g.*F) (passed<A> (args)...); }
    };

    template <class R, class... A, bool E, R (Graphics::*F) (A...) const noexcept (E)>
    struct Drawn<F>
    {
        static R call (const Graphics& g, Arg<A>... args) { return (g.*F) (passed<A> (args)...); }
    };

    /** A fill of a gradient without colours is read outside its list. */
    const juce::ColourGradient& checkedGradient (const juce::ColourGradient& gradient, const char* where)
    {
        if (gradient.getNumColours() == 0)
            throw TreskLuaArgumentError ((juce::String (where) + ": the gradient has no colours").toStdString());

        return gradient;
    }

    void setGradientFill (Graphics& g, const juce::ColourGradient& gradient)
    {
        g.setGradientFill (checkedGradient (gradient, "Graphics:setGradientFill"));
    }

    void setFillType (Graphics& g, const juce::FillType& fill)
    {
        if (fill.isGradient())
            checkedGradient (*fill.gradient, "Graphics:setFillType");

        g.setFillType (fill);
    }

    /** A clip of an image without pixels reads them all the same. */
    bool reduceClipRegionToImage (Graphics& g, const juce::Image& image, const juce::AffineTransform& t)
    {
        if (image.isNull())
            throw TreskLuaArgumentError ("Graphics:reduceClipRegion: the image is null");

        return g.reduceClipRegion (image, t);
    }

    /** A context a script makes: on an image with pixels (the framework
        would draw into none). */
    void initGraphics (const luabind::argument& self, const juce::Image& image)
    {
        if (image.isNull())
            throw TreskLuaArgumentError ("Graphics:Graphics: the image is null");

        TreskLuaConstruct::into<Graphics, const juce::Image&> (self, image);
    }

    /** Two whole-pixel arguments read as one (the source position or size
        of drawImage), so that the call fits luabind's ten arguments. */
    struct PixelPair
    {
        int first = 0, second = 0;
    };

    void drawImageArea (const Graphics& g, const juce::Image& image, TreskLuaUi::Pixels dx, TreskLuaUi::Pixels dy,
                        TreskLuaUi::Pixels dw, TreskLuaUi::Pixels dh, PixelPair sourcePosition, PixelPair sourceSize,
                        bool fillAlphaChannelWithCurrentBrush)
    {
        g.drawImage (image, dx, dy, dw, dh, sourcePosition.first, sourcePosition.second, sourceSize.first, sourceSize.second,
                     fillAlphaChannelWithCurrentBrush);
    }

    // Integer points have no script class: these never match a call.
    void setOriginPoint (Graphics& g, juce::Point<int> p)  { g.setOrigin (TreskLuaUi::clampedPixels (p)); }
}}

namespace luabind
{
    template <>
    struct default_converter<scriptGraphics::PixelPair> : native_converter_base<scriptGraphics::PixelPair>
    {
        int consumed_args() const  { return 2; }

        static int compute_score (lua_State* L, int index)
        {
            return lua_type (L, index) == LUA_TNUMBER && lua_type (L, index + 1) == LUA_TNUMBER ? 0 : -1;
        }

        scriptGraphics::PixelPair from (lua_State* L, int index)
        {
            auto pixels = [L] (int i)
            {
                return (int) TreskLuaArgs::clamped ((double) lua_tonumber (L, i), -TreskLuaUi::maxPixels, TreskLuaUi::maxPixels);
            };

            return { pixels (index), pixels (index + 1) };
        }

        void to (lua_State* L, scriptGraphics::PixelPair value)
        {
            lua_pushnumber (L, value.first);
            lua_pushnumber (L, value.second);
        }
    };
}

//==============================================================================
void LGraphics::drawDashedLine (const juce::Graphics& g, juce::Line<float> line, const luabind::object& dashLengths,
                                int numDashLengths, float lineThickness, int dashIndexToStartFrom)
{
    using namespace scriptGraphics;
    constexpr auto where = "Graphics:drawDashedLine";

    const auto lengths = LPath::floatsOf (dashLengths);

    if (numDashLengths < 1 || (size_t) numDashLengths > lengths.size())
        TreskLuaArgs::outOfRange (where, "count", numDashLengths);

    if (dashIndexToStartFrom < 0 || dashIndexToStartFrom >= numDashLengths)
        TreskLuaArgs::outOfRange (where, "start", dashIndexToStartFrom);

    const std::vector<float> used (lengths.begin(), lengths.begin() + numDashLengths);
    LPath::checkDashLengths (used, where);

    const auto drawn = held (line);
    double pass = 0.0;
    for (auto length : used)
        pass += length;

    const auto steps = (double) drawn.getLength() / pass * numDashLengths;
    if (steps > maxDashes)
        TreskLuaArgs::outOfRange (where, "dash length", used.front());

    g.drawDashedLine (drawn, used.data(), numDashLengths, held (lineThickness), dashIndexToStartFrom);
}

void LGraphics::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using namespace scriptGraphics;
    using G = Graphics;
    using juce::Image;
    using juce::Justification;
    using juce::String;
    using juce::AffineTransform;

    TreskLuaArgs::installErrorHandler();

#define TRESK_DRAWN(f) &scriptGraphics::Drawn<f>::call
#define TRESK_DRAWN_AS(type, f) &scriptGraphics::Drawn<static_cast<type> (f)>::call

    module (L)
    [
        class_<G> ("Graphics")
            .def ("__init", &initGraphics)
            .enum_ ("ResamplingQuality")
            [
                value ("lowResamplingQuality", G::lowResamplingQuality),
                value ("mediumResamplingQuality", G::mediumResamplingQuality),
                value ("highResamplingQuality", G::highResamplingQuality)
            ]
            .def ("setColour", &G::setColour)
            .def ("setOpacity", TRESK_DRAWN (&G::setOpacity))
            .def ("setGradientFill", &setGradientFill)
            .def ("setTiledImageFill", TRESK_DRAWN (&G::setTiledImageFill))
            .def ("setFillType", &setFillType)
            .def ("setFont", static_cast<void (G::*) (const juce::Font&)> (&G::setFont))
            .def ("setFont", TRESK_DRAWN_AS (void (G::*) (float), &G::setFont))
            .def ("getCurrentFont", &G::getCurrentFont)
            .def ("drawSingleLineText", TRESK_DRAWN (&G::drawSingleLineText))
            .def ("drawMultiLineText", TRESK_DRAWN (&G::drawMultiLineText))
            .def ("drawText", TRESK_DRAWN_AS (void (G::*) (const String&, int, int, int, int, Justification, bool) const, &G::drawText))
            .def ("drawText", TRESK_DRAWN_AS (void (G::*) (const String&, juce::Rectangle<int>, Justification, bool) const, &G::drawText))
            .def ("drawText", TRESK_DRAWN_AS (void (G::*) (const String&, juce::Rectangle<float>, Justification, bool) const, &G::drawText))
            .def ("drawFittedText", TRESK_DRAWN_AS (void (G::*) (const String&, int, int, int, int, Justification, int, float) const,
                                                    &G::drawFittedText))
            .def ("drawFittedText", TRESK_DRAWN_AS (void (G::*) (const String&, juce::Rectangle<int>, Justification, int, float) const,
                                                    &G::drawFittedText))
            .def ("fillAll", static_cast<void (G::*) () const> (&G::fillAll))
            .def ("fillAll", static_cast<void (G::*) (juce::Colour) const> (&G::fillAll))
            .def ("fillRect", TRESK_DRAWN_AS (void (G::*) (int, int, int, int) const, &G::fillRect))
            .def ("fillRect", TRESK_DRAWN_AS (void (G::*) (juce::Rectangle<int>) const, &G::fillRect))
            .def ("fillRoundedRectangle", TRESK_DRAWN_AS (void (G::*) (float, float, float, float, float) const, &G::fillRoundedRectangle))
            .def ("fillRoundedRectangle", TRESK_DRAWN_AS (void (G::*) (juce::Rectangle<float>, float) const, &G::fillRoundedRectangle))
            .def ("fillCheckerBoard", TRESK_DRAWN (&G::fillCheckerBoard))
            .def ("drawRect", TRESK_DRAWN_AS (void (G::*) (int, int, int, int, int) const, &G::drawRect))
            .def ("drawRect", TRESK_DRAWN_AS (void (G::*) (juce::Rectangle<int>, int) const, &G::drawRect))
            .def ("drawRoundedRectangle", TRESK_DRAWN_AS (void (G::*) (float, float, float, float, float, float) const,
                                                          &G::drawRoundedRectangle))
            .def ("drawRoundedRectangle", TRESK_DRAWN_AS (void (G::*) (juce::Rectangle<float>, float, float) const,
                                                          &G::drawRoundedRectangle))
            .def ("fillEllipse", TRESK_DRAWN_AS (void (G::*) (float, float, float, float) const, &G::fillEllipse))
            .def ("fillEllipse", TRESK_DRAWN_AS (void (G::*) (juce::Rectangle<float>) const, &G::fillEllipse))
            .def ("drawEllipse", TRESK_DRAWN_AS (void (G::*) (float, float, float, float, float) const, &G::drawEllipse))
            .def ("drawEllipse", TRESK_DRAWN_AS (void (G::*) (juce::Rectangle<float>, float) const, &G::drawEllipse))
            .def ("drawLine", TRESK_DRAWN_AS (void (G::*) (float, float, float, float) const, &G::drawLine))
            .def ("drawLine", TRESK_DRAWN_AS (void (G::*) (float, float, float, float, float) const, &G::drawLine))
            .def ("drawDashedLine", &LGraphics::drawDashedLine)
            .def ("drawVerticalLine", TRESK_DRAWN (&G::drawVerticalLine))
            .def ("drawHorizontalLine", TRESK_DRAWN (&G::drawHorizontalLine))
            .def ("fillPath", static_cast<void (G::*) (const juce::Path&, const AffineTransform&) const> (&G::fillPath))
            .def ("fillPath", static_cast<void (G::*) (const juce::Path&) const> (&G::fillPath))
            .def ("strokePath", &G::strokePath)
            .def ("drawArrow", TRESK_DRAWN (&G::drawArrow))
            .def ("setImageResamplingQuality", &G::setImageResamplingQuality)
            .def ("drawImageAt", TRESK_DRAWN (&G::drawImageAt))
            .def ("drawImage", &drawImageArea)
            .def ("drawImage", TRESK_DRAWN_AS (void (G::*) (const Image&, juce::Rectangle<float>, juce::RectanglePlacement, bool) const,
                                               &G::drawImage))
            .def ("drawImageTransformed", &G::drawImageTransformed)
            .def ("drawImageWithin", TRESK_DRAWN (&G::drawImageWithin))
            .def ("getClipBounds", &G::getClipBounds)
            .def ("clipRegionIntersects", TRESK_DRAWN (&G::clipRegionIntersects))
            .def ("reduceClipRegion", TRESK_DRAWN_AS (bool (G::*) (int, int, int, int), &G::reduceClipRegion))
            .def ("reduceClipRegion", TRESK_DRAWN_AS (bool (G::*) (juce::Rectangle<int>), &G::reduceClipRegion))
            .def ("reduceClipRegion", static_cast<bool (G::*) (const juce::RectangleList<int>&)> (&G::reduceClipRegion))
            .def ("reduceClipRegion", static_cast<bool (G::*) (const juce::Path&, const AffineTransform&)> (&G::reduceClipRegion))
            .def ("reduceClipRegion", &reduceClipRegionToImage)
            .def ("excludeClipRegion", TRESK_DRAWN (&G::excludeClipRegion))
            .def ("isClipEmpty", &G::isClipEmpty)
            .def ("saveState", &G::saveState)
            .def ("restoreState", &G::restoreState)
            .def ("beginTransparencyLayer", TRESK_DRAWN (&G::beginTransparencyLayer))
            .def ("endTransparencyLayer", &G::endTransparencyLayer)
            .def ("setOrigin", TRESK_DRAWN_AS (void (G::*) (int, int), &G::setOrigin))
            .def ("setOrigin", &setOriginPoint)
            .def ("addTransform", &G::addTransform)
            .def ("resetToDefaultState", &G::resetToDefaultState)
            .def ("isVectorDevice", &G::isVectorDevice)
    ];

#undef TRESK_DRAWN
#undef TRESK_DRAWN_AS
}
