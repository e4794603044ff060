/*
 * Gives scripts the framework's relative coordinates, points and parallelograms. Expression texts
 * go through checkedExpression before a framework constructor parses them, so a refused text
 * raises a Lua error and no object is built. Tables of points go through cornersOf into a Corners
 * copy, since the framework works on one contiguous array while the script's points are separate
 * objects; the two resolve functions then write the copies back into those objects. wrapForLua
 * joins the parts by naming the checking subclasses as the types that luabind constructs.
 */
#include "lua_api/LRelativeCoordinate.h"

#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskLuaUi.h"
#include "modulators/TreskModulatorProcessor.h"

namespace { namespace scriptRelativeGeometry
{
    using P = juce::Point<float>;
    using RP = juce::RelativeParallelogram;
    using Scope = juce::Expression::Scope;

    /** The points of the table, copied out, and written back after a call. */
    struct Corners
    {
        // A wrong table raises its error in the initializer, so the body runs only with exactly
        // count targets, and points ends up the same length.
        Corners (const luabind::object& table, int count, const char* where)
            : targets (LRelativeCoordinate::cornersOf (table, count, where))
        {
            for (auto* p : targets)
                points.push_back (*p);
        }

        // Needed only after calls that change the copies. It assigns through the pointers, so the
        // script's own Point objects change and the table's slots do not. If one Point sits in two
        // slots, the later slot wins.
        void writeBack() const
        {
            for (size_t i = 0; i < targets.size(); ++i)
                *targets[i] = points[i];
        }

        // Not owned: the objects are reached through the script's table, so a Corners must not
        // outlive the call that received that table.
        std::vector<P*> targets;
        std::vector<P> points;
    };

    // The corners are only read, in the order top left, top right, bottom left; that order fixes
    // the two axes along which the result is measured.
    P getInternalCoordForPoint (const luabind::object& corners, P point)
    {
        const Corners c (corners, 3, "RelativeParallelogram:getInternalCoordForPoint");
        return RP::getInternalCoordForPoint (c.points.data(), point);
    }

    P getPointForInternalCoord (const luabind::object& corners, P point)
    {
        const Corners c (corners, 3, "RelativeParallelogram:getPointForInternalCoord");
        return RP::getPointForInternalCoord (c.points.data(), point);
    }

    // Three corners are enough because the framework derives the fourth as top right plus bottom
    // left minus top left: (0, 0), (10, 0) and (0, 5) give (10, 5).
    juce::Rectangle<float> getBoundingBox (const luabind::object& corners)
    {
        const Corners c (corners, 3, "RelativeParallelogram:getBoundingBox");
        return RP::getBoundingBox (c.points.data());
    }

    // The table must already hold three Point objects: they are the places that receive the
    // results, and their old values do not matter.
    void resolveThreePoints (const RP& r, const luabind::object& corners, Scope* scope)
    {
        Corners c (corners, 3, "RelativeParallelogram:resolveThreePoints");
        r.resolveThreePoints (c.points.data(), scope);
        c.writeBack();
    }

    // Asks for four points because the framework fills in the fourth corner as well; with three
    // copies it would write past the end of the vector.
    void resolveFourCorners (const RP& r, const luabind::object& corners, Scope* scope)
    {
        Corners c (corners, 4, "RelativeParallelogram:resolveFourCorners");
        r.resolveFourCorners (c.points.data(), scope);
        c.writeBack();
    }

    // Returns nothing, so a script never gets an expression object from this method.
    void getExpression (const juce::RelativeCoordinate&)  { TreskLuaUi::unregisteredClass(); }

    /** The framework's classes, made from texts that are checked first. */
    struct ScriptRelativePoint : juce::RelativePoint
    {
        using juce::RelativePoint::RelativePoint;

        // Hides the inherited constructor of the same signature, which would parse the text
        // unchecked. The check is an argument of the base initializer, so it finishes before
        // parsing starts.
        explicit ScriptRelativePoint (const juce::String& text)
            : juce::RelativePoint (LRelativeCoordinate::checkedExpression (text, "RelativePoint:RelativePoint")) {}
    };

    struct ScriptRelativeParallelogram : RP
    {
        using RP::RP;

        // All three texts must pass before the base is built. C++ leaves the order of the three
        // checks open, so with several bad texts any of them may be the one reported.
        ScriptRelativeParallelogram (const juce::String& topLeft, const juce::String& topRight, const juce::String& bottomLeft)
            : RP (checked (topLeft), checked (topRight), checked (bottomLeft)) {}

        static const juce::String& checked (const juce::String& text)
        {
            return LRelativeCoordinate::checkedExpression (text, "RelativeParallelogram:RelativeParallelogram");
        }
    };
}}

