/*
 * Lets Lua scripts lay out and draw text with JUCE's GlyphArrangement, within bounds that are
 * checked on the way in. Calls on a range of glyphs have their start checked and their count cut
 * to what exists. Calls that add text or glyphs share one limit on the arrangement's size, worked
 * out afresh from its present glyph count. Drawing first checks where the glyphs will land. The
 * remaining methods are bound straight to the framework.
 */
#include "lua_api/LGlyphArrangement.h"

#include <luabind/luabind.hpp>

#include "foundation/TreskText.h"
#include "lua_api/LGraphics.h"
#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskLuaUi.h"

namespace { namespace scriptGlyphs
{
    using G = juce::GlyphArrangement;

    /** The glyphs from start on that the count names, as the framework
        means it; the start checked. */
    int countFrom (const G& g, int start, int count, const char* where)
    {
        // A start equal to the number of glyphs is accepted and names an empty range: with 10
        // glyphs, 10 passes and 11 is refused.
        if (start < 0 || start > g.getNumGlyphs())
            TreskLuaArgs::outOfRange (where, "start", start);

        // Comparing the count with the rest avoids adding start and count, which could overflow.
        // With 10 glyphs and a start of 4 the rest is 6: counts of -1 and 100 give 6, and 3 gives
        // 3.
        const auto rest = g.getNumGlyphs() - start;
        return count < 0 || count > rest ? rest : count;
    }

    juce::Rectangle<float> getBoundingBox (const G& g, int start, int count, bool includeWhitespace)
    {
        // Arguments are evaluated before the call, so a bad start is refused before the framework
        // is entered. The same holds for the other range functions.
        return g.getBoundingBox (start, countFrom (g, start, count, "GlyphArrangement:getBoundingBox"), includeWhitespace);
    }

    void moveRangeOfGlyphs (G& g, int start, int count, float dx, float dy)
    {
        g.moveRangeOfGlyphs (start, countFrom (g, start, count, "GlyphArrangement:moveRangeOfGlyphs"), dx, dy);
    }

    void removeRangeOfGlyphs (G& g, int start, int count)
    {
        g.removeRangeOfGlyphs (start, countFrom (g, start, count, "GlyphArrangement:removeRangeOfGlyphs"));
    }

    void stretchRangeOfGlyphs (G& g, int start, int count, float scale)
    {
        g.stretchRangeOfGlyphs (start, countFrom (g, start, count, "GlyphArrangement:stretchRangeOfGlyphs"), scale);
    }

    void justifyGlyphs (G& g, int start, int count, float x, float y, float width, float height, juce::Justification j)
    {
        g.justifyGlyphs (start, countFrom (g, start, count, "GlyphArrangement:justifyGlyphs"), x, y, width, height, j);
    }

    /** An arrangement is one text laid out: it holds at most
        TreskShownText::maxChars glyphs, and each text added is the start of
        what it can still take (an ellipsis ends a cut one). */
    juce::String roomFor (const G& g, const juce::String& text)
    {
        // A full arrangement leaves no room, and the empty text returned then makes the adding
        // call add nothing.
        const int room = TreskShownText::maxChars - g.getNumGlyphs();
        return room > 0 ? TreskText::forDisplay (text, room) : juce::String();
    }

    void addLineOfText (G& g, const juce::Font& font, const juce::String& text, float x, float y)
    {
        // Room is measured at the time of the call, so a long layout built from many short lines
        // meets the same limit as one long text.
        g.addLineOfText (font, roomFor (g, text), x, y);
    }

    void addCurtailedLineOfText (G& g, const juce::Font& font, const juce::String& text, float x, float y, float maxWidth,
                                 bool useEllipsis)
    {
        g.addCurtailedLineOfText (font, roomFor (g, text), x, y, maxWidth, useEllipsis);
    }

    void addJustifiedText (G& g, const juce::Font& font, const juce::String& text, float x, float y, float maxLineWidth,
                           juce::Justification layout, float leading)
    {
        g.addJustifiedText (font, roomFor (g, text), x, y, maxLineWidth, layout, leading);
    }

    void addFittedText (G& g, const juce::Font& font, const juce::String& text, float x, float y, float width, float height,
                        juce::Justification layout, int maximumLines, float minimumHorizontalScale)
    {
        g.addFittedText (font, roomFor (g, text), x, y, width, height, layout, maximumLines, minimumHorizontalScale);
    }

