/*
 * Gives Lua the framework's paths and stroke types. Most methods are bound directly, but calls
 * whose memory or running time depends on a script's numbers first pass through small wrappers.
 * These estimate the resulting floats and put them to the byte limit, or hold arc angles to a
 * range, before the framework does any work. Dash lengths arrive as a Lua table, are copied into a
 * vector and checked, and only then used to estimate the size of the stroke. A custom converter
 * reads two booleans as one argument.
 */
#include "lua_api/LPath.h"

#include <luabind/luabind.hpp>

#include "lua_api/LInputStream.h"
#include "lua_api/LMemoryBlockData.h"
#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskLuaConstruct.h"
#include "lua_api/TreskLuaLimits.h"

namespace { namespace scriptPaths
{
    using juce::Path;
    using P = juce::Point<float>;

    // The floats one element of each kind takes in a path: its marker and coordinates.
    constexpr int lineFloats = 3;

    // What one dash of a dashed stroke adds at most for a straight stretch
    // (its outline, caps and joints); curves are flattened into such stretches.
    constexpr double floatsPerDash = 48.0;

    /** The elements of a count (and a closing element) as floats. */
    void checkCount (double count, int elementsEach, const char* where, const char* argument)
    {
        // Every element is charged as a line of three floats, plus one for closing. A polygon of 5
        // sides gives (5 * 1 + 1) * 3 = 18 floats, or 72 bytes. The count is a double, so a huge
        // number from a script cannot wrap round in the multiplication.
        LPath::checkFloats ((count * elementsEach + 1.0) * lineFloats, where, argument, count);
    }

    void addPolygon (Path& p, P centre, int sides, float radius, float startAngle)
    {
        // This has to come before the framework call, which allocates as it adds the sides.
        checkCount (sides, 1, "Path:addPolygon", "number of sides");
        p.addPolygon (centre, sides, radius, startAngle);
    }

    void addStar (Path& p, P centre, int points, float innerRadius, float outerRadius, float startAngle)
    {
        // Each point of a star takes two corners, an outer and an inner one, hence the 2: 5 points
        // give (5 * 2 + 1) * 3 = 33 floats.
        checkCount (points, 2, "Path:addStar", "number of points");
        p.addStar (centre, points, innerRadius, outerRadius, startAngle);
    }

    void checkAppending (const Path& p, const Path& other, const char* where)
    {
        // The limit applies to the joined path, not just to the part being added, so a script that
        // keeps appending a path to itself reaches it after enough doublings. The value shown is
        // in bytes: 10 floats joined to 20 give 30 floats, shown as 120.
        const auto floats = (double) LPath::countFloats (p) + (double) LPath::countFloats (other);
        LPath::checkFloats (floats, where, "size", floats * (double) sizeof (float));
    }

    /** The framework steps along an arc by a twentieth of a radian, in
        floats: angles are held to +-maxArcAngle (beyond a million radians the
        step is lost and the loop never ends). */
    constexpr float maxArcAngle = 10000.0f;

    void checkAngles (float from, float to, const char* where)
    {
        // The comparison is negated so that NaN, which fails every comparison, is refused as well;
        // exactly 10000 still passes. With both ends in range, an arc spans at most 20000 radians,
        // which is 400000 steps of a twentieth.
        for (auto angle : { from, to })
            if (! (std::abs (angle) <= maxArcAngle))
                TreskLuaArgs::outOfRange (where, "angle", angle);
    }

    void addArc (Path& p, float x, float y, float w, float h, float from, float to, bool startAsNewSubPath)
    {
        checkAngles (from, to, "Path:addArc");
        p.addArc (x, y, w, h, from, to, startAsNewSubPath);
    }

    void addCentredArc (Path& p, float cx, float cy, float rx, float ry, float rotation, float from, float to, bool startAsNewSubPath)
    {
        // Only the two angles that bound the stepping are held to the range; the rotation merely
        // turns the finished points.
        checkAngles (from, to, "Path:addCentredArc");
        p.addCentredArc (cx, cy, rx, ry, rotation, from, to, startAsNewSubPath);
    }

