/*
 * Gives scripts the framework's rectangles as Rectangle (integers) and RectangleFloat (floats),
 * with the placement flags. Integer operations that add or subtract edges run in 64 bits here or
 * through TreskLuaRectangle, and results that pass the int range wrap to 32 bits; simple getters
 * and setters bind to the framework directly. The float class binds mostly to framework members,
 * with functions here for text, aspect ratio and point lists. Two paths into integers clamp
 * instead of wrapping: toInt, which transformedBy also ends in, and fromString.
 */
#include "lua_api/LRectangle.h"

#include <luabind/luabind.hpp>

#include "lua/TreskLuaRectangle.h"
#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskLuaUi.h"

#include <cmath>
#include <limits>

namespace { namespace scriptRectangles
{
    using RectI = juce::Rectangle<int>;
    using RectF = juce::Rectangle<float>;
    using PointI = juce::Point<int>;
    using PointF = juce::Point<float>;

    // Keeps the low 32 bits and reads them as a signed number, so 2147483648 becomes -2147483648.
    // Going through the unsigned types makes the wrap explicit, where the same sum in plain int
    // would be undefined behaviour.
    int cut (int64_t value)  { return (int) (int32_t) (uint32_t) (uint64_t) value; }

    // The counterpart of cut for values that should stop at the nearest limit: 3000000000 gives
    // 2147483647 here, while cut would give -1294967296.
    int clampedToInt (double value) noexcept
    {
        return (int) TreskLuaArgs::clamped (value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    }

    /** The leading integer of a text as the framework reads one (blanks, a
        sign, digits), without its overflow: held to the int range. */
    int leadingInt (const juce::String& text)
    {
        // Reading starts after leading blanks and accepts a minus sign but no plus sign, so "+5"
        // gives 0. A text without leading digits, the empty one included, also gives 0.
        auto p = text.getCharPointer().findEndOfWhitespace();
        const bool negative = *p == '-';

        if (negative)
            ++p;

        int64_t value = 0;

        // Reading stops at the first character that is not a digit, so "12abc" gives 12. The cap
        // of 2 to the power 32 is applied after each digit, which keeps the next multiplication by
        // 10 far inside 64 bits. The cap still lies beyond the int range, so a long number ends at
        // an int limit below: "99999999999" gives 2147483647.
        for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
            value = juce::jmin ((int64_t) 1 << 32, value * 10 + (int64_t) (c - '0'));

        // The sign is applied in 64 bits before the clamp, so "-2147483648" comes out exactly,
        // although its positive counterpart does not fit an int. The double holds values of this
        // size without rounding.
        return clampedToInt ((double) (negative ? -value : value));
    }

    // Splits a text into the parts that both fromString forms read as x, y, width and height.
    juce::StringArray rectangleTokens (juce::StringRef text)
    {
        juce::StringArray tokens;
        // Leading blanks are skipped first, as they would otherwise yield empty tokens at the
        // front and shift the four values. Each separator ends a token, so two in a row leave an
        // empty one between them, which reads as 0: "1,,3" gives 1, 0 and 3.
        tokens.addTokens (text.text.findEndOfWhitespace(), ",; \t\r\n", "");
        return tokens;
    }

    RectF floatFromString (juce::StringRef text)
    {
        const auto tokens = rectangleTokens (text);
        // An index past the last token gives an empty string in the framework's StringArray, which
        // reads as 0. So "1.5 2 3" gives x 1.5, y 2, width 3 and height 0.
        auto value = [&tokens] (int i) { return TreskLuaArgs::toFloat (tokens[i].trimStart().getDoubleValue()); };
        return { value (0), value (1), value (2), value (3) };
    }

    RectI intFromString (juce::StringRef text)
    {
        // Turns the argument into the String that the public function takes, so scripts and C++
        // callers share one parser.
        return LRectangle::fromString (juce::String (text));
    }
}}

//==============================================================================
// The integer rectangle through the script rectangle's wrapping operations.
namespace { namespace scriptRectangles { namespace integer
{
    // Builds a separate script rectangle from r. Changes made to it do not reach r, which is why
    // the functions below that modify r assign getBounds() back.
    TreskLuaRectangle lua (const RectI& r)  { return TreskLuaRectangle (r); }

