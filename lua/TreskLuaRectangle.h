#pragma once

#include <juce_graphics/juce_graphics.h>

struct lua_State;

/** The integer rectangle of the program's script API (x, y, width, height),
    a value that widgets hand to scripts. Its operations are the framework
    rectangle's, but every sum, difference and quotient wraps around in 32
    bits as two's complement, so no operation overflows; the aspect ratio of
    a rectangle with height 0 is 0. */
class TreskLuaRectangle
{
public:
    TreskLuaRectangle() = default;
    TreskLuaRectangle (int x, int y, int width, int height);
    explicit TreskLuaRectangle (juce::Rectangle<int> area);

    juce::Rectangle<int> getBounds() const;

    int getX() const       { return x; }
    int getY() const       { return y; }
    int getWidth() const   { return w; }
    int getHeight() const  { return h; }
    int getRight() const;
    int getBottom() const;
    int getCentreX() const;
    int getCentreY() const;
    int getAspectRatio() const;

    void setPosition (int newX, int newY);
    TreskLuaRectangle withPosition (int newX, int newY) const;
    void setSize (int newWidth, int newHeight);
    void setBounds (int newX, int newY, int newWidth, int newHeight);
    void setX (int newX);
    void setY (int newY);
    void setWidth (int newWidth);
    void setHeight (int newHeight);

    TreskLuaRectangle withX (int newX) const;
    TreskLuaRectangle withY (int newY) const;
    TreskLuaRectangle withWidth (int newWidth) const;
    TreskLuaRectangle withHeight (int newHeight) const;
    TreskLuaRectangle withLeft (int newLeft) const;
    TreskLuaRectangle withTop (int newTop) const;
    TreskLuaRectangle withRight (int newRight) const;
    TreskLuaRectangle withBottom (int newBottom) const;
    void setLeft (int newLeft);
    void setTop (int newTop);
    void setRight (int newRight);
    void setBottom (int newBottom);

    void translate (int dx, int dy);
    TreskLuaRectangle translated (int dx, int dy) const;
    void expand (int dx, int dy);
    void reduce (int dx, int dy);

    bool contains (int px, int py) const;
    bool contains (const TreskLuaRectangle& other) const;
    bool intersects (const TreskLuaRectangle& other) const;
    TreskLuaRectangle getIntersection (const TreskLuaRectangle& other) const;
    TreskLuaRectangle getUnion (const TreskLuaRectangle& other) const;
    bool enlargeIfAdjacent (const TreskLuaRectangle& other);
    bool reduceIfPartlyContainedIn (const TreskLuaRectangle& other);

    /** "x y width height". */
    const juce::String toString() const;

    bool operator== (const TreskLuaRectangle& other) const;

    static void wrapForLua (lua_State* L);

private:
    bool isEmpty() const { return w <= 0 || h <= 0; }

    int x = 0, y = 0, w = 0, h = 0;
};
