/*
 * Integer rectangle arithmetic for scripts: position and size are stored, while the right and
 * bottom edges are derived from them on each call. Sums, differences and doublings go through
 * small helpers that compute in 64 bits and wrap to 32, so extreme script values give a defined
 * result where plain int arithmetic would be undefined. The setters for a single edge assign the
 * result of their const counterparts, so both forms follow the same rules. Tests and combinations
 * compare the derived edges, and luabind exposes the methods to a Lua state.
 */
#include "lua/TreskLuaRectangle.h"

#include <luabind/luabind.hpp>

#include <algorithm>
#include <cstdint>

namespace
{
    // Sums, differences and quotients in 64 bits, cut back to 32.
    int cut (int64_t value)     { return (int) (int32_t) (uint32_t) (uint64_t) value; }
    // Widening one operand first makes the whole sum 64-bit: 2147483647 + 1 is computed exactly
    // and then cut to -2147483648.
    int add (int a, int b)      { return cut ((int64_t) a + b); }
    int sub (int a, int b)      { return cut ((int64_t) a - b); }
    int twice (int a)           { return cut ((int64_t) a * 2); }
    int half (int a)            { return a / 2; }   // cannot overflow
}

// Sizes are stored as given, negative ones included; clamping to 0 is left to the methods that
// compute a new size.
TreskLuaRectangle::TreskLuaRectangle (int newX, int newY, int newWidth, int newHeight)
    : x (newX), y (newY), w (newWidth), h (newHeight)
{
}

TreskLuaRectangle::TreskLuaRectangle (juce::Rectangle<int> area)
    : TreskLuaRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight())
{
}

juce::Rectangle<int> TreskLuaRectangle::getBounds() const
{
    return { x, y, w, h };
}

int TreskLuaRectangle::getRight() const    { return add (x, w); }
int TreskLuaRectangle::getBottom() const   { return add (y, h); }
// The half width is rounded towards zero, so x 10 with width 5 gives 12, and with width -5 gives
// 8.
int TreskLuaRectangle::getCentreX() const  { return add (x, half (w)); }
int TreskLuaRectangle::getCentreY() const  { return add (y, half (h)); }

int TreskLuaRectangle::getAspectRatio() const
{
    // A whole-number quotient: 16 by 9 gives 1. The 64-bit division matters for -2147483648 / -1,
    // which does not fit an int and would be undefined there; here it wraps back to -2147483648.
    return h == 0 ? 0 : cut ((int64_t) w / h);
}

//==============================================================================
void TreskLuaRectangle::setPosition (int newX, int newY)  { x = newX; y = newY; }

TreskLuaRectangle TreskLuaRectangle::withPosition (int newX, int newY) const
{
    return { newX, newY, w, h };
}

void TreskLuaRectangle::setSize (int newWidth, int newHeight)  { w = newWidth; h = newHeight; }

void TreskLuaRectangle::setBounds (int newX, int newY, int newWidth, int newHeight)
{
    *this = { newX, newY, newWidth, newHeight };
}

void TreskLuaRectangle::setX (int newX)            { x = newX; }
void TreskLuaRectangle::setY (int newY)            { y = newY; }
// Stores a negative width unchanged, unlike withWidth, which turns it into 0.
void TreskLuaRectangle::setWidth (int newWidth)    { w = newWidth; }
void TreskLuaRectangle::setHeight (int newHeight)  { h = newHeight; }

TreskLuaRectangle TreskLuaRectangle::withX (int newX) const  { return { newX, y, w, h }; }
TreskLuaRectangle TreskLuaRectangle::withY (int newY) const  { return { x, newY, w, h }; }

TreskLuaRectangle TreskLuaRectangle::withWidth (int newWidth) const
{
    return { x, y, std::max (0, newWidth), h };
}

TreskLuaRectangle TreskLuaRectangle::withHeight (int newHeight) const
{
    return { x, y, w, std::max (0, newHeight) };
}

// Moves the left edge and keeps the right one. With x 10 and width 20, a new left of 25 gives
// width 5; a new left of 40 lies past the right edge at 30, so the result is empty and sits at 40.
TreskLuaRectangle TreskLuaRectangle::withLeft (int newLeft) const
{
    return { newLeft, y, std::max (0, sub (getRight(), newLeft)), h };
}

TreskLuaRectangle TreskLuaRectangle::withTop (int newTop) const
{
    return { x, newTop, w, std::max (0, sub (getBottom(), newTop)) };
}

// Keeps the left edge unless the new right edge lies before it; then x follows. With x 10, a new
// right of 5 gives x 5 and width 0, so the result still ends at the requested edge.
TreskLuaRectangle TreskLuaRectangle::withRight (int newRight) const
{
    return { std::min (x, newRight), y, std::max (0, sub (newRight, x)), h };
}