//==============================================================================
LRelativeCoordinate::LRelativeCoordinate (const juce::Expression& expression) : juce::RelativeCoordinate (expression) {}
LRelativeCoordinate::LRelativeCoordinate (const juce::RelativeCoordinate& other) : juce::RelativeCoordinate (other) {}
LRelativeCoordinate::LRelativeCoordinate (double absolute) : juce::RelativeCoordinate (absolute) {}

LRelativeCoordinate::LRelativeCoordinate (const juce::String& text)
    : juce::RelativeCoordinate (checkedExpression (text, "RelativeCoordinate:RelativeCoordinate"))
{
}

// Hands back the very reference it was given, so it can sit inside an initializer; the caller's
// string must outlive the use of the result.
const juce::String& LRelativeCoordinate::checkedExpression (const juce::String& text, const char* where)
{
    const auto refused = TreskModulatorProcessor::checkExpressionLimits (text);

    if (refused.isNotEmpty())
        throw TreskLuaArgumentError ((juce::String (where) + ": expression refused: " + refused).toStdString());

    return text;
}

// Collects pointers up to the first entry that is no Point, then lets the final count decide. With
// count 3, a table of four skips the loop and reports 4; a table of three with a number in second
// place stops at one pointer and reports 3; a value that is no table reports 0.
std::vector<juce::Point<float>*> LRelativeCoordinate::cornersOf (const luabind::object& table, int count, const char* where)
{
    std::vector<juce::Point<float>*> points;
    // is_valid comes first because an object that holds no value has no Lua state in which to look
    // up its type.
    const bool isTable = table.is_valid() && luabind::type (table) == LUA_TTABLE;
    double length = 0;

    if (isTable)
    {
        auto* L = table.interpreter();
        // lua_objlen reads from the stack, so the table is pushed for it and popped again to leave
        // the stack balanced.
        table.push (L);
        length = (double) lua_objlen (L, -1);
        lua_pop (L, 1);

        if (length == count)
        {
            for (int i = 1; i <= count; ++i)
            {
                auto* point = luabind::object_cast_nothrow<juce::Point<float>*> (table[i]).get_value_or (nullptr);

                if (point == nullptr)
                    break;

                points.push_back (point);
            }
        }
    }

    if ((int) points.size() != count)
        TreskLuaArgs::outOfRange (where, "corners", length);

    return points;
}

void LRelativeCoordinate::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using namespace scriptRelativeGeometry;
    using RC = juce::RelativeCoordinate;
    using juce::RelativePoint;

    TreskLuaArgs::installErrorHandler();

    // JRelativeCoordinate precedes RelativeCoordinate because luabind looks up a base class when
    // it registers the derived one. The second argument of RelativePoint and RelativeParallelogram
    // is a subclass that luabind builds in place of the first, which is how script constructors
    // reach the text checks. Functions in the scope brackets belong to the class itself and are
    // called with a dot, without an object.
    module (L)
    [
        class_<RelativePoint, ScriptRelativePoint> ("RelativePoint")
            .def (constructor<>())
            .def (constructor<P>())
            .def (constructor<float, float>())
            .def (constructor<const RC&, const RC&>())
            .def (constructor<const juce::String&>())
            .def ("resolve", &RelativePoint::resolve)
            .def ("moveToAbsolute", &RelativePoint::moveToAbsolute)
            .def ("toString", &RelativePoint::toString)
            .def ("isDynamic", &RelativePoint::isDynamic),

        class_<RC> ("JRelativeCoordinate"),

        class_<LRelativeCoordinate, RC> ("RelativeCoordinate")
            .def (constructor<const juce::Expression&>())
            .def (constructor<const RC&>())
            .def (constructor<double>())
            .def (constructor<const juce::String&>())
            .def ("resolve", &RC::resolve)
            .def ("isRecursive", &RC::isRecursive)
            .def ("isDynamic", &RC::isDynamic)
            .def ("moveToAbsolute", &RC::moveToAbsolute)
            .def ("getExpression", &scriptRelativeGeometry::getExpression)
            .def ("toString", &RC::toString),

        class_<RP, ScriptRelativeParallelogram> ("RelativeParallelogram")
            .def (constructor<>())
            .def (constructor<const juce::Rectangle<float>&>())
            .def (constructor<const RelativePoint&, const RelativePoint&, const RelativePoint&>())
            .def (constructor<const juce::String&, const juce::String&, const juce::String&>())
            .scope
            [
                def ("getInternalCoordForPoint", &getInternalCoordForPoint),
                def ("getPointForInternalCoord", &getPointForInternalCoord),
                def ("getBoundingBox", &getBoundingBox)
            ]
            .def ("resolveThreePoints", &resolveThreePoints)
            .def ("resolveFourCorners", &resolveFourCorners)
            .def ("getBounds", &RP::getBounds)
            .def ("getPath", &RP::getPath)
            .def ("resetToPerpendicular", &RP::resetToPerpendicular)
    ];
}