    int getRight (const RectI& r)    { return lua (r).getRight(); }
    int getBottom (const RectI& r)   { return lua (r).getBottom(); }
    int getCentreX (const RectI& r)  { return lua (r).getCentreX(); }
    int getCentreY (const RectI& r)  { return lua (r).getCentreY(); }

    /** The quotient in 64 bits cut to 32; 0 for a divisor of 0. */
    int getAspectRatio (const RectI& r, bool widthOverHeight)
    {
        // The operands are widened before the division because -2147483648 / -1 does not fit an
        // int; in 64 bits it is 2147483648, which cut wraps to -2147483648. The quotient drops its
        // fraction: 7 by 2 gives 3 for width over height and 0 for height over width.
        const int64_t top = widthOverHeight ? r.getWidth() : r.getHeight();
        const int64_t bottom = widthOverHeight ? r.getHeight() : r.getWidth();
        return bottom == 0 ? 0 : cut (top / bottom);
    }

    // Results of the framework's integer points, which have no script class.
    void pointResult (const RectI&)                 { TreskLuaUi::unregisteredClass(); }
    // The functions from here to containsPoint accept a point argument so that the point overloads
    // exist under their script names. None of them reads or changes the rectangle.
    void constrainedPoint (const RectI&, PointI)    { TreskLuaUi::unregisteredClass(); }
    void setPositionPoint (RectI&, PointI)          { TreskLuaUi::unregisteredClass(); }
    void withPositionPoint (const RectI&, PointI)   { TreskLuaUi::unregisteredClass(); }
    void containsPoint (const RectI&, PointI)       { TreskLuaUi::unregisteredClass(); }

    // These four edit a copy and write its bounds back to r. The with... forms after them leave r
    // as it is and return the changed bounds.
    void setLeft (RectI& r, int v)    { auto t = lua (r); t.setLeft (v); r = t.getBounds(); }
    void setTop (RectI& r, int v)     { auto t = lua (r); t.setTop (v); r = t.getBounds(); }
    void setRight (RectI& r, int v)   { auto t = lua (r); t.setRight (v); r = t.getBounds(); }
    void setBottom (RectI& r, int v)  { auto t = lua (r); t.setBottom (v); r = t.getBounds(); }

    RectI withLeft (const RectI& r, int v)    { return lua (r).withLeft (v).getBounds(); }
    RectI withTop (const RectI& r, int v)     { return lua (r).withTop (v).getBounds(); }
    RectI withRight (const RectI& r, int v)   { return lua (r).withRight (v).getBounds(); }
    RectI withBottom (const RectI& r, int v)  { return lua (r).withBottom (v).getBounds(); }

    // Shares translated with the function below, so the moving and the copying form cannot give
    // different results.
    void translate (RectI& r, int dx, int dy)             { r = lua (r).translated (dx, dy).getBounds(); }
    RectI translated (const RectI& r, int dx, int dy)     { return lua (r).translated (dx, dy).getBounds(); }
    void expand (RectI& r, int dx, int dy)                { auto t = lua (r); t.expand (dx, dy); r = t.getBounds(); }
    RectI expanded (const RectI& r, int dx, int dy)       { auto t = lua (r); t.expand (dx, dy); return t.getBounds(); }
    // The one-argument overload of expanded: the same distance goes to both directions. reducedBy
    // does the same for reduced.
    RectI expandedBy (const RectI& r, int d)              { return expanded (r, d, d); }
    void reduce (RectI& r, int dx, int dy)                { auto t = lua (r); t.reduce (dx, dy); r = t.getBounds(); }
    RectI reduced (const RectI& r, int dx, int dy)        { auto t = lua (r); t.reduce (dx, dy); return t.getBounds(); }
    RectI reducedBy (const RectI& r, int d)               { return reduced (r, d, d); }

