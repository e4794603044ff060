/*
 * Offers scripts a set of ints stored as ranges. Lua numbers arrive as doubles, so the lookups by
 * value or index test them before casting to an integer type, and a bad number yields false, an
 * empty range or 0 instead of an error. The other functions pass straight through to the
 * framework's set.
 */
#include "lua_api/LSparseSet.h"

#include <luabind/luabind.hpp>

#include <cmath>

namespace
{
    using IntRange = juce::Range<int>;
    using IntSet = juce::SparseSet<int>;

    void clear (IntSet& s)                 { s.clear(); }
    bool isEmpty (const IntSet& s)         { return s.isEmpty(); }
    double size (const IntSet& s)          { return (double) s.size(); }
    int getNumRanges (const IntSet& s)     { return s.getNumRanges(); }
    IntRange getTotalRange (const IntSet& s) { return s.getTotalRange(); }

    // A fraction such as 2.5 is never a member. The limits are tested before the cast because
    // converting a double outside the int range is undefined; they also stop infinity, which
    // passes the trunc test.
    bool contains (const IntSet& s, double value)
    {
        return ! std::isnan (value) && value == std::trunc (value)
                && value >= (double) std::numeric_limits<int>::min() && value <= (double) std::numeric_limits<int>::max()
                && s.contains ((int) value);
    }

    // A fractional index is cut down, so 1.7 means range 1.
    IntRange getRange (const IntSet& s, double index)
    {
        if (std::isnan (index) || index < 0.0 || index >= (double) s.getNumRanges())
            return {};

        return s.getRange ((int) index);
    }

    void addRange (IntSet& s, const IntRange& r)          { s.addRange (r); }
    void removeRange (IntSet& s, const IntRange& r)       { s.removeRange (r); }
    void invertRange (IntSet& s, const IntRange& r)       { s.invertRange (r); }
    bool overlapsRange (const IntSet& s, const IntRange& r) { return s.overlapsRange (r); }
    bool containsRange (const IntSet& s, const IntRange& r) { return s.containsRange (r); }
}

// Finds the value at a position counted across all ranges. With 0 to 3 and 10 to 15 (ends
// excluded), index 4 passes the first range, leaves 1 and gives 11. A result of 0 may mean a bad
// index or the member 0.
int LSparseSet::get (double index) const
{
    // The upper limit keeps the cast to int64_t defined.
    if (std::isnan (index) || index < 0.0 || index >= 4.0e18)
        return 0;

    auto remaining = (int64_t) index;

    for (int i = 0; i < getNumRanges(); ++i)
    {
        const auto r = getRange (i);
        // Taken in 64 bits because a range from the lowest to the highest int is longer than an
        // int can hold.
        const auto length = (int64_t) r.getEnd() - r.getStart();

        if (remaining < length)
            return (int) (r.getStart() + remaining);

        remaining -= length;
    }

    return 0;
}

namespace
{
    void registerSparseSetClasses (lua_State* L)
    {
        using namespace luabind;

        module (L)
        [
            class_<IntSet> ("JSparseSet"),

            class_<LSparseSet, bases<IntSet>> ("SparseSet")
                .def (constructor<>())
                .def (constructor<const IntSet&>())
                .def ("clear", &clear)
                .def ("isEmpty", &isEmpty)
                .def ("size", &size)
                .def ("contains", &contains)
                .def ("getNumRanges", &getNumRanges)
                .def ("getRange", &getRange)
                .def ("getTotalRange", &getTotalRange)
                .def ("addRange", &addRange)
                .def ("removeRange", &removeRange)
                .def ("invertRange", &invertRange)
                .def ("overlapsRange", &overlapsRange)
                .def ("containsRange", &containsRange)
                .def ("get", &LSparseSet::get)
        ];
    }
}

void LSparseSet::wrapForLua (lua_State* L)
{
    registerSparseSetClasses (L);
}
