/*
 * Exposes the framework's drawing context to Lua and stands between script arguments and the
 * renderer. Plain numbers are clamped while luabind converts them and simple shapes as they are
 * passed on, whereas paths, gradients and transforms are checked and refused with a Lua error
 * before they reach the framework. Separately, a mutex-guarded table records per context which
 * states and layers are open, so that a script's restores stop at the mark that lend sets. Each
 * lend needs a matching endLend, and a context's record has to go before its address can be used
 * again.
 */
#include "lua_api/LGraphics.h"

#include <luabind/luabind.hpp>

#include "lua_api/LPath.h"
#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskLuaConstruct.h"
#include "lua_api/TreskLuaUi.h"

#include <boost/mpl/vector.hpp>

#include <cmath>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace { namespace scriptGraphics
{
    using juce::Graphics;
    using RectI = juce::Rectangle<int>;
    using RectF = juce::Rectangle<float>;
    using PointF = juce::Point<float>;
    using LineF = juce::Line<float>;

    // The most steps a dashed line takes along its dashes, and the most
    // checks of a checker board.
    constexpr double maxDashes = 1 << 20;
    constexpr double maxChecks = 1 << 20;

    /** A coordinate or length in the drawing: held to +-maxCoordinate, NaN as
        0. The framework renders in 24.8 fixed point, so its device
        coordinates must stay well below 2^23. */
    constexpr int maxCoordinate = LGraphics::maxCoordinate;

    // A type of its own, so that luabind uses the converter further down instead of its plain
    // float one. A value that came from Lua is therefore already held, and the implicit conversion
    // hands it to float parameters unchanged.
    struct Coordinate
    {
        float value = 0.0f;
        operator float() const noexcept { return value; }
    };

    // The whole-number counterpart of Coordinate, held by its own converter before the number
    // becomes an int.
    struct WholeCoordinate
    {
        int value = 0;
        operator int() const noexcept { return value; }
    };

    // Lets the code in this namespace call held without a qualifier; the overload for T in
    // LGraphics does the work, so a type without an overload there does not compile.
    template <class T> T held (const T& v) noexcept  { return LGraphics::held (v); }

    // Maps a parameter type of the framework to the type that luabind sees in its place. Types
    // without a specialisation stay as they are, so their values reach passed unclamped.
    template <class A> struct ArgOf { using type = A; };
    template <> struct ArgOf<float> { using type = Coordinate; };
    template <> struct ArgOf<int> { using type = WholeCoordinate; };

    // A drawn text is laid out whole, however little of it shows.
    template <> struct ArgOf<const juce::String&> { using type = TreskLuaUi::Shown; };

    template <class A>
    using Arg = typename ArgOf<A>::type;

    // Turns a converted argument back into the parameter type A. The deduced return type matters:
    // a held shape comes back by value, while an argument such as const Image& stays a reference
    // to the caller's object, without a copy.
    template <class A, class V>
    decltype (auto) passed (V&& value)
    {
        using Plain = std::remove_cv_t<std::remove_reference_t<A>>;

        // These four shapes come whole from script objects, so no number converter has clamped
        // their parts; this is where it happens.
        if constexpr (std::is_same_v<Plain, RectF> || std::is_same_v<Plain, RectI> || std::is_same_v<Plain, PointF>
                       || std::is_same_v<Plain, LineF>)
            return held (value);
        else
            return static_cast<A> (std::forward<V> (value));
    }

    /** The member F of the graphics context with its positions and sizes
        held, and its text held to what the framework lays out. */
    template <auto F> struct Drawn;

    // Matches the non-const members and deduces result and parameters from the pointer itself. E
    // takes up noexcept, which is part of a function's type since C++17, so both kinds match. For
    // a member taking four ints, call takes the context and four WholeCoordinate values.
    template <class R, class... A, bool E, R (Graphics::*F) (A...) noexcept (E)>
    struct Drawn<F>
    {
        static R call (Graphics& g, Arg<A>... args) { return (g.*F) (passed<A> (args)...); }
    };

    // A const member has a different pointer type and needs this second match. It takes the
    // context as const, so it fits wherever the member itself would.
    template <class R, class... A, bool E, R (Graphics::*F) (A...) const noexcept (E)>
    struct Drawn<F>
    {
        static R call (const Graphics& g, Arg<A>... args) { return (g.*F) (passed<A> (args)...); }
    };

    // A NaN compares false with the limit, so a point with a NaN part counts as not held.
    bool isHeld (PointF p) noexcept
    {
        constexpr auto limit = (float) maxCoordinate;
        return std::abs (p.x) <= limit && std::abs (p.y) <= limit;
    }

    /** Throws "<where>: <argument> out of range (v)" for an area that leaves
        the coordinates the renderer can place. */
    void checkArea (const RectF& area, const char* where, const char* argument)
    {
        // Tests the edges, not position and size: x = 2000000 with width 200000 has each number in
        // range, but its right edge at 2200000 lies beyond 2097152 and is refused. The negated
        // comparison also refuses NaN, which a plain "greater than" would let through.
        for (auto v : { area.getX(), area.getY(), area.getRight(), area.getBottom() })
            if (! (std::abs (v) <= (float) maxCoordinate))
                TreskLuaArgs::outOfRange (where, argument, v);
    }

    /** Whether a coordinate of the path is NaN (which its bounds pass over). */
    bool hasNaN (const juce::Path& path)
    {
        // A number differs from itself only when it is NaN, so an infinity is not found here.
        for (juce::Path::Iterator i (path); i.next();)
            for (auto v : { i.x1, i.y1, i.x2, i.y2, i.x3, i.y3 })
                if (v != v)
                    return true;

        return false;
    }

    // Checks the bounds after the transform and then the points, and returns the same path, so
    // that a call can wrap it around its argument. Both tests are needed, since a NaN point can
    // hide behind bounds that look fine.
    const juce::Path& checkedPath (const juce::Path& path, const juce::AffineTransform& t, const char* where, float margin = 0.0f)
    {
        // The margin widens the bounds on all four sides, to make room for a stroke that reaches
        // beyond the path it follows.
        checkArea (path.getBoundsTransformed (t).expanded (margin), where, "path");

        if (hasNaN (path))
            TreskLuaArgs::outOfRange (where, "path", std::numeric_limits<double>::quiet_NaN());

        return path;
    }

    void fillPath (const Graphics& g, const juce::Path& path)
    {
        g.fillPath (checkedPath (path, {}, "Graphics:fillPath"));
    }

    void fillPathTransformed (const Graphics& g, const juce::Path& path, const juce::AffineTransform& t)
    {
        // The bounds are judged where the transform puts them: a path too large by itself passes
        // when the transform scales it into range.
        g.fillPath (checkedPath (path, t, "Graphics:fillPath"), t);
    }

    void strokePath (const Graphics& g, const juce::Path& path, const juce::PathStrokeType& stroke, const juce::AffineTransform& t)
    {
        // The path has to fit both as given and as transformed. A point at x = 3000000 is refused
        // here even if a scale of 0.1 would bring it to 300000. The margin of the second check
        // grows with the transform: a thickness of 4 under a uniform scale of 3 gives 12.
        checkedPath (path, {}, "Graphics:strokePath", stroke.getStrokeThickness());
        g.strokePath (checkedPath (path, t, "Graphics:strokePath", stroke.getStrokeThickness() * t.getScaleFactor()), stroke, t);
    }

    bool reduceClipRegionToPath (Graphics& g, const juce::Path& path, const juce::AffineTransform& t)
    {
        return g.reduceClipRegion (checkedPath (path, t, "Graphics:reduceClipRegion"), t);
    }

    void drawImageTransformed (const Graphics& g, const juce::Image& image, const juce::AffineTransform& t, bool fill)
    {
        // Tests the image's outline as the transform places it. A null image has empty bounds, so
        // for it just the place to which the transform moves the origin counts.
        checkArea (image.getBounds().toFloat().transformedBy (t), "Graphics:drawImageTransformed", "image");
        g.drawImageTransformed (image, t, fill);
    }

    // The framework's enumerations take only their own values.
    inline constexpr char qualityName[] = "quality";
    using Quality = TreskLuaArgs::Ranged<qualityName, Graphics::lowResamplingQuality, Graphics::highResamplingQuality>;

    // The cast relies on Ranged to hold the number between the lowest and the highest quality.
    void setImageResamplingQuality (Graphics& g, Quality quality)
    {
        g.setImageResamplingQuality ((Graphics::ResamplingQuality) quality.value);
    }

    void addTransform (Graphics& g, const juce::AffineTransform& t)
    {
        g.addTransform (LGraphics::checkedTransform (t, "Graphics:addTransform"));
    }

    /** A fill of a gradient without colours is read outside its list, and
        one of points beyond the coordinates makes a table of their distance. */
    const juce::ColourGradient& checkedGradient (const juce::ColourGradient& gradient, const char* where)
    {
        if (gradient.getNumColours() == 0)
            throw TreskLuaArgumentError ((juce::String (where) + ": the gradient has no colours").toStdString());

        for (auto p : { gradient.point1, gradient.point2 })
            if (! isHeld (p))
                TreskLuaArgs::outOfRange (where, "gradient point", std::abs (p.x) > std::abs (p.y) || p.y != p.y ? p.x : p.y);

        return gradient;
    }

    void setGradientFill (Graphics& g, const juce::ColourGradient& gradient)
    {
        g.setGradientFill (checkedGradient (gradient, "Graphics:setGradientFill"));
    }

    // The gradient pointer may be followed only once isGradient has said that there is one. Fills
    // of a colour or an image go on without a check.
    void setFillType (Graphics& g, const juce::FillType& fill)
    {
        if (fill.isGradient())
            checkedGradient (*fill.gradient, "Graphics:setFillType");

        g.setFillType (fill);
    }

    /** A clip of an image without pixels reads them all the same. */
    bool reduceClipRegionToImage (Graphics& g, const juce::Image& image, const juce::AffineTransform& t)
    {
        // Comes before the area check, because the empty bounds of a null image can pass that one.
        if (image.isNull())
            throw TreskLuaArgumentError ("Graphics:reduceClipRegion: the image is null");

        checkArea (image.getBounds().toFloat().transformedBy (t), "Graphics:reduceClipRegion", "image");

        return g.reduceClipRegion (image, t);
    }

    /** A context a script makes: on an image with pixels (the framework
        would draw into none). Held so that what the script opened on it goes
        with it. */
    void initGraphics (const luabind::argument& self, const juce::Image& image)
    {
        if (image.isNull())
            throw TreskLuaArgumentError ("Graphics:Graphics: the image is null");

        using Signature = boost::mpl::vector<void, const luabind::argument&, const juce::Image&>;
        // The signature lists the result first, then self, then the constructor's arguments. The
        // new context is owned by a TreskScriptHandle, and the Disposal at the end of the .cpp's
        // helpers clears its open levels when it goes.
        luabind::detail::construct<Graphics, TreskScriptHandle<Graphics>, Signature>() (self, image);
    }

    /** Two whole-pixel arguments read as one (the source position or size
        of drawImage), so that the call fits luabind's ten arguments. */
    struct PixelPair
    {
        int first = 0, second = 0;
    };

    // A script writes eleven arguments, counting the context. The two pairs take two each, which
    // leaves nine parameters here. The pairs are clamped in their converter like the four
    // destination values.
    void drawImageArea (const Graphics& g, const juce::Image& image, WholeCoordinate dx, WholeCoordinate dy,
                        WholeCoordinate dw, WholeCoordinate dh, PixelPair sourcePosition, PixelPair sourceSize,
                        bool fillAlphaChannelWithCurrentBrush)
    {
        g.drawImage (image, dx, dy, dw, dh, sourcePosition.first, sourcePosition.second, sourceSize.first, sourceSize.second,
                     fillAlphaChannelWithCurrentBrush);
    }

    /** The framework lists every check of the area before it fills them. */
    void fillCheckerBoard (const Graphics& g, RectF area, Coordinate checkWidth, Coordinate checkHeight,
                           juce::Colour colour1, juce::Colour colour2)
    {
        constexpr auto where = "Graphics:fillCheckerBoard";
        const auto a = held (area);

        // A check size of zero or less skips the estimate, which divides by it. A NaN size has
        // become 0 in the converter and takes the same way.
        if (checkWidth > 0.0f && checkHeight > 0.0f)
        {
            // The added 1 on each axis allows for a check cut off at the edge. An area of 100 by
            // 50 with checks of 10 gives 11 * 6 = 66; one of 1000 by 1000 with checks of 0.5 gives
            // 2001 * 2001 = 4004001 and is refused. Doubles keep the product from overflowing.
            const auto checks = (std::abs ((double) a.getWidth()) / checkWidth + 1.0) * (std::abs ((double) a.getHeight()) / checkHeight + 1.0);

            if (checks > maxChecks)
                TreskLuaArgs::outOfRange (where, "check size", juce::jmin (checkWidth, checkHeight));
        }

        g.fillCheckerBoard (a, checkWidth, checkHeight, colour1, colour2);
    }

    // Integer points have no script class: this never matches a call.
    void setOriginPoint (Graphics& g, juce::Point<int> p)  { g.setOrigin ({ held (p.x), held (p.y) }); }

    //==============================================================================
    /** What is open on a context, innermost last: a lend (its saved state,
        below which scripts do not reach), or a saved state or transparency
        layer of a script's. */
    enum class Level : char { lend, saved, layer };

    /** The levels of every context that has any. Contexts are used on any
        thread (a script thread draws into its own images). */
    struct OpenLevels
    {
        std::mutex lock;
        // Keyed by address, so an entry left behind by a deleted context would be taken for that
        // of a new one in the same place. An entry exists only while its list has a level: open
        // adds both, and whoever takes the last level off erases the entry.
        std::unordered_map<const Graphics*, std::vector<Level>> of;
    };

    OpenLevels& openLevels()
    {
        static auto* levels = new OpenLevels();   // outlives every context that a static may end
        return *levels;
    }

    // The first level on a context creates its entry. The lock covers the table alone; the caller
    // makes the matching framework call outside it.
    void open (const Graphics& g, Level level)
    {
        auto& levels = openLevels();
        const std::lock_guard<std::mutex> guard (levels.lock);
        levels.of[&g].push_back (level);
    }

    /** Takes the innermost level that a script opened on the context off,
        when it is of that kind (any kind when none is given). The result:
        taken, or what is in the way: nothing of the script's open, or a
        level of another kind before one of that kind. */
    enum class Closed { taken, none, other };

    // Changes the record and not the context, so the caller makes the framework call when the
    // result is taken. With lend, layer, saved open, asking for a layer passes over saved, finds
    // the layer further down and gives other. Asking for any kind takes saved off, after which the
    // layer can be taken. With just lend left the result is none.
    Closed closeInnermost (const Graphics& g, std::optional<Level> kind)
    {
        auto& levels = openLevels();
        const std::lock_guard<std::mutex> guard (levels.lock);
        const auto found = levels.of.find (&g);

        if (found == levels.of.end())
            return Closed::none;

        auto& opened = found->second;

        // Walks from the innermost level outwards and stops at the lend mark, which hides what was
        // opened before that lend.
        for (auto level = opened.rbegin(); level != opened.rend() && *level != Level::lend; ++level)
        {
            if (kind.has_value() && *level != *kind)
                continue;

            if (level != opened.rbegin())
                return Closed::other;

            // The match is the last element here, so pop_back removes exactly that one. It also
            // invalidates the iterator, and erasing the entry invalidates opened, so the function
            // has to return without touching either again.
            opened.pop_back();
            if (opened.empty())
                levels.of.erase (found);

            return Closed::taken;
        }

        return Closed::none;
    }

    void saveState (Graphics& g)
    {
        // Recorded first: if the list cannot grow, the exception leaves before the context has
        // been changed.
        open (g, Level::saved);
        g.saveState();
    }

    /** A restore beyond the script's own saved states does nothing. */
    void restoreState (Graphics& g)
    {
        if (closeInnermost (g, std::nullopt) == Closed::taken)
            g.restoreState();
    }

    void beginTransparencyLayer (Graphics& g, Coordinate opacity)
    {
        open (g, Level::layer);
        g.beginTransparencyLayer (opacity);
    }

    /** The framework ends a layer on the state below the current one, and
        on none (a context with nothing saved) it crashes. */
    void endTransparencyLayer (Graphics& g)
    {
        // When the result is none or other, nothing has been taken off, so after the Lua error the
        // record still matches the context and the script can go on.
        switch (closeInnermost (g, Level::layer))
        {
            case Closed::taken: g.endTransparencyLayer(); return;
            case Closed::none:  throw TreskLuaArgumentError ("Graphics:endTransparencyLayer: no transparency layer begun");
            case Closed::other: break;
        }

        throw TreskLuaArgumentError ("Graphics:endTransparencyLayer: a saved state inside the layer is not restored");
    }
}}