    void addPieSegment (Path& p, float x, float y, float w, float h, float from, float to, float inner)
    {
        checkAngles (from, to, "Path:addPieSegment");
        p.addPieSegment (x, y, w, h, from, to, inner);
    }

    void addPieSegmentIn (Path& p, juce::Rectangle<float> area, float from, float to, float inner)
    {
        // Reports the same name as the overload with four coordinates, because scripts call both
        // as addPieSegment.
        checkAngles (from, to, "Path:addPieSegment");
        p.addPieSegment (area, from, to, inner);
    }

    // A path appended to itself is copied first: the framework would read
    // its own coordinates while it moves them.
    void addPath (Path& p, const Path& other)
    {
        // The size is checked before the copy, so an oversized path is not duplicated first. The
        // temporary lives until the whole statement ends, which keeps the reference given to the
        // framework valid throughout the call.
        checkAppending (p, other, "Path:addPath");
        p.addPath (&other == &p ? Path (other) : other);
    }

    void addPathTransformed (Path& p, const Path& other, const juce::AffineTransform& t)
    {
        checkAppending (p, other, "Path:addPath");
        p.addPath (&other == &p ? Path (other) : other, t);
    }

    /** Two corner flags read as one, so that the rounded rectangle with its
        four flags fits luabind's ten arguments. */
    struct CornerFlags
    {
        // These are the left and right corners of one edge, in the order in which the framework's
        // call takes them.
        bool first = false, second = false;
    };

    // A script passes eleven values, counting the path itself: the path, six floats and four
    // booleans. Pairing the booleans brings the C++ parameters down to nine.
    void addRoundedRectangleCurved (Path& p, float x, float y, float w, float h, float cornerX, float cornerY,
                                    CornerFlags top, CornerFlags bottom)
    {
        p.addRoundedRectangle (x, y, w, h, cornerX, cornerY, top.first, top.second, bottom.first, bottom.second);
    }

    // The framework's enumerations take only their own values.
    inline constexpr char jointName[] = "joint style";
    // The names are arrays with static storage because a string literal cannot be a template
    // argument.
    inline constexpr char endName[] = "end cap style";
    using Joint = TreskLuaArgs::Ranged<jointName, juce::PathStrokeType::mitered, juce::PathStrokeType::beveled>;
    using End = TreskLuaArgs::Ranged<endName, juce::PathStrokeType::butt, juce::PathStrokeType::rounded>;

    // Setters and constructor take the ranged types, so a number is matched against the
    // enumeration's bounds while luabind converts the arguments; the casts back to the enumeration
    // rely on that.
    struct ScriptStroke
    {
        // Registered as "__init", this acts as the constructor with three arguments. It receives
        // the object under construction as self and builds the stroke type into it, so it returns
        // nothing.
        static void init (const luabind::argument& self, float thickness, Joint joint, End end)
        {
            TreskLuaConstruct::into<juce::PathStrokeType, float, juce::PathStrokeType::JointStyle, juce::PathStrokeType::EndCapStyle>
                (self, thickness, (juce::PathStrokeType::JointStyle) joint.value, (juce::PathStrokeType::EndCapStyle) end.value);
        }

        static void setJointStyle (juce::PathStrokeType& s, Joint joint)  { s.setJointStyle ((juce::PathStrokeType::JointStyle) joint.value); }
        static void setEndStyle (juce::PathStrokeType& s, End end)        { s.setEndStyle ((juce::PathStrokeType::EndCapStyle) end.value); }
    };

    /** The stream's remaining bytes, held to the byte limit. */
    void loadPathFromStream (Path& p, juce::InputStream& in)
    {
        // The -1 asks for everything left in the stream, so data stored after the path is consumed
        // too. The path is then parsed from memory, where its size is already known.
        juce::MemoryBlock bytes;
        LInputStream::readInto (in, bytes, -1, "Path:loadPathFromStream");
        p.loadPathFromData (bytes.getData(), bytes.getSize());
    }