    RectI removeFromTop (RectI& r, int amount)
    {
        // No more than the height is taken: 30 asked of a rectangle 20 high takes 20 and leaves r
        // with height 0.
        const auto taken = juce::jmin (amount, r.getHeight());
        // The strip is built before r changes, because it needs the old y. For r = (0, 0, 100, 50)
        // and an amount of 20 it is (0, 0, 100, 20).
        const RectI removed (r.getX(), r.getY(), r.getWidth(), taken);
        // The top edge moves down by what was taken and the height shrinks by the same, so the
        // bottom edge stays put: (0, 0, 100, 50) less 20 becomes (0, 20, 100, 30).
        r = { r.getX(), cut ((int64_t) r.getY() + taken), r.getWidth(), cut ((int64_t) r.getHeight() - taken) };
        return removed;
    }

    RectI removeFromLeft (RectI& r, int amount)
    {
        const auto taken = juce::jmin (amount, r.getWidth());
        const RectI removed (r.getX(), r.getY(), taken, r.getHeight());
        // As for the top, but along x: (10, 0, 100, 50) less 30 leaves (40, 0, 70, 50), and the
        // removed strip is (10, 0, 30, 50).
        r = { cut ((int64_t) r.getX() + taken), r.getY(), cut ((int64_t) r.getWidth() - taken), r.getHeight() };
        return removed;
    }

    RectI removeFromRight (RectI& r, int amount)
    {
        const auto taken = juce::jmin (amount, r.getWidth());
        // The strip starts at the right edge less its own width: for (10, 0, 100, 50) and 30 that
        // is 10 + 100 - 30 = 80, giving (80, 0, 30, 50). The sum is made in 64 bits, since x +
        // width alone may pass the int range.
        const RectI removed (cut ((int64_t) r.getX() + r.getWidth() - taken), r.getY(), taken, r.getHeight());
        // Taking from the right leaves x alone, so the width is the one value to change; it must
        // change after the strip has been computed from it.
        r.setWidth (cut ((int64_t) r.getWidth() - taken));
        return removed;
    }

    RectI removeFromBottom (RectI& r, int amount)
    {
        const auto taken = juce::jmin (amount, r.getHeight());
        // The same along y: (0, 0, 100, 50) less 20 gives the strip (0, 30, 100, 20) and leaves r
        // with height 30.
        const RectI removed (r.getX(), cut ((int64_t) r.getY() + r.getHeight() - taken), r.getWidth(), taken);
        r.setHeight (cut ((int64_t) r.getHeight() - taken));
        return removed;
    }

    bool contains (const RectI& r, int x, int y)              { return lua (r).contains (x, y); }
    RectI getIntersection (const RectI& r, const RectI& o)    { return lua (r).getIntersection (lua (o)).getBounds(); }
    RectI getUnion (const RectI& r, const RectI& o)           { return lua (r).getUnion (lua (o)).getBounds(); }

    bool enlargeIfAdjacent (RectI& r, const RectI& o)
    {
        auto t = lua (r);
        const bool changed = t.enlargeIfAdjacent (lua (o));
        // The bounds are written back whatever the result, and the flag tells the script whether
        // the script rectangle reported a change. The other rectangle is read but not modified.
        r = t.getBounds();
        return changed;
    }

    bool reduceIfPartlyContainedIn (RectI& r, const RectI& o)
    {
        auto t = lua (r);
        const bool changed = t.reduceIfPartlyContainedIn (lua (o));
        // Same pattern as enlargeIfAdjacent: work on the copy, write back to r, then return the
        // flag.
        r = t.getBounds();
        return changed;
    }