// The pair is named as two numbers because its converter takes two Lua arguments.
TRESK_LUA_TYPE_NAME (scriptGraphics::Coordinate, "number")
TRESK_LUA_TYPE_NAME (scriptGraphics::WholeCoordinate, "number")
TRESK_LUA_TYPE_NAME (scriptGraphics::PixelPair, "number,number")

namespace luabind
{
    // A score of 0 is a full match and -1 none. The test is on the Lua type, so a string such as
    // "12" is refused although lua_tonumber could read it.
    template <>
    struct default_converter<scriptGraphics::Coordinate> : native_converter_base<scriptGraphics::Coordinate>
    {
        static int compute_score (lua_State* L, int index)  { return lua_type (L, index) == LUA_TNUMBER ? 0 : -1; }
        // held comes last, so whatever toFloat gives ends in range: a script's 0/0 that arrives as
        // NaN is drawn at 0.
        scriptGraphics::Coordinate from (lua_State* L, int index) { return { scriptGraphics::held (TreskLuaArgs::toFloat (lua_tonumber (L, index))) }; }
        void to (lua_State* L, scriptGraphics::Coordinate value) { lua_pushnumber (L, value.value); }
    };

    template <>
    struct default_converter<scriptGraphics::WholeCoordinate> : native_converter_base<scriptGraphics::WholeCoordinate>
    {
        static int compute_score (lua_State* L, int index)  { return lua_type (L, index) == LUA_TNUMBER ? 0 : -1; }

