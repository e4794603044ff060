#include "lua_api/LTime.h"

#include <luabind/luabind.hpp>

#include "lua_api/TreskClampedInt64.h"
#include "lua_api/TreskLuaLimits.h"

#include <ctime>
#include <cwchar>
#include <limits>

namespace TimeArguments
{
    /** A calendar field of the time constructor, clamped to [-Limit, Limit]
        (NaN 0): the framework multiplies and adds the fields as ints, which
        would overflow beyond these. */
    template <int Limit>
    struct CalendarField
    {
        int value = 0;
        // Lets luabind hand a field straight to the framework's constructor, which takes plain
        // ints.
        operator int() const noexcept { return value; }
    };
}

namespace luabind
{
    // One converter serves each limit. The limits follow from the sums: 596523 hours make
    // 2147482800 seconds, which fits an int, while one hour more makes 2147486400 and does not.
    template <int Limit>
    struct default_converter<TimeArguments::CalendarField<Limit>> : native_converter_base<TimeArguments::CalendarField<Limit>>
    {
        // The score 0 is an exact match and -1 rejects the overload. Testing the type itself keeps
        // out numeric strings such as "12", which lua_isnumber would accept.
        static int compute_score (lua_State* L, int index)  { return lua_type (L, index) == LUA_TNUMBER ? 0 : -1; }

        TimeArguments::CalendarField<Limit> from (lua_State* L, int index)
        {
            // Clamping comes before the cast, because casting a double outside the int range is
            // undefined. A year of 5000000 arrives as 1000000, and one of -5000000 as -1000000.
            return { (int) TreskLuaArgs::clamped ((double) lua_tonumber (L, index), -Limit, Limit) };
        }

        void to (lua_State* L, TimeArguments::CalendarField<Limit> field)  { lua_pushnumber (L, field.value); }
    };
}

namespace TimeArguments
{
    using Year    = CalendarField<1000000>;
    using Month   = CalendarField<12000000>;
    using Day     = CalendarField<(1 << 30)>;
    using Hours   = CalendarField<596523>;     // 3600 * hours stays an int
    using Minutes = CalendarField<35791394>;   // 60 * minutes stays an int
    using Seconds = CalendarField<std::numeric_limits<int>::max()>;
}

double LTime::toMilliseconds (const juce::Time& t)
{
    // A double holds whole numbers exactly up to 2^53, which in milliseconds covers about 285,000
    // years either side of 1970; beyond that the low digits are rounded.
    return (double) t.toMilliseconds();
}

LTime LTime::getCurrentTime()
{
    return LTime (juce::Time (juce::Time::currentTimeMillis()));
}

double LTime::currentTimeMillis()                { return (double) juce::Time::currentTimeMillis(); }
// Large tick counts are rounded in the same way once they pass 2^53.
double LTime::getHighResolutionTicks()           { return (double) juce::Time::getHighResolutionTicks(); }
double LTime::getHighResolutionTicksPerSecond()  { return (double) juce::Time::getHighResolutionTicksPerSecond(); }

double LTime::highResolutionTicksToSeconds (double ticks)
{
    // The script's number is brought into the 64-bit range first, since the framework takes an
    // integer count of ticks.
    return juce::Time::highResolutionTicksToSeconds (TreskClampedInt64::from (ticks));
}

double LTime::secondsToHighResolutionTicks (double seconds)
{
    // The framework's own cast of the product would be undefined past 64 bits.
    return (double) TreskClampedInt64::from (seconds * (double) juce::Time::getHighResolutionTicksPerSecond());
}

