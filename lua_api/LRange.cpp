/*
 * Binds the framework's integer range as the script class Range, keeping the ends that scripts
 * give within LRange::limit. Numbers arrive as doubles, or as RangeEnd in the constructor, and are
 * clamped before they become ints. Operations that move or resize a range compute in 64 bits and
 * finish in fromWide, which clamps both ends and keeps the end at or above the start.
 */
#include "lua_api/LRange.h"

#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaArguments.h"

namespace
{
    /** A range end from a script: any number, clamped as LRange::make does. */
    struct RangeEnd
    {
        int value = 0;
        operator int() const noexcept { return value; }
    };
}

namespace luabind
{
    template <>
    struct default_converter<RangeEnd> : native_converter_base<RangeEnd>
    {
        // In luabind 0 is an exact match and -1 none. Testing the type itself turns down numeric
        // strings, which lua_tonumber would convert.
        static int compute_score (lua_State* L, int index)  { return lua_type (L, index) == LUA_TNUMBER ? 0 : -1; }

        RangeEnd from (lua_State* L, int index)
        {
            return { (int) TreskLuaArgs::clamped ((double) lua_tonumber (L, index), -LRange::limit, LRange::limit) };
        }

        void to (lua_State* L, RangeEnd value)  { lua_pushnumber (L, value.value); }
    };
}

namespace
{
    using IntRange = juce::Range<int>;

    int64_t clampedEnd (double value) noexcept
    {
        return TreskLuaArgs::clamped (value, -LRange::limit, LRange::limit);
    }

    // Computed wide, then clamped: the framework's own moves add ends.
    IntRange fromWide (int64_t start, int64_t end) noexcept
    {
        // Both ends are clamped separately, then the end is raised to the start if it lies below:
        // 5 and 2 give the empty range [5, 5).
        const auto s = juce::jlimit ((int64_t) -LRange::limit, (int64_t) LRange::limit, start);
        const auto e = juce::jlimit ((int64_t) -LRange::limit, (int64_t) LRange::limit, end);
        return { (int) s, (int) juce::jmax (s, e) };
    }

    IntRange inside (const IntRange& r) noexcept   { return fromWide (r.getStart(), r.getEnd()); }

    int getStart (const IntRange& r)     { return r.getStart(); }
    int getEnd (const IntRange& r)       { return r.getEnd(); }
    // Subtracted in 64 bits and returned as a double, because the ends of an int range can lie
    // further apart than an int can hold.
    double getLength (const IntRange& r) { return (double) ((int64_t) r.getEnd() - (int64_t) r.getStart()); }
    bool isEmpty (const IntRange& r)     { return r.isEmpty(); }

    // The framework drags the other end along when the two would cross: setStart (8) on [0, 5)
    // gives [8, 8), and setEnd (-3) gives [-3, -3).
    void setStart (IntRange& r, double v)          { r.setStart ((int) clampedEnd (v)); }
    void setEnd (IntRange& r, double v)            { r.setEnd ((int) clampedEnd (v)); }
    IntRange withStart (const IntRange& r, double v) { return r.withStart ((int) clampedEnd (v)); }
    IntRange withEnd (const IntRange& r, double v)   { return r.withEnd ((int) clampedEnd (v)); }

    IntRange movedToStartAt (const IntRange& r, double v)
    {
        // The length is kept unless the new end passes the limit of 1073741823. Moving [0, 10) to
        // start at 1073741820 gives a wide end of 1073741830, which is clamped, leaving a length
        // of 3.
        const auto s = clampedEnd (v);
        return fromWide (s, s + ((int64_t) r.getEnd() - r.getStart()));
    }

    IntRange movedToEndAt (const IntRange& r, double v)
    {
        const auto e = clampedEnd (v);
        return fromWide (e - ((int64_t) r.getEnd() - r.getStart()), e);
    }

    void setLength (IntRange& r, double v)
    {
        // A negative length counts as 0, so the range becomes empty at its start.
        r = fromWide (r.getStart(), r.getStart() + juce::jmax ((int64_t) 0, clampedEnd (v)));
    }

    IntRange withLength (const IntRange& r, double v)
    {
        return fromWide (r.getStart(), r.getStart() + juce::jmax ((int64_t) 0, clampedEnd (v)));
    }

    // The framework's clip can return the end itself, although the range excludes it: 25 clipped
    // to [0, 10) gives 10.
    int clipValue (const IntRange& r, double v)   { return r.clipValue ((int) clampedEnd (v)); }

    bool intersects (const IntRange& r, const IntRange& o)            { return r.intersects (o); }
    // Ranges that do not overlap give an empty range at the later start: [0, 3) and [5, 8) give
    // [5, 5). The union below also covers the gap, giving [0, 8).
    IntRange getIntersectionWith (const IntRange& r, const IntRange& o) { return r.getIntersectionWith (o); }
    IntRange getUnionWith (const IntRange& r, const IntRange& o)        { return inside (r).getUnionWith (inside (o)); }

    IntRange constrainRange (const IntRange& r, const IntRange& o)
    {
        // When r is no longer than o the answer is r itself. This also keeps the limits of the
        // jlimit below in order, as its upper one is r's end less the length.
        const auto length = (int64_t) o.getEnd() - o.getStart();
        if ((int64_t) r.getEnd() - r.getStart() <= length)
            return r;

        // Slides o inside r at its full length: for r = [0, 10) and o = [8, 12) the length is 4,
        // the start is held to 0..6 and becomes 6, giving [6, 10).
        const auto start = juce::jlimit ((int64_t) r.getStart(), (int64_t) r.getEnd() - length, (int64_t) o.getStart());
        return fromWide (start, start + length);
    }

    bool containsValue (const IntRange& r, double v)
    {
        // The value is compared without truncation, so 9.5 lies in [0, 10) while 10 does not.
        return ! std::isnan (v) && v >= (double) r.getStart() && v < (double) r.getEnd();
    }

    bool containsRange (const IntRange& r, const IntRange& o)   { return r.contains (o); }
}

juce::Range<int> LRange::make (double start, double end)
{
    return fromWide (clampedEnd (start), clampedEnd (end));
}

void LRange::wrapForLua (lua_State* L)
{
    using namespace luabind;

    module (L)
    [
        class_<IntRange> ("Range")
            .def (constructor<>())
            .def (constructor<const IntRange&>())
            .def (constructor<RangeEnd, RangeEnd>())
            .def ("getStart", &getStart)
            .def ("getLength", &getLength)
            .def ("getEnd", &getEnd)
            .def ("isEmpty", &isEmpty)
            .def ("setStart", &setStart)
            .def ("withStart", &withStart)
            .def ("movedToStartAt", &movedToStartAt)
            .def ("setEnd", &setEnd)
            .def ("withEnd", &withEnd)
            .def ("movedToEndAt", &movedToEndAt)
            .def ("setLength", &setLength)
            .def ("withLength", &withLength)
            .def ("clipValue", &clipValue)
            .def ("intersects", &intersects)
            .def ("getIntersectionWith", &getIntersectionWith)
            .def ("getUnionWith", &getUnionWith)
            .def ("constrainRange", &constrainRange)
            .def ("contains", &containsValue)
            .def ("contains", &containsRange)
    ];
}