        scriptGraphics::WholeCoordinate from (lua_State* L, int index)
        {
            constexpr auto limit = scriptGraphics::maxCoordinate;
            // Clamped as a double before the cast, because converting a double beyond the range of
            // int is undefined. 1e10 becomes 2097152.
            return { (int) TreskLuaArgs::clamped ((double) lua_tonumber (L, index), -limit, limit) };
        }

        void to (lua_State* L, scriptGraphics::WholeCoordinate value) { lua_pushnumber (L, value.value); }
    };

    template <>
    struct default_converter<scriptGraphics::PixelPair> : native_converter_base<scriptGraphics::PixelPair>
    {
        // Tells luabind to move on by two stack slots, so that the parameter after a pair is read
        // from the right place. It has to agree with the two values that from reads.
        int consumed_args() const  { return 2; }

        static int compute_score (lua_State* L, int index)
        {
            // If the script gave too few arguments, the second index lies past the top of the
            // stack, where lua_type gives LUA_TNONE and the pair does not match.
            return lua_type (L, index) == LUA_TNUMBER && lua_type (L, index + 1) == LUA_TNUMBER ? 0 : -1;
        }

        scriptGraphics::PixelPair from (lua_State* L, int index)
        {
            auto pixels = [L] (int i)
            {
                constexpr auto limit = scriptGraphics::maxCoordinate;
                return (int) TreskLuaArgs::clamped ((double) lua_tonumber (L, i), -limit, limit);
            };

            return { pixels (index), pixels (index + 1) };
        }