    /** The bytes of a memory block's handle, with no size beyond it. */
    void loadPathFromData (Path& p, const LMemoryBlockData* data, double numBytes)
    {
        // The size comes from Lua as a double and is cast to size_t only after addressFor has
        // judged it against the handle.
        auto* address = LMemoryBlockData::addressFor (data, numBytes, "Path:loadPathFromData");

        // Without an address the call does nothing and the path keeps its contents.
        if (address != nullptr)
            p.loadPathFromData (address, (size_t) numBytes);
    }
}}

TRESK_LUA_TYPE_NAME (scriptPaths::CornerFlags, "boolean,boolean")

namespace luabind
{
    // Teaches luabind to convert one C++ parameter from two neighbouring Lua values. The count,
    // the score and the reading must agree on those two slots.
    template <>
    struct default_converter<scriptPaths::CornerFlags> : native_converter_base<scriptPaths::CornerFlags>
    {
        // Luabind moves on by this number to find the next parameter. In the curved
        // addRoundedRectangle the path is at 1 and the floats at 2 to 7, so the top pair is read
        // at 8 and 9 and the bottom pair at 10 and 11.
        int consumed_args() const  { return 2; }

        // A score of 0 is an exact match and -1 rules the overload out. Only real booleans count:
        // nil, a number or a missing argument in either slot is refused, although Lua could treat
        // it as true or false.
        static int compute_score (lua_State* L, int index)
        {
            return lua_type (L, index) == LUA_TBOOLEAN && lua_type (L, index + 1) == LUA_TBOOLEAN ? 0 : -1;
        }

        scriptPaths::CornerFlags from (lua_State* L, int index)
        {
            return { lua_toboolean (L, index) != 0, lua_toboolean (L, index + 1) != 0 };
        }

        void to (lua_State* L, scriptPaths::CornerFlags value)
        {
            // Pushed in the order in which they are read, leaving two values on the stack.
            lua_pushboolean (L, value.first);
            lua_pushboolean (L, value.second);
        }
    };
}

//==============================================================================
size_t LPath::countFloats (const juce::Path& path)
{
    // Each element costs one float for its marker and two for each of its points. A triangle made
    // of a start, two lines and a close counts 3 + 3 + 3 + 1 = 10. The whole path is walked, so
    // the cost grows with its length.
    size_t floats = 0;

    for (juce::Path::Iterator i (path); i.next();)
    {
        switch (i.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
            case juce::Path::Iterator::lineTo:        floats += 3; break;
            case juce::Path::Iterator::quadraticTo:   floats += 5; break;
            case juce::Path::Iterator::cubicTo:       floats += 7; break;
            case juce::Path::Iterator::closePath:     floats += 1; break;
        }
    }

    return floats;
}

void LPath::checkFloats (double floats, const char* where, const char* argument, double shown)
{
    // Takes floats as a double, so an estimate far beyond the range of an integer still compares
    // correctly once turned into bytes.
    TreskLuaLimits::checkBytes (floats * (double) sizeof (float), where, argument, shown);
}

std::vector<float> LPath::floatsOf (const luabind::object& table)
{
    std::vector<float> values;

    // Nil or any other non-table gives an empty list and no error here; checkDashLengths is what
    // then refuses it.
    if (! table.is_valid() || luabind::type (table) != LUA_TTABLE)
        return values;

    auto* L = table.interpreter();
    // The stack height is kept so that one call below can restore it, whether the loop finishes or
    // stops early.
    const int top = lua_gettop (L);
    table.push (L);
    const int index = lua_gettop (L);
    bool failed = false;

    lua_pushnil (L);

    while (lua_next (L, index) != 0)
    {
        // The type itself is tested, so a string such as "4" is refused even though Lua could
        // convert it. The break leaves the key and value on the stack for lua_settop to remove.
        if (lua_type (L, -1) != LUA_TNUMBER)
        {
            failed = true;
            break;
        }

        values.push_back (TreskLuaArgs::toFloat ((double) lua_tonumber (L, -1)));
        // Removes the value only: lua_next needs the key on top to find the following entry.
        lua_pop (L, 1);
    }

    // Must come before the throw, or the exception would leave the table and loop values behind on
    // the script's stack.
    lua_settop (L, top);

    if (failed)
        throw luabind::cast_failed (L, typeid (float));

    return values;
}

