#pragma once

#include <juce_core/juce_core.h>

struct lua_State;

/** The framework's integer range as the script class "Range". Ends that
    scripts give are clamped to [-limit, limit], so that no length, sum of
    lengths or move inside the framework passes the int range. */
struct LRange
{
    static constexpr int limit = (1 << 30) - 1;

    /** The range of the two ends, each truncated and clamped (NaN 0); the end
        is at least the start. */
    static juce::Range<int> make (double start, double end);

    /** Registers "Range". */
    static void wrapForLua (lua_State* L);
};