TreskLuaRectangle TreskLuaRectangle::withBottom (int newBottom) const
{
    return { x, std::min (y, newBottom), w, std::max (0, sub (newBottom, y)) };
}

// Resizes against the opposite edge, where setX moves the rectangle with its width unchanged.
void TreskLuaRectangle::setLeft (int newLeft)      { *this = withLeft (newLeft); }
void TreskLuaRectangle::setTop (int newTop)        { *this = withTop (newTop); }
void TreskLuaRectangle::setRight (int newRight)    { *this = withRight (newRight); }
void TreskLuaRectangle::setBottom (int newBottom)  { *this = withBottom (newBottom); }

//==============================================================================
void TreskLuaRectangle::translate (int dx, int dy)
{
    // Only the position changes, so the derived right and bottom edges move along and may wrap
    // separately from x and y.
    x = add (x, dx);
    y = add (y, dy);
}

TreskLuaRectangle TreskLuaRectangle::translated (int dx, int dy) const
{
    auto moved = *this;
    moved.translate (dx, dy);
    return moved;
}

// Each side moves out by dx or dy, so the size grows by twice that; negative amounts shrink. The
// new values are computed from the old fields before the assignment.
void TreskLuaRectangle::expand (int dx, int dy)
{
    *this = { sub (x, dx), sub (y, dy), std::max (0, add (w, twice (dx))), std::max (0, add (h, twice (dy))) };
}

// The position moves even when the size is clamped: x 0 and width 10 reduced by 8 gives x 8 and
// width 0.
void TreskLuaRectangle::reduce (int dx, int dy)
{
    *this = { add (x, dx), add (y, dy), std::max (0, sub (w, twice (dx))), std::max (0, sub (h, twice (dy))) };
}

//==============================================================================
bool TreskLuaRectangle::contains (int px, int py) const
{
    // Left and top edges belong to the rectangle, right and bottom do not: x 0 with width 10 holds
    // 9 but not 10. With a width of 0 no point passes.
    return px >= x && py >= y && px < getRight() && py < getBottom();
}

bool TreskLuaRectangle::contains (const TreskLuaRectangle& other) const
{
    // Shared edges count as contained here, and an empty rectangle lying on the border passes too.
    return x <= other.x && y <= other.y && getRight() >= other.getRight() && getBottom() >= other.getBottom();
}

bool TreskLuaRectangle::intersects (const TreskLuaRectangle& other) const
{
    // Strict comparisons, so rectangles that merely touch do not intersect. The size tests are
    // needed because an empty rectangle strictly inside the other would pass the edge comparisons.
    return getRight() > other.x && getBottom() > other.y && x < other.getRight() && y < other.getBottom()
        && w > 0 && h > 0 && other.w > 0 && other.h > 0;
}

TreskLuaRectangle TreskLuaRectangle::getIntersection (const TreskLuaRectangle& other) const
{
    const auto nx = std::max (x, other.x);
    const auto ny = std::max (y, other.y);
    const auto nw = sub (std::min (getRight(), other.getRight()), nx);

    // Zero is accepted, so touching rectangles yield an empty strip at the shared edge, although
    // intersects is false for them: 0 0 10 10 and 10 0 5 10 give 10 0 0 10.
    if (nw >= 0)
    {
        const auto nh = sub (std::min (getBottom(), other.getBottom()), ny);

        if (nh >= 0)
            return { nx, ny, nw, nh };
    }

    // Apart from each other in one direction: the result is 0 0 0 0, without a meaningful
    // position.
    return {};
}

TreskLuaRectangle TreskLuaRectangle::getUnion (const TreskLuaRectangle& other) const
{
    // An empty rectangle adds nothing, so its position must not stretch the result. If both are
    // empty, this one is returned.
    if (other.isEmpty())
        return *this;

    if (isEmpty())
        return other;

    const auto nx = std::min (x, other.x);
    const auto ny = std::min (y, other.y);
    // The bounding box, gaps included: 0 0 10 10 and 20 0 5 5 give 0 0 25 10.
    return { nx, ny, sub (std::max (getRight(), other.getRight()), nx), sub (std::max (getBottom(), other.getBottom()), ny) };
}

bool TreskLuaRectangle::enlargeIfAdjacent (const TreskLuaRectangle& other)
{
    // Same left and right edges, with vertical spans that overlap or touch, so the two join into
    // one rectangle without a gap: 0 0 10 10 and 0 10 10 5 become 0 0 10 15.
    if (x == other.x && getRight() == other.getRight() && other.getBottom() >= y && other.y <= getBottom())
    {
        const auto ny = std::min (y, other.y);
        // The height must be set before y, because getBottom reads y and would otherwise return a
        // shifted edge.
        h = sub (std::max (getBottom(), other.getBottom()), ny);
        y = ny;
        return true;
    }

    if (y == other.y && getBottom() == other.getBottom() && other.getRight() >= x && other.x <= getRight())
    {
        const auto nx = std::min (x, other.x);
        // Width before x, for the same reason with getRight.
        w = sub (std::max (getRight(), other.getRight()), nx);
        x = nx;
        return true;
    }

    return false;
}