void LPath::checkDashLengths (const std::vector<float>& lengths, const char* where)
{
    // Tested first because the caller divides by the sum of the lengths and reads the first one,
    // neither of which works on an empty list.
    if (lengths.empty())
        throw TreskLuaArgumentError ((juce::String (where) + ": no dash lengths").toStdString());

    // Zero, negative and NaN lengths all fail the negated comparison. This is what keeps the sum
    // of the list above zero for the division in createDashedStroke.
    for (auto length : lengths)
        if (! (length > 0.0f))
            TreskLuaArgs::outOfRange (where, "dash length", length);
}

// Estimates the size of the result before asking the framework for it, since a tiny dash on a long
// path would yield an enormous outline.
void LPathStrokeType::createDashedStroke (const juce::PathStrokeType& stroke, juce::Path& destination,
                                          const juce::Path& source, const luabind::object& dashLengths,
                                          const juce::AffineTransform& transform, float extraAccuracy)
{
    constexpr auto where = "PathStrokeType:createDashedStroke";

    const auto lengths = LPath::floatsOf (dashLengths);
    LPath::checkDashLengths (lengths, where);

    // Each pass along the list draws half its dashes.
    double pass = 0.0;
    for (auto length : lengths)
        pass += length;

    // The length is measured after the transform. A length of 100 with dashes of 6 and 4 makes 10
    // passes, so 10 * 2 * 0.5 + 1 = 11 dashes, the extra one covering a partial pass. At 48 floats
    // each that is 528 floats, or 2112 bytes.
    const auto dashes = (double) source.getLength (transform) / pass * (double) lengths.size() * 0.5 + 1.0;
    LPath::checkFloats (dashes * scriptPaths::floatsPerDash, where, "dash length", (double) lengths.front());

    stroke.createDashedStroke (destination, source, lengths.data(), (int) lengths.size(), transform, extraAccuracy);
}

