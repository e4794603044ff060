#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "lua/TreskLuaRectangle.h"

struct lua_State;
class TreskComponent;

/** What scripts move, resize and fade widgets with: one framework animator,
    which advances its widgets on its own timer on the message thread. Lua
    owns it (deleted on the message thread); when it goes, the animations it
    runs end where they are. Every member works on the message thread only,
    and a nil widget does nothing. */
class TreskLuaComponentAnimator
{
public:
    TreskLuaComponentAnimator();

    /** Starts, or retargets, the widget's move to the bounds (in its
        parent, held to the pixels a component takes) and alpha. */
    void animateComponent (TreskComponent* component, const TreskLuaRectangle& finalBounds, float finalAlpha,
                           int milliseconds, bool useProxy, double startSpeed, double endSpeed);

    void fadeIn (TreskComponent* component, int milliseconds);
    void fadeOut (TreskComponent* component, int milliseconds);
    void cancelAnimation (TreskComponent* component, bool moveToFinalPosition);
    void cancelAllAnimations (bool moveToFinalPositions);

    /** Where the widget's animation ends, or its bounds when it has none;
        empty for nil. */
    juce::Rectangle<int> getComponentDestination (TreskComponent* component);

    bool isAnimating (TreskComponent* component) const;

    static void wrapForLua (lua_State* L);

private:
    juce::ComponentAnimator animator;

    JUCE_DECLARE_NON_COPYABLE (TreskLuaComponentAnimator)
};
