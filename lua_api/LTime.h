#pragma once

#include <juce_core/juce_core.h>

struct lua_State;

/** The framework's time with what scripts add: milliseconds and tick counts
    as Lua numbers. Registered as "Ltime", with no members, ahead of "Time";
    its members are bound on every framework Time as functions of it. */
struct LTime : public juce::Time
{
    LTime() = default;
    explicit LTime (const juce::Time& t) : juce::Time (t) {}

    /** The time's milliseconds since 1970. */
    static double toMilliseconds (const juce::Time& t);

    /** The current time, as an "Ltime" object. */
    static LTime getCurrentTime();

    static double currentTimeMillis();
    static double getHighResolutionTicks();
    static double getHighResolutionTicksPerSecond();

    /** The ticks truncated (clamped to 64 bits, NaN 0), then divided by the
        ticks per second. */
    static double highResolutionTicksToSeconds (double ticks);

    /** Seconds times the ticks per second, truncated and clamped to 64 bits
        (NaN 0). */
    static double secondsToHighResolutionTicks (double seconds);

    /** The framework's formatting of the local time, in time linear in the
        text; a format or a text beyond its bound in TreskLuaLimits is refused. */
    static juce::String formatted (const juce::Time& t, const juce::String& format);

    /** Registers "Ltime", then "Time". */
    static void wrapForLua (lua_State* L);
};