// Free functions whose first parameter is the path or stroke act as methods on it. Overloads share
// one script name and are chosen by their arguments, so each cast must name the exact signature
// wanted. A method whose cost grows with a script's number belongs behind a checking wrapper such
// as addPolygon, not bound directly.
void LPath::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using namespace scriptPaths;
    using TreskLuaBind::bindable;
    using S = juce::PathStrokeType;
    using R = juce::Rectangle<float>;
    using T = juce::AffineTransform;

    TreskLuaArgs::installErrorHandler();

    module (L)
    [
        class_<Path> ("Path")
            .def (constructor<>())
            .def (constructor<const Path&>())
            .def ("isEmpty", bindable (&Path::isEmpty))
            .def ("getBounds", bindable (&Path::getBounds))
            .def ("getBoundsTransformed", bindable (&Path::getBoundsTransformed))
            .def ("contains", static_cast<bool (Path::*) (float, float, float) const> (&Path::contains))
            .def ("contains", static_cast<bool (Path::*) (P, float) const> (&Path::contains))
            .def ("intersectsLine", &Path::intersectsLine)
            .def ("getClippedLine", &Path::getClippedLine)
            .def ("getLength", &Path::getLength)
            .def ("getPointAlongPath", &Path::getPointAlongPath)
            .def ("getNearestPoint", &Path::getNearestPoint)
            .def ("clear", bindable (&Path::clear))
            .def ("startNewSubPath", static_cast<void (Path::*) (float, float)> (&Path::startNewSubPath))
            .def ("startNewSubPath", static_cast<void (Path::*) (P)> (&Path::startNewSubPath))
            .def ("closeSubPath", &Path::closeSubPath)
            .def ("lineTo", static_cast<void (Path::*) (float, float)> (&Path::lineTo))
            .def ("lineTo", static_cast<void (Path::*) (P)> (&Path::lineTo))
            .def ("quadraticTo", static_cast<void (Path::*) (float, float, float, float)> (&Path::quadraticTo))
            .def ("quadraticTo", static_cast<void (Path::*) (P, P)> (&Path::quadraticTo))
            .def ("cubicTo", static_cast<void (Path::*) (float, float, float, float, float, float)> (&Path::cubicTo))
            .def ("cubicTo", static_cast<void (Path::*) (P, P, P)> (&Path::cubicTo))
            .def ("getCurrentPosition", &Path::getCurrentPosition)
            .def ("addRectangle", static_cast<void (Path::*) (float, float, float, float)> (&Path::addRectangle))
            .def ("addRoundedRectangle", static_cast<void (Path::*) (float, float, float, float, float)> (&Path::addRoundedRectangle))
            .def ("addRoundedRectangle", static_cast<void (Path::*) (float, float, float, float, float, float)> (&Path::addRoundedRectangle))
            .def ("addRoundedRectangle", &addRoundedRectangleCurved)
            .def ("addTriangle", static_cast<void (Path::*) (float, float, float, float, float, float)> (&Path::addTriangle))
            .def ("addQuadrilateral", &Path::addQuadrilateral)
            .def ("addEllipse", static_cast<void (Path::*) (float, float, float, float)> (&Path::addEllipse))
            .def ("addEllipse", static_cast<void (Path::*) (R)> (&Path::addEllipse))
            .def ("addArc", &addArc)
            .def ("addCentredArc", &addCentredArc)
            .def ("addPieSegment", &addPieSegment)
            .def ("addPieSegment", &addPieSegmentIn)
            .def ("addLineSegment", &Path::addLineSegment)
            .def ("addArrow", &Path::addArrow)
            .def ("addPolygon", &addPolygon)
            .def ("addStar", &addStar)
            .def ("addBubble", &Path::addBubble)
            .def ("addPath", &addPath)
            .def ("addPath", &addPathTransformed)
            .def ("swapWithPath", bindable (&Path::swapWithPath))
            .def ("applyTransform", bindable (&Path::applyTransform))
            .def ("scaleToFit", bindable (&Path::scaleToFit))
            .def ("getTransformToScaleToFit", static_cast<T (Path::*) (float, float, float, float, bool, juce::Justification) const>
                                                  (&Path::getTransformToScaleToFit))
            .def ("createPathWithRoundedCorners", &Path::createPathWithRoundedCorners)
            .def ("setUsingNonZeroWinding", bindable (&Path::setUsingNonZeroWinding))
            .def ("isUsingNonZeroWinding", &Path::isUsingNonZeroWinding)
            .def ("loadPathFromStream", &loadPathFromStream)
            .def ("loadPathFromData", &loadPathFromData)
            .def ("writePathToStream", &Path::writePathToStream)
            .def ("toString", &Path::toString)
            .def ("restoreFromString", &Path::restoreFromString),

        class_<LPathStrokeType> ("PathStrokeType"),

        class_<S> ("PathStrokeType")
            .enum_ ("JointStyle")
            [
                value ("mitered", S::mitered),
                value ("curved", S::curved),
                value ("beveled", S::beveled)
            ]
            .enum_ ("EndCapStyle")
            [
                value ("butt", S::butt),
                value ("square", S::square),
                value ("rounded", S::rounded)
            ]
            .def (constructor<float>())
            .def ("__init", &ScriptStroke::init)
            .def (constructor<const S&>())
            .def ("createStrokedPath", &S::createStrokedPath)
            .def ("createDashedStroke", &LPathStrokeType::createDashedStroke)
            .def ("createStrokeWithArrowheads", &S::createStrokeWithArrowheads)
            .def ("getStrokeThickness", bindable (&S::getStrokeThickness))
            .def ("setStrokeThickness", bindable (&S::setStrokeThickness))
            .def ("getJointStyle", bindable (&S::getJointStyle))
            .def ("setJointStyle", &ScriptStroke::setJointStyle)
            .def ("getEndStyle", bindable (&S::getEndStyle))
            .def ("setEndStyle", &ScriptStroke::setEndStyle)
    ];

}