    /** The corners moved as floats (as the framework moves them), then the
        smallest integer rectangle holding them. */
    RectI transformedBy (const RectI& r, const juce::AffineTransform& t)
    {
        // The edge is summed as a double, which holds the sum of two ints exactly, and narrowed to
        // float once. An int sum could overflow for a rectangle near the limit.
        const auto right = (float) ((double) r.getX() + r.getWidth());
        const auto bottom = (float) ((double) r.getY() + r.getHeight());
        // The pairs are the corners in the order top left, top right, bottom left, bottom right.
        // All four are needed, as a rotation or shear can make a different corner the outermost on
        // each side.
        float x1 = (float) r.getX(), y1 = (float) r.getY(), x2 = right, y2 = y1, x3 = x1, y3 = bottom, x4 = right, y4 = bottom;

        t.transformPoints (x1, y1, x2, y2);
        t.transformPoints (x3, y3, x4, y4);

        // The extremes are searched anew because a transform can swap sides. Mirroring (10, 0, 20,
        // 5) with an x scale of -1 turns the left edge into -10 and the right edge into -30, so
        // the new left is -30 and the width stays 20.
        const auto left = juce::jmin (x1, x2, x3, x4), top = juce::jmin (y1, y2, y3, y4);
        // toInt rounds outwards: (1, 1, 3, 3) scaled by 0.5 has edges at 0.5 and 2, which become 0
        // and 2, giving (0, 0, 2, 2).
        return LRectangle::toInt (RectF::leftTopRightBottom (left, top, juce::jmax (x1, x2, x3, x4), juce::jmax (y1, y2, y3, y4)));
    }

    RectI leftTopRightBottom (int left, int top, int right, int bottom)
    {
        // The sizes are plain differences and are not held at 0: left 10 and right 4 give a width
        // of -6. Differences beyond the int range wrap, so the full span from -2147483648 to
        // 2147483647 gives -1.
        return { left, top, cut ((int64_t) right - left), cut ((int64_t) bottom - top) };
    }

    // The pointer is left unnamed because it is not read. A positive count raises the range error;
    // 0 or less returns the empty rectangle.
    RectI findAreaContainingPoints (const PointI*, int count)
    {
        // No script value gives integer points: there is nothing to read.
        if (count > 0)
            TreskLuaArgs::outOfRange ("Rectangle:findAreaContainingPoints", "count", count);

        return {};
    }

    // An integer rectangle is its own smallest integer container, so it comes back unchanged.
    RectI getSmallestIntegerContainer (const RectI& r)  { return r; }
}}}

//==============================================================================
namespace { namespace scriptRectangles { namespace floating
{
    // Keeps the fraction, unlike the integer version: 7 by 2 gives 3.5 for width over height.
    float getAspectRatio (const RectF& r, bool widthOverHeight)  { return r.getAspectRatio (widthOverHeight); }

    /** Reads count points from the one Point given (or none from nil). */
    RectF findAreaContainingPoints (const PointF* points, int count)
    {
        // The pointer from a script leads to a single point, not an array, so a larger count would
        // make the framework read past it. With a Point the largest count is 1, with nil it is 0.
        if (count > (points != nullptr ? 1 : 0))
            TreskLuaArgs::outOfRange ("RectangleFloat:findAreaContainingPoints", "count", count);

        return RectF::findAreaContainingPoints (points, count);
    }
}}}

//==============================================================================
juce::Rectangle<int> LRectangle::toInt (const juce::Rectangle<float>& area)
{
    using scriptRectangles::clampedToInt;

    // Left and top round down, right and bottom round up, so the result covers the whole area:
    // (0.5, 0.5, 2, 2) has its right edge at 2.5 and becomes (0, 0, 3, 3). Floor also moves
    // negative edges outwards, -0.5 to -1, where a cast would give 0. Each edge is clamped to the
    // int range before the sizes are taken.
    const auto left = (int64_t) clampedToInt (std::floor ((double) area.getX()));
    const auto top = (int64_t) clampedToInt (std::floor ((double) area.getY()));
    const auto right = (int64_t) clampedToInt (std::ceil ((double) area.getRight()));
    const auto bottom = (int64_t) clampedToInt (std::ceil ((double) area.getBottom()));
    const auto largest = (int64_t) std::numeric_limits<int>::max();

    // Two clamped edges can lie up to 4294967295 apart, so the difference is made in 64 bits and
    // then held to the largest int. The lower limit of 0 turns an area of negative size into an
    // empty one.
    return { (int) left, (int) top, (int) juce::jlimit ((int64_t) 0, largest, right - left),
             (int) juce::jlimit ((int64_t) 0, largest, bottom - top) };
}

juce::Rectangle<int> LRectangle::fromString (const juce::String& text)
{
    using namespace scriptRectangles;

    const auto tokens = rectangleTokens (text);
    // Missing tokens read as 0, so "10 20 30" gives height 0. Numbers are cut at a decimal point:
    // "1.9" gives 1.
    return { leadingInt (tokens[0]), leadingInt (tokens[1]), leadingInt (tokens[2]), leadingInt (tokens[3]) };
}

void LRectangle::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using TreskLuaBind::bindable;
    using RP = juce::RectanglePlacement;
    using namespace scriptRectangles;

