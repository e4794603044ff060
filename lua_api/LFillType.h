#pragma once

#include <juce_graphics/juce_graphics.h>

struct lua_State;

/** The framework's colour gradient and fill type as the script classes
    "ColourGradient" and "FillType". */
struct LFillType
{
    /** The colour at the position; a default colour for a gradient without
        colours, and the first colour before the first one's position (the
        framework reads outside its list there). */
    static juce::Colour colourAtPosition (const juce::ColourGradient& gradient, double position);

    /** Registers "ColourGradient", then "FillType". */
    static void wrapForLua (lua_State* L);
};