        void to (lua_State* L, scriptGraphics::PixelPair value)
        {
            // Pushed in the order in which from reads them, first below second.
            lua_pushnumber (L, value.first);
            lua_pushnumber (L, value.second);
        }
    };
}

//==============================================================================
float LGraphics::held (float v) noexcept
{
    // 2^21 is exact in a float. In 24.8 fixed point it becomes 2^29, which leaves a factor of four
    // before a signed 32-bit number overflows.
    constexpr auto limit = (float) maxCoordinate;
    // NaN needs its own test, since it fails both comparisons in jlimit and would come out
    // unchanged.
    return v != v ? 0.0f : juce::jlimit (-limit, limit, v);
}

int LGraphics::held (int v) noexcept                                   { return juce::jlimit (-maxCoordinate, maxCoordinate, v); }
juce::Point<float> LGraphics::held (juce::Point<float> p) noexcept      { return { held (p.x), held (p.y) }; }
// The ends are held one by one, so a line that leaves the range can change its slope: from (0, 0)
// to (4194304, 2097152) becomes one to (2097152, 2097152).
juce::Line<float> LGraphics::held (const juce::Line<float>& l) noexcept { return { held (l.getStart()), held (l.getEnd()) }; }

juce::Rectangle<int> LGraphics::held (const juce::Rectangle<int>& r) noexcept
{
    // Position and size are held separately, so the right or bottom edge can reach 2097152 +
    // 2097152 = 4194304. That is past maxCoordinate but still below 2^23.
    return { held (r.getX()), held (r.getY()), held (r.getWidth()), held (r.getHeight()) };
}