bool TreskLuaRectangle::reduceIfPartlyContainedIn (const TreskLuaRectangle& other)
{
    // Which of this rectangle's edges lie within the other one: left 1,
    // top 2, right 4, bottom 8.
    const auto otherR = other.getRight();
    const auto otherB = other.getBottom();
    const auto r = getRight();
    const auto b = getBottom();

    int inside = 0;
    if (x >= other.x && x < otherR)  inside = 1;
    if (y >= other.y && y < otherB)  inside |= 2;
    // The upper comparison is strict, so a right edge equal to the other's right edge does not
    // count as within; the bottom edge is treated alike.
    if (r >= other.x && r < otherR)  inside |= 4;
    if (b >= other.y && b < otherB)  inside |= 8;

    switch (inside)
    {
        // Three edges within means the other covers one whole side, and cutting that off leaves a
        // rectangle. For 5 2 10 4 against 0 0 10 10, only the right edge at 15 is outside: x
        // becomes 10 and the width 5.
        case 1 + 2 + 8:  w = sub (r, otherR); x = otherR; return true;
        case 1 + 2 + 4:  h = sub (b, otherB); y = otherB; return true;
        case 2 + 4 + 8:  w = sub (other.x, x);            return true;
        case 1 + 4 + 8:  h = sub (other.y, y);            return true;
        // With two edges or fewer within, the remainder may not be a rectangle, and with four the
        // rectangle is wholly covered; both leave it unchanged.
        default:         return false;
    }
}

const juce::String TreskLuaRectangle::toString() const
{
    return juce::String (x) + " " + juce::String (y) + " " + juce::String (w) + " " + juce::String (h);
}

bool TreskLuaRectangle::operator== (const TreskLuaRectangle& other) const
{
    // Compares the stored fields, so two empty rectangles at different positions are unequal.
    return x == other.x && y == other.y && w == other.w && h == other.h;
}

//==============================================================================
void TreskLuaRectangle::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using R = TreskLuaRectangle;

    // The strings are the names scripts call, so renaming one breaks them. No constructor is
    // registered; scripts receive rectangles from C++ or from methods that return one. The casts
    // on contains select between its two overloads, whose address would otherwise be ambiguous.
    module (L)
    [
        class_<R> ("TreskLuaRectangle")
            .def ("getX", &R::getX)
            .def ("getY", &R::getY)
            .def ("getWidth", &R::getWidth)
            .def ("getHeight", &R::getHeight)
            .def ("getRight", &R::getRight)
            .def ("getBottom", &R::getBottom)
            .def ("getCentreX", &R::getCentreX)
            .def ("getCentreY", &R::getCentreY)
            .def ("getAspectRatio", &R::getAspectRatio)
            .def ("setPosition", &R::setPosition)
            .def ("withPosition", &R::withPosition)
            .def ("setSize", &R::setSize)
            .def ("setBounds", &R::setBounds)
            .def ("setX", &R::setX)
            .def ("setY", &R::setY)
            .def ("setWidth", &R::setWidth)
            .def ("setHeight", &R::setHeight)
            .def ("withX", &R::withX)
            .def ("withY", &R::withY)
            .def ("withWidth", &R::withWidth)
            .def ("withHeight", &R::withHeight)
            .def ("withLeft", &R::withLeft)
            .def ("withTop", &R::withTop)
            .def ("withRight", &R::withRight)
            .def ("withBottom", &R::withBottom)
            .def ("setLeft", &R::setLeft)
            .def ("setTop", &R::setTop)
            .def ("setRight", &R::setRight)
            .def ("setBottom", &R::setBottom)
            .def ("translate", &R::translate)
            .def ("translated", &R::translated)
            .def ("expand", &R::expand)
            .def ("reduce", &R::reduce)
            .def ("contains", static_cast<bool (R::*) (int, int) const> (&R::contains))
            .def ("contains", static_cast<bool (R::*) (const R&) const> (&R::contains))
            .def ("intersects", &R::intersects)
            .def ("getIntersection", &R::getIntersection)
            .def ("getUnion", &R::getUnion)
            .def ("enlargeIfAdjacent", &R::enlargeIfAdjacent)
            .def ("reduceIfPartlyContainedIn", &R::reduceIfPartlyContainedIn)
            .def ("toString", &R::toString)
    ];
}