    TreskLuaArgs::installErrorHandler();

    // Where an operation exists both with a point and with two numbers, both are registered under
    // one name and luabind chooses by the arguments. Entries in scope are called on the class, as
    // in Rectangle.fromString, not on an object. getTopLeft of the float class is bound to
    // getPosition, as both are the same corner. LRectangle is registered without members. Names
    // shared by the two rectangle classes should stay in step, since the integer and float
    // versions are bound separately.
    module (L)
    [
        class_<RectI> ("Rectangle")
            .def (constructor<>())
            .def (constructor<const RectI&>())
            .def (constructor<int, int, int, int>())
            .def (constructor<int, int>())
            .def (constructor<PointI, PointI>())
            .scope
            [
                def ("leftTopRightBottom", &integer::leftTopRightBottom),
                def ("findAreaContainingPoints", &integer::findAreaContainingPoints),
                def ("intersectRectangles", bindable (&RectI::intersectRectangles)),
                def ("fromString", &intFromString)
            ]
            .def ("isEmpty", bindable (&RectI::isEmpty))
            .def ("getX", bindable (&RectI::getX))
            .def ("getY", bindable (&RectI::getY))
            .def ("getWidth", bindable (&RectI::getWidth))
            .def ("getHeight", bindable (&RectI::getHeight))
            .def ("getRight", &integer::getRight)
            .def ("getBottom", &integer::getBottom)
            .def ("getCentreX", &integer::getCentreX)
            .def ("getCentreY", &integer::getCentreY)
            .def ("getCentre", &integer::pointResult)
            .def ("getAspectRatio", &integer::getAspectRatio)
            .def ("getPosition", &integer::pointResult)
            .def ("setPosition", &integer::setPositionPoint)
            .def ("setPosition", bindable (static_cast<void (RectI::*) (int, int) noexcept> (&RectI::setPosition)))
            .def ("getTopLeft", &integer::pointResult)
            .def ("getTopRight", &integer::pointResult)
            .def ("getBottomLeft", &integer::pointResult)
            .def ("getBottomRight", &integer::pointResult)
            .def ("setSize", bindable (&RectI::setSize))
            .def ("setBounds", bindable (&RectI::setBounds))
            .def ("setX", bindable (&RectI::setX))
            .def ("setY", bindable (&RectI::setY))
            .def ("setWidth", bindable (&RectI::setWidth))
            .def ("setHeight", bindable (&RectI::setHeight))
            .def ("withX", bindable (&RectI::withX))
            .def ("withY", bindable (&RectI::withY))
            .def ("withPosition", &integer::withPositionPoint)
            .def ("withPosition", bindable (static_cast<RectI (RectI::*) (int, int) const noexcept> (&RectI::withPosition)))
            .def ("withZeroOrigin", bindable (&RectI::withZeroOrigin))
            .def ("withWidth", bindable (&RectI::withWidth))
            .def ("withHeight", bindable (&RectI::withHeight))
            .def ("withSize", bindable (&RectI::withSize))
            .def ("setLeft", &integer::setLeft)
            .def ("withLeft", &integer::withLeft)
            .def ("setTop", &integer::setTop)
            .def ("withTop", &integer::withTop)
            .def ("setRight", &integer::setRight)
            .def ("withRight", &integer::withRight)
            .def ("setBottom", &integer::setBottom)
            .def ("withBottom", &integer::withBottom)
            .def ("translate", &integer::translate)
            .def ("translated", &integer::translated)
            .def ("expand", &integer::expand)
            .def ("expanded", &integer::expanded)
            .def ("expanded", &integer::expandedBy)
            .def ("reduce", &integer::reduce)
            .def ("reduced", &integer::reduced)
            .def ("reduced", &integer::reducedBy)
            .def ("removeFromTop", &integer::removeFromTop)
            .def ("removeFromLeft", &integer::removeFromLeft)
            .def ("removeFromRight", &integer::removeFromRight)
            .def ("removeFromBottom", &integer::removeFromBottom)
            .def ("contains", &integer::contains)
            .def ("contains", &integer::containsPoint)
            .def ("getConstrainedPoint", &integer::constrainedPoint)
            .def ("getIntersection", &integer::getIntersection)
            .def ("getUnion", &integer::getUnion)
            .def ("enlargeIfAdjacent", &integer::enlargeIfAdjacent)
            .def ("reduceIfPartlyContainedIn", &integer::reduceIfPartlyContainedIn)
            .def ("transformedBy", &integer::transformedBy)
            .def ("getSmallestIntegerContainer", &integer::getSmallestIntegerContainer)
            .def ("toFloat", bindable (&RectI::toFloat))
            .def ("toString", &RectI::toString),

        class_<RP> ("RectanglePlacement")
            .def (constructor<int>())
            .enum_ ("flags")
            [
                value ("xLeft", RP::xLeft),
                value ("xRight", RP::xRight),
                value ("xMid", RP::xMid),
                value ("yTop", RP::yTop),
                value ("yBottom", RP::yBottom),
                value ("yMid", RP::yMid),
                value ("stretchToFit", RP::stretchToFit),
                value ("fillDestination", RP::fillDestination),
                value ("onlyReduceInSize", RP::onlyReduceInSize),
                value ("onlyIncreaseInSize", RP::onlyIncreaseInSize),
                value ("doNotResize", RP::doNotResize),
                value ("centred", RP::centred)
            ]
            .def ("getFlags", bindable (&RP::getFlags))
            .def ("testFlags", bindable (&RP::testFlags))
            .def ("applyTo", bindable (static_cast<void (RP::*) (double&, double&, double&, double&, double, double, double, double) const noexcept> (&RP::applyTo))),

        class_<LRectangle> ("LRectangle"),

        class_<RectF> ("RectangleFloat")
            .def (constructor<>())
            .def (constructor<const RectF&>())
            .def (constructor<float, float, float, float>())
            .def (constructor<float, float>())
            .def (constructor<PointF, PointF>())
            .scope
            [
                def ("leftTopRightBottom", bindable (&RectF::leftTopRightBottom)),
                def ("findAreaContainingPoints", &floating::findAreaContainingPoints),
                def ("intersectRectangles", bindable (&RectF::intersectRectangles)),
                def ("fromString", &floatFromString)
            ]
            .def ("isEmpty", bindable (&RectF::isEmpty))
            .def ("getX", bindable (&RectF::getX))
            .def ("getY", bindable (&RectF::getY))
            .def ("getWidth", bindable (&RectF::getWidth))
            .def ("getHeight", bindable (&RectF::getHeight))
            .def ("getRight", bindable (&RectF::getRight))
            .def ("getBottom", bindable (&RectF::getBottom))
            .def ("getCentreX", bindable (&RectF::getCentreX))
            .def ("getCentreY", bindable (&RectF::getCentreY))
            .def ("getCentre", bindable (&RectF::getCentre))
            .def ("getAspectRatio", &floating::getAspectRatio)
            .def ("getPosition", bindable (&RectF::getPosition))
            .def ("setPosition", bindable (static_cast<void (RectF::*) (PointF) noexcept> (&RectF::setPosition)))
            .def ("setPosition", bindable (static_cast<void (RectF::*) (float, float) noexcept> (&RectF::setPosition)))
            .def ("getTopLeft", bindable (&RectF::getPosition))
            .def ("getTopRight", bindable (&RectF::getTopRight))
            .def ("getBottomLeft", bindable (&RectF::getBottomLeft))
            .def ("getBottomRight", bindable (&RectF::getBottomRight))
            .def ("setSize", bindable (&RectF::setSize))
            .def ("setBounds", bindable (&RectF::setBounds))
            .def ("setX", bindable (&RectF::setX))
            .def ("setY", bindable (&RectF::setY))
            .def ("setWidth", bindable (&RectF::setWidth))
            .def ("setHeight", bindable (&RectF::setHeight))
            .def ("withX", bindable (&RectF::withX))
            .def ("withY", bindable (&RectF::withY))
            .def ("withPosition", bindable (static_cast<RectF (RectF::*) (PointF) const noexcept> (&RectF::withPosition)))
            .def ("withPosition", bindable (static_cast<RectF (RectF::*) (float, float) const noexcept> (&RectF::withPosition)))
            .def ("withZeroOrigin", bindable (&RectF::withZeroOrigin))
            .def ("withWidth", bindable (&RectF::withWidth))
            .def ("withHeight", bindable (&RectF::withHeight))
            .def ("withSize", bindable (&RectF::withSize))
            .def ("setLeft", bindable (&RectF::setLeft))
            .def ("withLeft", bindable (&RectF::withLeft))
            .def ("setTop", bindable (&RectF::setTop))
            .def ("withTop", bindable (&RectF::withTop))
            .def ("setRight", bindable (&RectF::setRight))
            .def ("withRight", bindable (&RectF::withRight))
            .def ("setBottom", bindable (&RectF::setBottom))
            .def ("withBottom", bindable (&RectF::withBottom))
            .def ("translate", bindable (&RectF::translate))
            .def ("translated", bindable (&RectF::translated))
            .def ("expand", bindable (&RectF::expand))
            .def ("expanded", bindable (static_cast<RectF (RectF::*) (float, float) const noexcept> (&RectF::expanded)))
            .def ("expanded", bindable (static_cast<RectF (RectF::*) (float) const noexcept> (&RectF::expanded)))
            .def ("reduce", bindable (&RectF::reduce))
            .def ("reduced", bindable (static_cast<RectF (RectF::*) (float, float) const noexcept> (&RectF::reduced)))
            .def ("reduced", bindable (static_cast<RectF (RectF::*) (float) const noexcept> (&RectF::reduced)))
            .def ("removeFromTop", bindable (&RectF::removeFromTop))
            .def ("removeFromLeft", bindable (&RectF::removeFromLeft))
            .def ("removeFromRight", bindable (&RectF::removeFromRight))
            .def ("removeFromBottom", bindable (&RectF::removeFromBottom))
            .def ("contains", bindable (static_cast<bool (RectF::*) (float, float) const noexcept> (&RectF::contains)))
            .def ("contains", bindable (static_cast<bool (RectF::*) (PointF) const noexcept> (&RectF::contains)))
            .def ("getConstrainedPoint", bindable (&RectF::getConstrainedPoint))
            .def ("getIntersection", bindable (&RectF::getIntersection))
            .def ("getUnion", bindable (&RectF::getUnion))
            .def ("enlargeIfAdjacent", bindable (&RectF::enlargeIfAdjacent))
            .def ("reduceIfPartlyContainedIn", bindable (&RectF::reduceIfPartlyContainedIn))
            .def ("transformedBy", bindable (&RectF::transformedBy))
            .def ("toString", &RectF::toString)
            .def ("toInt", &LRectangle::toInt)
    ];
}