juce::Rectangle<float> LGraphics::held (const juce::Rectangle<float>& r) noexcept
{
    return { held (r.getX()), held (r.getY()), held (r.getWidth()), held (r.getHeight()) };
}

const juce::AffineTransform& LGraphics::checkedTransform (const juce::AffineTransform& t, const char* where)
{
    // Scale and shear entries meet the same limit as the translation. An entry out of range is
    // refused and not clamped, as changing one entry alone would distort the drawing. The negated
    // comparison catches NaN too.
    for (auto v : { t.mat00, t.mat01, t.mat02, t.mat10, t.mat11, t.mat12 })
        if (! (std::abs (v) <= (float) maxCoordinate))
            TreskLuaArgs::outOfRange (where, "transform", v);

    return t;
}

// Checks run from the cheapest to the one that needs the sum of the lengths, and each relies on
// those before it. Nothing is drawn until the last has passed.
void LGraphics::drawDashedLine (const juce::Graphics& g, juce::Line<float> line, const luabind::object& dashLengths,
                                int numDashLengths, float lineThickness, int dashIndexToStartFrom)
{
    using namespace scriptGraphics;
    constexpr auto where = "Graphics:drawDashedLine";

    const auto lengths = LPath::floatsOf (dashLengths);

    // Has to come before the copy below, which would otherwise run past the end of the list. The
    // test for less than 1 comes first, so the cast to size_t does not see a negative count.
    if (numDashLengths < 1 || (size_t) numDashLengths > lengths.size())
        TreskLuaArgs::outOfRange (where, "count", numDashLengths);

    if (dashIndexToStartFrom < 0 || dashIndexToStartFrom >= numDashLengths)
        TreskLuaArgs::outOfRange (where, "start", dashIndexToStartFrom);

    // Copies just the lengths that count, so a bad value further on in the table does no harm.
    const std::vector<float> used (lengths.begin(), lengths.begin() + numDashLengths);
    LPath::checkDashLengths (used, where);

    const auto drawn = held (line);
    double pass = 0.0;
    for (auto length : used)
        pass += length;

    // One pass through the pattern covers the sum of its lengths. A line of 1000 with dashes 6 and
    // 4 makes 1000 / 10 * 2 = 200 steps. The length check above keeps the divisor above 0, and the
    // held line is measured because that is the one drawn.
    const auto steps = (double) drawn.getLength() / pass * numDashLengths;
    if (steps > maxDashes)
        TreskLuaArgs::outOfRange (where, "dash length", used.front());

    g.drawDashedLine (drawn, used.data(), numDashLengths, held (lineThickness), dashIndexToStartFrom);
}