juce::String LTime::formatted (const juce::Time& t, const juce::String& format)
{
    using TreskLuaLimits::maxTimeTextLength;

    // Checked before any conversion or allocation, so an overlong format costs nothing more than
    // this count.
    const auto length = format.length();
    if (length > TreskLuaLimits::maxTimeFormatLength)
        TreskLuaArgs::outOfRange ("Time:formatted", "format length", length);

    // The local time as the framework makes it for its own formatting.
    std::tm local {};
    const auto seconds = (time_t) (t.toMilliseconds() / 1000);
    // When the C library cannot express the time, the fields are reset to zero, so that wcsftime
    // does not read half-filled ones.
    if (localtime_r (&seconds, &local) == nullptr)
        local = {};

    // The framework tries again with 256 more characters each time, which
    // is quadratic in the text; here the buffer doubles up to the bound.
    const auto wide = format.toUTF32();

    // Sizes run 256, 512, 1024 and so on, and the last is the bound plus one: a bound of 1000
    // would give 256, 512 and 1001. The format is passed on as wchar_t text, which relies on a
    // wchar_t of 32 bits.
    for (size_t size = 256;; size = juce::jmin (size * 2, (size_t) maxTimeTextLength + 1))
    {
        juce::HeapBlock<wchar_t> buffer (size);
        // The size passed includes the terminator, so the first buffer of 256 takes at most 254
        // characters.
        const auto count = std::wcsftime (buffer.get(), size - 1, wide, &local);

        // A count of 0 stands for text that did not fit as well as for empty text. An empty format
        // is therefore let through by its own test; otherwise it would go round until the bound.
        if (count > 0 || format.isEmpty())
            return juce::String (juce::CharPointer_UTF32 (buffer.get()), juce::CharPointer_UTF32 (buffer.get() + count));

        // Reached with the largest size only after that try has failed too. The loop has no other
        // way out, so it depends on outOfRange not returning.
        if (size > (size_t) maxTimeTextLength)
            TreskLuaArgs::outOfRange ("Time:formatted", "text length", size);
    }
}

void LTime::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using namespace TimeArguments;
    using juce::Time;
    using TreskLuaBind::bindable;

    // In the long constructor the second Seconds is the milliseconds field, which needs no tighter
    // limit. The entries under scope are called on the class, the others on an object; free
    // functions such as toMilliseconds and formatted act as methods because their first parameter
    // is the Time. The casts on getMonthName and getWeekdayName pick the member form over the
    // static overload of the same name.
    module (L)
    [
        class_<LTime> ("Ltime"),

        class_<Time> ("Time")
            .def (constructor<>())
            .def (constructor<Year, Month, Day, Hours, Minutes, Seconds, Seconds, bool>())
            .def (constructor<TreskClampedInt64>())
            .def (constructor<const Time&>())
            .scope
            [
                def ("getCurrentTime", &LTime::getCurrentTime),
                def ("currentTimeMillis", &LTime::currentTimeMillis),
                def ("getMillisecondCounter", bindable (&Time::getMillisecondCounter)),
                def ("getMillisecondCounterHiRes", bindable (&Time::getMillisecondCounterHiRes)),
                def ("getApproximateMillisecondCounter", bindable (&Time::getApproximateMillisecondCounter)),
                def ("waitForMillisecondCounter", bindable (&Time::waitForMillisecondCounter)),
                def ("getHighResolutionTicks", &LTime::getHighResolutionTicks),
                def ("getHighResolutionTicksPerSecond", &LTime::getHighResolutionTicksPerSecond),
                def ("highResolutionTicksToSeconds", &LTime::highResolutionTicksToSeconds),
                def ("secondsToHighResolutionTicks", &LTime::secondsToHighResolutionTicks)
            ]
            .def ("toMilliseconds", &LTime::toMilliseconds)
            .def ("getYear", bindable (&Time::getYear))
            .def ("getMonth", bindable (&Time::getMonth))
            .def ("getMonthName", static_cast<juce::String (Time::*) (bool) const> (&Time::getMonthName))
            .def ("getDayOfMonth", bindable (&Time::getDayOfMonth))
            .def ("getDayOfWeek", bindable (&Time::getDayOfWeek))
            .def ("getDayOfYear", bindable (&Time::getDayOfYear))
            .def ("getWeekdayName", static_cast<juce::String (Time::*) (bool) const> (&Time::getWeekdayName))
            .def ("getHours", bindable (&Time::getHours))
            .def ("isAfternoon", bindable (&Time::isAfternoon))
            .def ("getHoursInAmPmFormat", bindable (&Time::getHoursInAmPmFormat))
            .def ("getMinutes", bindable (&Time::getMinutes))
            .def ("getSeconds", bindable (&Time::getSeconds))
            .def ("getMilliseconds", bindable (&Time::getMilliseconds))
            .def ("isDaylightSavingTime", bindable (&Time::isDaylightSavingTime))
            .def ("getTimeZone", &Time::getTimeZone)
            .def ("toString", &Time::toString)
            .def ("formatted", &LTime::formatted)
            .def ("setSystemTimeToThisTime", &Time::setSystemTimeToThisTime)
    ];
}