    /** An arrangement added to itself is copied first: the framework would
        read its own list while it grows it. Only the glyphs there is room
        for are added. */
    void addGlyphArrangement (G& g, const G& other)
    {
        // Held at zero because the value serves below as the index of the first glyph to remove.
        const int room = juce::jmax (0, TreskShownText::maxChars - g.getNumGlyphs());

        // Comparing addresses detects an arrangement added to itself. Another arrangement that
        // fits whole is added without a copy.
        if (&other != &g && other.getNumGlyphs() <= room)
        {
            g.addGlyphArrangement (other);
            return;
        }

        G added (other);
        // The -1 means everything up to the end. If the limit were 100, adding 60 glyphs to
        // themselves would leave room for 40: the copy is cut to 40 and the total is 100. With no
        // room the copy is emptied.
        added.removeRangeOfGlyphs (room, -1);
        g.addGlyphArrangement (added);
    }

    /** Glyphs are drawn where they stand: each within the coordinates a
        graphics context takes (LGraphics::maxCoordinate). */
    void checkPlaced (const G& g, const juce::AffineTransform& t, const char* where)
    {
        constexpr auto limit = (float) LGraphics::maxCoordinate;

        for (auto& glyph : g)
        {
            // The transformed box is the upright rectangle around the glyph's corners, so checking
            // its four edges also covers a rotated or mirrored glyph.
            const auto box = glyph.getBounds().transformedBy (t);

            // The test asks whether the value is within the limit and negates the answer, so that
            // NaN, for which every comparison is false, is refused too.
            for (auto v : { box.getX(), box.getY(), box.getRight(), box.getBottom() })
                if (! (std::abs (v) <= limit))
                    TreskLuaArgs::outOfRange (where, "glyph position", v);
        }
    }

    void draw (const G& g, const juce::Graphics& context)
    {
        // The check covers all glyphs before the first is drawn, so a refused arrangement leaves
        // nothing half painted. The empty braces are the identity transform.
        checkPlaced (g, {}, "GlyphArrangement:draw");
        g.draw (context);
    }

    void drawTransformed (const G& g, const juce::Graphics& context, juce::AffineTransform t)
    {
        // The check must use the same transform as the drawing, since a glyph in range can be
        // moved or scaled out of it, and the other way round.
        checkPlaced (g, t, "GlyphArrangement:draw");
        g.draw (context, t);
    }

    // A positioned glyph has no script class.
    void getGlyph (G&, int)  { TreskLuaUi::unregisteredClass(); }
}}

void LGlyphArrangement::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using namespace scriptGlyphs;
    using TreskLuaBind::bindable;
    using juce::Font;
    using juce::String;

    TreskLuaArgs::installErrorHandler();

    // Both drawing functions are bound as "draw" and differ by the extra transform argument.
    // "getGlyph" is bound as well, so that a call to it gets the answer for an unregistered class.
    module (L)
    [
        class_<G> ("GlyphArrangement")
            .def (constructor<>())
            .def (constructor<const G&>())
            .def ("getNumGlyphs", bindable (&G::getNumGlyphs))
            .def ("getGlyph", &getGlyph)
            .def ("clear", &G::clear)
            .def ("addLineOfText", &addLineOfText)
            .def ("addCurtailedLineOfText", &addCurtailedLineOfText)
            .def ("addJustifiedText", &addJustifiedText)
            .def ("addFittedText", &addFittedText)
            .def ("addGlyphArrangement", &addGlyphArrangement)
            .def ("addGlyph", &G::addGlyph)
            .def ("draw", &draw)
            .def ("draw", &drawTransformed)
            .def ("createPath", &G::createPath)
            .def ("findGlyphIndexAt", &G::findGlyphIndexAt)
            .def ("getBoundingBox", &getBoundingBox)
            .def ("moveRangeOfGlyphs", &moveRangeOfGlyphs)
            .def ("removeRangeOfGlyphs", &removeRangeOfGlyphs)
            .def ("stretchRangeOfGlyphs", &stretchRangeOfGlyphs)
            .def ("justifyGlyphs", &justifyGlyphs)
    ];
}