// The saved state lies beneath the mark, and endLend restores it last. Lends on one context can
// nest, each with a mark of its own.
void LGraphics::lend (juce::Graphics& g)
{
    g.saveState();
    scriptGraphics::open (g, scriptGraphics::Level::lend);
}

void LGraphics::endLend (juce::Graphics& g)
{
    using scriptGraphics::Level;
    // Filled under the lock and worked off after it, so that other threads do not wait while the
    // framework closes layers.
    std::vector<Level> left;

    {
        auto& levels = scriptGraphics::openLevels();
        const std::lock_guard<std::mutex> guard (levels.lock);
        const auto found = levels.of.find (&g);

        // Without a record there is no lend to end, and the restore at the bottom would take a
        // state that no lend saved.
        if (found == levels.of.end())
            return;

        auto& opened = found->second;
        // Takes levels off up to and including the nearest lend mark. From lend, saved, lend,
        // layer, saved it moves saved and then layer into left and leaves lend, saved for the
        // outer lend.
        while (! opened.empty())
        {
            const auto level = opened.back();
            opened.pop_back();

            if (level == Level::lend)
                break;

            left.push_back (level);
        }

        if (opened.empty())
            levels.of.erase (found);
    }

    // left is already innermost first, the order in which the framework has to unwind. A layer
    // must be ended, not just restored, for its content to be drawn onto what lies below.
    for (auto level : left)
    {
        if (level == Level::layer)
            g.endTransparencyLayer();
        else
            g.restoreState();
    }

    // Pairs with the saveState in lend, and fits only once the script's own levels above it are
    // gone.
    g.restoreState();
}

// A context with nothing open has no entry, and erasing a missing key does nothing.
void LGraphics::forget (const juce::Graphics& g)
{
    auto& levels = scriptGraphics::openLevels();
    const std::lock_guard<std::mutex> guard (levels.lock);
    levels.of.erase (&g);
}

void TreskScriptHandles::Disposal<juce::Graphics>::dispose (juce::Graphics* g)
{
    // Before the delete: once the memory is free, another thread could make a context at the same
    // address, and a late forget would wipe that one's levels.
    LGraphics::forget (*g);
    delete g;
}

void LGraphics::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using namespace scriptGraphics;
    using G = Graphics;
    using juce::Image;
    using juce::Justification;
    using juce::String;
    using juce::AffineTransform;

    TreskLuaArgs::installErrorHandler();
    TreskScriptHandles::madeClassName<G> = "Graphics";

#define TRESK_DRAWN(f) &scriptGraphics::Drawn<f>::call
// The cast picks one overload, since the bare name of an overloaded member cannot serve as a
// template argument.
#define TRESK_DRAWN_AS(type, f) &scriptGraphics::Drawn<static_cast<type> (f)>::call

    // A name given several times forms a set of overloads, from which luabind picks by the
    // converters' scores. Default arguments of C++ do not carry over through function pointers, so
    // a script passes each argument in full, and fillPath is registered twice to keep its
    // transform optional. In the free functions the first parameter is the context on which the
    // script calls.
    module (L)
    [
        class_<G> ("Graphics")
            .def ("__init", &initGraphics)
            .enum_ ("ResamplingQuality")
            [
                value ("lowResamplingQuality", G::lowResamplingQuality),
                value ("mediumResamplingQuality", G::mediumResamplingQuality),
                value ("highResamplingQuality", G::highResamplingQuality)
            ]
            .def ("setColour", &G::setColour)
            .def ("setOpacity", TRESK_DRAWN (&G::setOpacity))
            .def ("setGradientFill", &setGradientFill)
            .def ("setTiledImageFill", TRESK_DRAWN (&G::setTiledImageFill))
            .def ("setFillType", &setFillType)
            .def ("setFont", static_cast<void (G::*) (const juce::Font&)> (&G::setFont))
            .def ("setFont", TRESK_DRAWN_AS (void (G::*) (float), &G::setFont))
            .def ("getCurrentFont", &G::getCurrentFont)
            .def ("drawSingleLineText", TRESK_DRAWN (&G::drawSingleLineText))
            .def ("drawMultiLineText", TRESK_DRAWN (&G::drawMultiLineText))
            .def ("drawText", TRESK_DRAWN_AS (void (G::*) (const String&, int, int, int, int, Justification, bool) const, &G::drawText))
            .def ("drawText", TRESK_DRAWN_AS (void (G::*) (const String&, juce::Rectangle<int>, Justification, bool) const, &G::drawText))
            .def ("drawText", TRESK_DRAWN_AS (void (G::*) (const String&, juce::Rectangle<float>, Justification, bool) const, &G::drawText))
            .def ("drawFittedText", TRESK_DRAWN_AS (void (G::*) (const String&, int, int, int, int, Justification, int, float) const,
                                                    &G::drawFittedText))
            .def ("drawFittedText", TRESK_DRAWN_AS (void (G::*) (const String&, juce::Rectangle<int>, Justification, int, float) const,
                                                    &G::drawFittedText))
            .def ("fillAll", static_cast<void (G::*) () const> (&G::fillAll))
            .def ("fillAll", static_cast<void (G::*) (juce::Colour) const> (&G::fillAll))
            .def ("fillRect", TRESK_DRAWN_AS (void (G::*) (int, int, int, int) const, &G::fillRect))
            .def ("fillRect", TRESK_DRAWN_AS (void (G::*) (juce::Rectangle<int>) const, &G::fillRect))
            .def ("fillRoundedRectangle", TRESK_DRAWN_AS (void (G::*) (float, float, float, float, float) const, &G::fillRoundedRectangle))
            .def ("fillRoundedRectangle", TRESK_DRAWN_AS (void (G::*) (juce::Rectangle<float>, float) const, &G::fillRoundedRectangle))
            .def ("fillCheckerBoard", &fillCheckerBoard)
            .def ("drawRect", TRESK_DRAWN_AS (void (G::*) (int, int, int, int, int) const, &G::drawRect))
            .def ("drawRect", TRESK_DRAWN_AS (void (G::*) (juce::Rectangle<int>, int) const, &G::drawRect))
            .def ("drawRoundedRectangle", TRESK_DRAWN_AS (void (G::*) (float, float, float, float, float, float) const,
                                                          &G::drawRoundedRectangle))
            .def ("drawRoundedRectangle", TRESK_DRAWN_AS (void (G::*) (juce::Rectangle<float>, float, float) const,
                                                          &G::drawRoundedRectangle))
            .def ("fillEllipse", TRESK_DRAWN_AS (void (G::*) (float, float, float, float) const, &G::fillEllipse))
            .def ("fillEllipse", TRESK_DRAWN_AS (void (G::*) (juce::Rectangle<float>) const, &G::fillEllipse))
            .def ("drawEllipse", TRESK_DRAWN_AS (void (G::*) (float, float, float, float, float) const, &G::drawEllipse))
            .def ("drawEllipse", TRESK_DRAWN_AS (void (G::*) (juce::Rectangle<float>, float) const, &G::drawEllipse))
            .def ("drawLine", TRESK_DRAWN_AS (void (G::*) (float, float, float, float) const, &G::drawLine))
            .def ("drawLine", TRESK_DRAWN_AS (void (G::*) (float, float, float, float, float) const, &G::drawLine))
            .def ("drawDashedLine", &LGraphics::drawDashedLine)
            .def ("drawVerticalLine", TRESK_DRAWN (&G::drawVerticalLine))
            .def ("drawHorizontalLine", TRESK_DRAWN (&G::drawHorizontalLine))
            .def ("fillPath", &fillPathTransformed)
            .def ("fillPath", &fillPath)
            .def ("strokePath", &strokePath)
            .def ("drawArrow", TRESK_DRAWN (&G::drawArrow))
            .def ("setImageResamplingQuality", &setImageResamplingQuality)
            .def ("drawImageAt", TRESK_DRAWN (&G::drawImageAt))
            .def ("drawImage", &drawImageArea)
            .def ("drawImage", TRESK_DRAWN_AS (void (G::*) (const Image&, juce::Rectangle<float>, juce::RectanglePlacement, bool) const,
                                               &G::drawImage))
            .def ("drawImageTransformed", &drawImageTransformed)
            .def ("drawImageWithin", TRESK_DRAWN (&G::drawImageWithin))
            .def ("getClipBounds", &G::getClipBounds)
            .def ("clipRegionIntersects", TRESK_DRAWN (&G::clipRegionIntersects))
            .def ("reduceClipRegion", TRESK_DRAWN_AS (bool (G::*) (int, int, int, int), &G::reduceClipRegion))
            .def ("reduceClipRegion", TRESK_DRAWN_AS (bool (G::*) (juce::Rectangle<int>), &G::reduceClipRegion))
            .def ("reduceClipRegion", static_cast<bool (G::*) (const juce::RectangleList<int>&)> (&G::reduceClipRegion))
            .def ("reduceClipRegion", &reduceClipRegionToPath)
            .def ("reduceClipRegion", &reduceClipRegionToImage)
            .def ("excludeClipRegion", TRESK_DRAWN (&G::excludeClipRegion))
            .def ("isClipEmpty", &G::isClipEmpty)
            .def ("saveState", &scriptGraphics::saveState)
            .def ("restoreState", &scriptGraphics::restoreState)
            .def ("beginTransparencyLayer", &scriptGraphics::beginTransparencyLayer)
            .def ("endTransparencyLayer", &scriptGraphics::endTransparencyLayer)
            .def ("setOrigin", TRESK_DRAWN_AS (void (G::*) (int, int), &G::setOrigin))
            .def ("setOrigin", &setOriginPoint)
            .def ("addTransform", &addTransform)
            .def ("resetToDefaultState", &G::resetToDefaultState)
            .def ("isVectorDevice", &G::isVectorDevice)
    ];

#undef TRESK_DRAWN
#undef TRESK_DRAWN_AS
}
