// Images, graphics contexts and drawables in real Lua on a panel: what
// scripts draw lands in their images, and odd sizes or hostile image and SVG
// data give nil or a Lua error before the framework makes anything of them
// (the sanitized build shows that nothing is read or made past them).

#include "TreskImages.h"
#include "TreskScriptBindingsFixture.h"

#include "lua_api/LMemoryBlock.h"
#include "panel/TreskPanelResource.h"
#include "panel/TreskPanelResourceManager.h"

namespace
{
    /** A PNG of the size whose header says it is width by height. */
    juce::MemoryBlock pngHeader (juce::uint32 width, juce::uint32 height)
    {
        // The image is really written as 2 by 2, and only the header is changed afterwards, so the
        // pixel data stays tiny whatever size is claimed. The flush has to come before getData:
        // the stream may grow the block beyond what it has written, and flush trims it to the true
        // length.
        juce::MemoryBlock png;
        juce::MemoryOutputStream out (png, false);
        juce::PNGImageFormat().writeImageToStream (juce::Image (juce::Image::ARGB, 2, 2, true), out);
        out.flush();

        auto* bytes = static_cast<juce::uint8*> (png.getData());
        // In a PNG the width starts at byte 16 and the height at byte 20, each as four bytes with
        // the highest first. The shift runs 24, 16, 8, 0: a width of 100000, which is 0x000186A0,
        // becomes 00 01 86 A0. With 2 by 2 the loop writes back what was there, so the PNG stays
        // whole.
        for (int i = 0; i < 4; ++i)
        {
            bytes[16 + i] = (juce::uint8) (width >> (24 - 8 * i));
            bytes[20 + i] = (juce::uint8) (height >> (24 - 8 * i));
        }

        return png;
    }

    bool holds (const std::string& text, const char* part) { return text.find (part) != std::string::npos; }

    class TreskDrawingBindingsTest : public TreskScriptBindingsTest
    {
    protected:

        // Puts a memory block into a Lua global, where scripts reach it through getData and
        // getSize. The script lock is held while the state is changed, so a script running on
        // another thread can't be inside it at the same time.
        void setBlock (const char* name, const juce::MemoryBlock& block)
        {
            const TreskScriptLock::ScopedLockType sl (lua->getLock());
            luabind::globals (lua->getLuaState())[name] = LMemoryBlock (block);
        }
    };
}

// The cases share one image and one context and build on each other, so their order matters. The
// red fill comes first, the next case reads that red back, and the blue square then covers (0, 0)
// to (1, 1), which leaves (2, 2) red.
TEST_F (TreskDrawingBindingsTest, ImagesAndWhatScriptsDrawIntoThem)
{
    // The last argument of Image clears it, so pixels start out transparent. px pads the colour to
    // eight hex digits, without which a zero alpha would shorten the text and make the comparisons
    // unclear.
    ASSERT_TRUE (run ("img = Image(Image.ARGB, 10, 10, true) g = Graphics(img) "
                      "function px (x, y) return string.format('%08x', img:getPixelAt(x, y):getARGB()) end"));

    // Some results need working out. 100000 x 100000 pixels at 4 bytes each make the 40000000000
    // in the size error. A pixel outside the image reads as 0. With the origin at (1, 1), a unit
    // square at (0, 0) lands on pixel (1, 1). The three glyphs of 'abc' become six when the
    // arrangement is added to itself, and removing from index 4 leaves four, although 4 +
    // 2147483647 is past the int range. A gradient with a single colour at 0.5 gives that colour
    // at 0.2 too.
    expectCases ({
        { "Image():isNull() and not Image():isValid()",               "true" },
        { "Image.UnknownFormat .. Image.RGB .. Image.ARGB .. Image.SingleChannel", "0123" },
        { "Graphics.lowResamplingQuality .. Graphics.mediumResamplingQuality .. Graphics.highResamplingQuality", "012" },
        { "(function () g:fillAll(Colour(0xffff0000)) return px(5, 5) end)()", "ffff0000" },
        { "img:getPixelAt(5, 5):getARGB() == 0xffff0000",             "true" },
        { "(function () g:setColour(Colour(0xff0000ff)) g:fillRect(Rectangle(0, 0, 2, 2)) return px(1, 1) .. ' ' .. px(2, 2) end)()",
          "ff0000ff ffff0000" },
        { "img:getPixelAt(-1, 500):getARGB()",                        "0" },
        { "Image(Image.RGB, 3, 2, false):rescaled(6, 4, Graphics.highResamplingQuality):getWidth()", "6" },

        // A point has floats: the integer form of setOrigin never matches.
        { "g:setOrigin(Point(1, 1))",                                 "error: No matching overload" },
        { "g:drawText('x', 0, 0, 10, 10, 36, false)",                 "error: No matching overload" },
        { "(function () g:drawText('x', 0, 0, 10, 10, Justification(36), false) return 'drawn' end)()", "drawn" },
        { "(function () g:saveState() g:setOrigin(1, 1) g:setColour(Colour(0xff00ff00)) g:fillRect(0, 0, 1, 1) "
          "g:restoreState() return px(1, 1) end)()",                  "ff00ff00" },

        // Nothing to draw into, no size, or past the byte limit.
        { "Graphics(Image())",                                        "error: Graphics:Graphics: the image is null" },
        { "Image(Image.ARGB, 0, 5, true)",                            "error: Image:Image: width out of range (0)" },
        { "Image(Image.ARGB, 5, -1, true)",                           "error: Image:Image: height out of range (-1)" },
        { "Image(Image.ARGB, 100000, 100000, true)",                  "error: Image:Image: size out of range (40000000000)" },
        { "Image(7, 5, 5, true)",                                     "error: Image:Image: pixel format out of range (7)" },
        { "Image():multiplyAllAlphas(0.5)",                           "error: Image:multiplyAllAlphas: the image is null" },
        { "img:rescaled(0, 5, 0)",                                    "error: Image:rescaled: width out of range (0)" },
        { "img:rescaled(100000, 100000, 0)",                          "error: Image:rescaled: size out of range" },
        { "Image():rescaled(0, 0, 0):isNull()",                       "true" },
        { "g:reduceClipRegion(Image(), AffineTransform())",           "error: Graphics:reduceClipRegion: the image is null" },
        { "g:setGradientFill(ColourGradient())",                      "error: Graphics:setGradientFill: the gradient has no colours" },
        { "g:setFillType(FillType(ColourGradient()))",                "error: Graphics:setFillType: the gradient has no colours" },
        { "ColourGradient():getColourAtPosition(0.5):getARGB()",      "0" },
        { "(function () local c = ColourGradient() c:addColour(0.5, Colour(0xff112233)) "
          "return string.format('%x', c:getColourAtPosition(0.2):getARGB()) end)()", "ff112233" },
        { "GlyphArrangement():getGlyph(5)",                           "error: Trying to use unregistered class" },
        { "GlyphArrangement():moveRangeOfGlyphs(-1, 5, 1, 1)",        "error: GlyphArrangement:moveRangeOfGlyphs: start out of range (-1)" },
        { "(function () local a = GlyphArrangement() a:addLineOfText(Font(12, 0), 'abc', 0, 10) a:addGlyphArrangement(a) "
          "a:removeRangeOfGlyphs(4, 2147483647) return a:getNumGlyphs() end)()", "4" },
    });
}

// Checks that a script can't close a layer or restore a state it didn't open itself. An end
// without its begin raises an error, while a restore with nothing left to restore does nothing.
TEST_F (TreskDrawingBindingsTest, RestoresAndLayerEndsReachOnlyWhatTheScriptOpened)
{
    // Each case draws into a fresh 4 x 4 image through a fresh context c
    // and gives the pixel at (1, 1) as ARGB hex.
    ASSERT_TRUE (run ("function drawn (f) local i = Image(Image.ARGB, 4, 4, true) local c = Graphics(i) f(c) "
                      "return string.format('%08x', i:getPixelAt(1, 1):getARGB()) end "
                      "green = Colour(0xff00ff00)"));

    // A layer can end only when states saved inside it are restored, which is why begin, save, end
    // fails and begin, save, restore, end works. Restores inside a layer use the layer up, so the
    // end after two of them finds none begun. In the case with 40 restores, one of them undoes the
    // origin and the others must change nothing: the square at (1, 1) then lands on the pixel that
    // drawn reads, whereas an origin still at (2, 2) would put it at (3, 3) and give 00000000. In
    // the last case a clip left at (3, 3) would likewise hide the fill from (1, 1).
    expectCases ({
        { "Graphics(Image(Image.ARGB, 2, 2, true)):endTransparencyLayer()",
          "error: Graphics:endTransparencyLayer: no transparency layer begun" },
        { "drawn(function (c) c:saveState() c:endTransparencyLayer() end)",
          "error: Graphics:endTransparencyLayer: no transparency layer begun" },
        { "drawn(function (c) c:beginTransparencyLayer(1) c:saveState() c:endTransparencyLayer() end)",
          "error: Graphics:endTransparencyLayer: a saved state inside the layer is not restored" },
        { "drawn(function (c) c:beginTransparencyLayer(1) c:restoreState() c:restoreState() c:endTransparencyLayer() end)",
          "error: Graphics:endTransparencyLayer: no transparency layer begun" },
        { "drawn(function (c) c:beginTransparencyLayer(1) c:fillAll(green) c:endTransparencyLayer() end)", "ff00ff00" },
        { "drawn(function (c) c:beginTransparencyLayer(1) c:saveState() c:restoreState() c:fillAll(green) "
          "c:endTransparencyLayer() end)",                            "ff00ff00" },
        { "drawn(function (c) c:saveState() c:setOrigin(2, 2) for k = 1, 40 do c:restoreState() end c:setColour(green) "
          "c:fillRect(1, 1, 1, 1) end)",                              "ff00ff00" },
        { "drawn(function (c) c:saveState() c:reduceClipRegion(3, 3, 1, 1) c:restoreState() c:fillAll(green) end)", "ff00ff00" },
    });
}

// The arguments after the table are the count of lengths to use, the line thickness and the index
// of the length to start with. The refused lists run first, on an empty image, so that a stray
// mark from one of them would show.
TEST_F (TreskDrawingBindingsTest, DashedLinesTakeATableOfLengths)
{
    // row turns the top pixel row into twelve characters, with # where alpha is above 128. The
    // lines are drawn at y = 0.5 with thickness 1, so they cover y from 0 to 1, which is just that
    // row, and don't spread half-strength over two.
    ASSERT_TRUE (run ("img = Image(Image.ARGB, 12, 3, true) g = Graphics(img) g:setColour(Colour(0xffffffff)) "
                      "function row () local t = {} for x = 0, 11 do t[#t + 1] = img:getPixelAt(x, 0):getAlpha() > 128 and '#' or '.' end "
                      "return table.concat(t) end"));

    // Nothing is drawn for a list the framework cannot step along.
    const TreskLuaCase refused[] =
    {
        { "g:drawDashedLine(Line(0, 0.5, 10, 0.5), {}, 1, 1, 0)",         "count out of range (1)" },
        { "g:drawDashedLine(Line(0, 0.5, 10, 0.5), {0}, 1, 1, 0)",        "dash length out of range (0)" },
        { "g:drawDashedLine(Line(0, 0.5, 10, 0.5), {2, 2}, 3, 1, 0)",     "count out of range (3)" },
        { "g:drawDashedLine(Line(0, 0.5, 10, 0.5), {2, 2}, 2, 1, 2)",     "start out of range (2)" },
        { "g:drawDashedLine(Line(0, 0.5, 10, 0.5), {2, 'x'}, 2, 1, 0)",   "unable to make cast" },
        { "g:drawDashedLine(Line(0, 0.5, 1e7, 0.5), {1e-3}, 1, 1, 0)",    "dash length out of range" },
        { "g:drawDashedLine(Line(0, 0.5, 10, 0.5), nil, 1, 1, 0)",        "count out of range (1)" },
    };

    // Two of the refusals depend on arithmetic. With two lengths the start index may be 0 or 1, so
    // 2 is refused. A dash of 0.001 is positive, but along a line of 10000000 it would take
    // 10000000000 steps. A dash of 0 would never move along the line at all.
    for (auto& c : refused)
    {
        // The expression is evaluated once and its text kept, since each evaluation would try to
        // draw again.
        const auto result = eval (c.expression);
        EXPECT_TRUE (holds (result, "Graphics:drawDashedLine: ") || holds (result, c.result)) << result;
        EXPECT_TRUE (holds (result, c.result)) << c.expression << " gave " << result;
        // An error alone isn't enough: the row must still be empty, so the lengths have to be
        // checked before the first dash is drawn.
        EXPECT_EQ (eval ("row()"), "............") << c.expression;
    }

    ASSERT_TRUE (run ("g:drawDashedLine(Line(0, 0.5, 10, 0.5), {2, 2}, 2, 1, 0)"));
    // The line runs from x = 0 to 10 with 2 drawn and 2 skipped: pixels 0 and 1 are on, 2 and 3
    // off, 4 and 5 on, 6 and 7 off, 8 and 9 on. Pixels 10 and 11 lie past the end and stay empty.
    EXPECT_EQ (eval ("row()"), "##..##..##..");
}

// Valid and broken input stand side by side, so a check that simply refused everything would fail
// here as well.
TEST_F (TreskDrawingBindingsTest, DrawablesFromSvgImagesAndData)
{
    setBlock ("png", pngHeader (2, 2));
    // Cut to 60 bytes, the block still holds the size fields, which end at byte 24. The data
    // therefore claims 100000 by 100000 pixels, 40000000000 bytes as ARGB, while almost nothing
    // follows.
    setBlock ("hugePng", [] { auto b = pngHeader (100000, 100000); b.setSize (60); return b; }());
    EXPECT_TRUE (eval ("hugePng:getSize()") == "60");

    // Lua long brackets let the SVG keep its quotes without escapes. The rectangle starts at 1 and
    // is 8 wide, which gives the bounds "8 1" below.
    ASSERT_TRUE (run ("rect = [[<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                      "<rect x='1' y='1' width='8' height='8' fill='red'/></svg>]]"));

    // toDrawableComposite gives another view of the same object, as the id set through c is read
    // through d. A length one byte beyond the block gives nil, like a null pointer with a length.
    // The use, group and clip path cases refer back to themselves, directly or in a ring, and
    // would be followed without end. For nesting, 100 groups must load and 300 must not, so a
    // limit has to stay between the two, and a new limit outside that range breaks one of the
    // cases.
    expectCases ({
        { "Drawable.createFromSVG('x')",                              "nil" },
        { "Drawable.createFromSVG('<notsvg/>')",                      "nil" },
        { "class_info(Drawable.createFromSVG(rect)).name",            "DrawableComposite" },
        { "(function () local d = Drawable.createFromSVG(rect) local c = Drawable.toDrawableComposite(d) "
          "c:setComponentID('same') return d:getComponentID() end)()", "same" },
        { "(function () local b = Drawable.createFromSVG(rect):getDrawableBounds() return b:getWidth() .. ' ' .. b:getX() end)()", "8 1" },
        // A drawable without a script class of its own is a Drawable.
        { "class_info(Drawable.createFromImageData(png:getData(), png:getSize())).name", "Drawable" },
        { "Drawable.createFromImageData(png:getData(), png:getSize()):getDrawableBounds():getWidth()", "2" },
        { "Drawable.toDrawableComposite(Drawable.createFromImageData(png:getData(), png:getSize()))", "nil" },
        { "Drawable.createFromImageData(png:getData(), png:getSize() + 1)", "nil" },
        { "Drawable.createFromImageData(nil, 10)",                    "nil" },
        { "Drawable.createFromImageFile(File('/nonexistent/picture.png'))", "nil" },

        // Hostile documents: nil, never a crash or an image of gigabytes.
        { "Drawable.createFromSVG([[<svg><use id='a' xlink:href='#a'/></svg>]])", "nil" },
        { "Drawable.createFromSVG([[<svg><g id='g'><use xlink:href='#u'/></g><use id='u' xlink:href='#g'/></svg>]])", "nil" },
        { "Drawable.createFromSVG([[<svg><clipPath id='c'><rect width='1' height='1' clip-path='url(#c)'/></clipPath>"
          "<rect width='1' height='1' clip-path='url(#c)'/></svg>]])",  "nil" },
        { "Drawable.createFromSVG('<svg>' .. string.rep('<g>', 300) .. '<rect width=\"1\" height=\"1\"/>' "
          ".. string.rep('</g>', 300) .. '</svg>')",                  "nil" },
        { "class_info(Drawable.createFromSVG('<svg>' .. string.rep('<g>', 100) .. '<rect width=\"1\" height=\"1\"/>' "
          ".. string.rep('</g>', 100) .. '</svg>')).name",            "DrawableComposite" },
        { "Drawable.createFromImageData(hugePng:getData(), hugePng:getSize())", "nil" },
        { "ImageFileFormat.loadFrom(File('/nonexistent')):isNull()",  "true" },
    });

    // Use elements that fan out: each level ten of the one below, eight levels.
    juce::String fanOut ("<svg><defs><rect id='l0' width='1' height='1'/>");
    // Level n holds ten references to level n - 1, so level 8 stands for 10 to the power 8, or
    // 100000000, rectangles, written with just 81 use elements. Nothing here refers back to itself
    // and the depth is far below the 100 groups accepted above, so neither a check for rings nor
    // one for depth would stop it; the total number of elements has to be limited.
    for (int level = 1; level <= 8; ++level)
    {
        fanOut << "<g id='l" << level << "'>";
        for (int i = 0; i < 10; ++i)
            fanOut << "<use xlink:href='#l" << (level - 1) << "'/>";
        fanOut << "</g>";
    }
    fanOut << "</defs><use xlink:href='#l8'/></svg>";
    {
        // The text goes in as a global and not inside a Lua chunk, so its quotes need no escaping.
        // The braces end the lock as soon as the global is set.
        const TreskScriptLock::ScopedLockType sl (lua->getLock());
        luabind::globals (lua->getLuaState())["fanOut"] = fanOut;
    }
    EXPECT_EQ (eval ("Drawable.createFromSVG(fanOut)"), "nil");

    // An SVG that embeds such a PNG is refused too.
    const auto embedded = juce::Base64::toBase64 (pngHeader (100000, 100000).getData(), 60);
    {
        const TreskScriptLock::ScopedLockType sl (lua->getLock());
        // The first 60 bytes of the PNG travel as base64 in a data URI, so the oversized header is
        // met while the SVG is being read and not through createFromImageData. The check on image
        // sizes has to cover that way in too.
        luabind::globals (lua->getLuaState())["embedded"] = "<svg><image width='10' height='10' xlink:href='data:image/png;base64,"
                                                              + embedded + "'/></svg>";
    }
    EXPECT_EQ (eval ("Drawable.createFromSVG(embedded)"), "nil");
}

// Sends one GIF down the different ways an image can enter: a file, a drawable from a file,
// memory, a stream, and a panel resource. Each has to turn it down before decoding, so a new way
// of loading images belongs in this list.
TEST_F (TreskDrawingBindingsTest, AGifTheFrameworksReaderWouldRunPastIsNoImageOnAnyRoad)
{
    // Decoded, its one short block sends the reader past its buffer (the
    // sanitized build stops there).
    const auto gif = treskShortBlockGif();
    const auto file = home.getChildFile ("pictures/short.gif");
    // The pictures folder is made first, because writing a file doesn't create its parent folder.
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithData (gif.getData(), gif.getSize()));
    // Adding the resource succeeds even though the picture is unusable. It is kept as plain bytes,
    // which is why its type reads Data below, and the refusal comes when somebody asks for it as
    // an image.
    ASSERT_TRUE (panel->getResourceManager().addResource (file, "short").wasOk());
    setBlock ("gif", gif);
    ASSERT_TRUE (run ("path = '" + file.getFullPathName().toStdString() + "'"));

    // The size of 35 is checked first, so the later nil results can't come from a block that
    // arrived empty or cut short.
    expectCases ({
        { "gif:getSize()",                                                  "35" },
        { "ImageFileFormat.loadFrom(File(path)):isNull()",                  "true" },
        { "Drawable.createFromImageFile(File(path))",                       "nil" },
        { "Drawable.createFromImageData(gif:getData(), gif:getSize())",     "nil" },
        { "Drawable.createFromImageDataStream(resources:getResource('short'):createInputStream())", "nil" },
        { "resources:getResource('short'):asImage():isNull()",              "true" },
        { "resources:getResource('short'):getTypeDescription()",            "Data" },
    });

    // A stranger's panel reaches the decoder with no script: its resources.
    auto* resource = panel->getResourceManager().getResource ("short");
    // A fatal check, since the next line would otherwise go through a null pointer.
    ASSERT_NE (resource, nullptr);
    EXPECT_TRUE (resource->asImage().isNull());
}

// The counterpart of the test before: the guard against short blocks must not turn down a whole
// GIF. A check that refused GIFs altogether would pass that test and fail this one.
TEST_F (TreskDrawingBindingsTest, AWholeGifIsAnImageOnEveryRoad)
{
    // The framework's reader starts every GIF by copying two bytes from
    // before its buffer: a sanitized build must still take a whole GIF.
    const auto gif = treskRedPixelGif();
    const auto file = home.getChildFile ("pictures/red.gif");
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithData (gif.getData(), gif.getSize()));
    ASSERT_TRUE (panel->getResourceManager().addResource (file, "red").wasOk());
    setBlock ("gif", gif);
    ASSERT_TRUE (run ("path = '" + file.getFullPathName().toStdString() + "'"));

    // The image is a single opaque red pixel, so the width and height of 1 and the colour ffff0000
    // show that it was really decoded and not replaced by an empty image.
    expectCases ({
        { "ImageFileFormat.loadFrom(File(path)):getWidth()",                                   "1" },
        { "ImageFileFormat.loadFrom(File(path)):getPixelAt(0, 0):toString()",                 "ffff0000" },
        { "Drawable.createFromImageFile(File(path)) ~= nil",                                   "true" },
        { "Drawable.createFromImageData(gif:getData(), gif:getSize()) ~= nil",                 "true" },
        { "resources:getResource('red'):asImage():getHeight()",                                "1" },
    });

    auto* resource = panel->getResourceManager().getResource ("red");
    ASSERT_NE (resource, nullptr);
    // Reads the pixel without Lua, so the resource's own decoding is checked apart from the
    // bindings.
    EXPECT_EQ (resource->asImage().getPixelAt (0, 0), juce::Colour (0xffff0000));
}

// The numbers sit around the edges of the types: 2^31 is one more than the largest int, -2^31 is
// the smallest int and can't be negated, 3e38 fits a float but its double doesn't, and 1e9 fits an
// int until three of them are added. The infinities and 0/0 slip through careless range checks,
// since every ordered comparison with 0/0 is false. A call may either work or raise a message that
// contains one of the expected phrases; any other error is collected with its number.
TEST_F (TreskDrawingBindingsTest, HostileNumbersStayWithinWhatTheFrameworkTakes)
{
    // Each call runs with every hostile number for v, on a fresh state of one
    // context; what is refused raises the program's errors, nothing else
    // (the sanitized build stops at any cast or sum the framework overflows).
    ASSERT_TRUE (run (R"lua(
        hostile = { 1e30, -1e30, 0/0, 1/0, -1/0, 2^31, -2^31, 3e38, 1e9 }
        img = Image(Image.ARGB, 20, 20, true)
        g = Graphics(img)
        expected = { 'out of range', 'No matching overload', 'the image is null', 'no colours' }

        function probe (f)
            local bad = {}
            for _, v in ipairs(hostile) do
                g:resetToDefaultState()
                g:setColour(Colour(0xffff0000))
                local ok, err = pcall(f, v)
                local known = ok
                for _, e in ipairs(expected) do known = known or tostring(err):find(e, 1, true) ~= nil end
                if not known then bad[#bad + 1] = tostring(v) .. ': ' .. tostring(err) end
            end
            return table.concat(bad, '; ')
        end
    )lua"));

    // body is the inside of a Lua function whose parameter is v. The name serves only to mark the
    // failing entry in the test output.
    struct Call { const char* name; const char* body; };
    // An error ends the body for that number, so calls later in a long body run only with numbers
    // the earlier ones accepted; a call that must meet all nine needs an entry where nothing
    // before it can refuse. Some entries use fixed values: fillCheckerBoard2 asks for squares of
    // 0.000001 on a 20 by 20 area, 20000000 along each side. endLayer makes its own context and
    // raises a text that matches no expected phrase if an end without a begin gets through, so
    // probe reports it.
    const Call calls[] =
    {
        { "fillRect", "g:fillRect(v, v, v, v)" },
        { "fillRectR", "g:fillRect(Rectangle(0, 0, 5, 5):withWidth(2^30))" },
        { "fillRoundedRectangle", "g:fillRoundedRectangle(v, 0, v, 5, v)" },
        { "fillRoundedRectangleF", "g:fillRoundedRectangle(RectangleFloat(v, v, v, v), 2)" },
        { "fillEllipse", "g:fillEllipse(v, v, v, v)" },
        { "drawEllipse", "g:drawEllipse(0, 0, 10, 10, v)" },
        { "drawLine", "g:drawLine(0, 0, v, v)" },
        { "drawLine5", "g:drawLine(0, 0, v, v, v)" },
        { "drawRect", "g:drawRect(0, 0, v, v, v)" },
        { "drawRoundedRectangle", "g:drawRoundedRectangle(0, 0, v, v, v, v)" },
        { "drawVerticalLine", "g:drawVerticalLine(v, v, -v)" },
        { "drawHorizontalLine", "g:drawHorizontalLine(5, -v, v)" },
        { "drawArrow", "g:drawArrow(Line(0, 0, v, v), v, v, v)" },
        { "fillCheckerBoard", "g:fillCheckerBoard(RectangleFloat(0, 0, 20, 20), v, v, Colour(1), Colour(2))" },
        { "fillCheckerBoard2", "g:fillCheckerBoard(RectangleFloat(0, 0, 20, 20), 1e-6, 1e-6, Colour(1), Colour(2))" },
        { "drawText", "g:drawText('hello', RectangleFloat(v, v, v, v), Justification(36), true)" },
        { "drawFittedText", "g:drawFittedText('hello world', 0, 0, 20, 20, Justification(36), v, v)" },
        { "drawSingleLineText", "g:drawSingleLineText('hi', v, v, Justification(1))" },
        { "drawMultiLineText", "g:drawMultiLineText('hi there', v, v, v, Justification(1), v)" },
        { "setFont", "g:setFont(v) g:drawText('x', 0, 0, 20, 20, Justification(36), false)" },
        { "setFontF", "g:setFont(Font(v, 0)) g:drawText('x', 0, 0, 20, 20, Justification(36), false)" },
        { "fontHScale", "local f = Font(12, 0) f:setHorizontalScale(v) g:setFont(f) g:drawText('x', 0, 0, 20, 20, Justification(36), false)" },
        { "kerning", "local f = Font(12, 0) f:setExtraKerningFactor(v) g:setFont(f) g:drawText('xy', 0, 0, 20, 20, Justification(36), false)" },
        { "opacity", "g:setOpacity(v) g:fillAll()" },
        { "gradient", "local c = ColourGradient(Colour(0xffff0000), 0, 0, Colour(0xff0000ff), v, v, false) g:setGradientFill(c) g:fillRect(0, 0, 10, 10)" },
        { "gradientR", "local c = ColourGradient(Colour(0xffff0000), 0, 0, Colour(0xff0000ff), v, v, true) g:setGradientFill(c) g:fillRect(0, 0, 10, 10)" },
        { "gradientPos", "local c = ColourGradient(Colour(0xffff0000), 0, 0, Colour(0xff0000ff), 10, 10, false) c:addColour(v, Colour(1)) g:setGradientFill(c) g:fillRect(0, 0, 10, 10)" },
        { "tiled", "g:setTiledImageFill(img, v, v, v) g:fillRect(0, 0, 10, 10)" },
        { "tiledNull", "g:setTiledImageFill(Image(), 0, 0, 1) g:fillRect(0, 0, 10, 10)" },
        { "pathHuge", "local p = Path() p:startNewSubPath(0, 0) p:lineTo(v, 1) p:lineTo(1, v) p:closeSubPath() g:fillPath(p)" },
        { "pathT", "local p = Path() p:addRectangle(0, 0, 5, 5) g:fillPath(p, AffineTransform.scale(v))" },
        { "pathT2", "local p = Path() p:addRectangle(0, 0, 5, 5) g:fillPath(p, AffineTransform(v, 0, v, 0, v, v))" },
        { "stroke", "local p = Path() p:addRectangle(0, 0, 5, 5) g:strokePath(p, PathStrokeType(v), AffineTransform())" },
        { "strokeT", "local p = Path() p:addRectangle(0, 0, 5, 5) g:strokePath(p, PathStrokeType(2), AffineTransform.scale(v))" },
        { "drawImageAt", "g:drawImageAt(img, v, v, false)" },
        { "drawImage", "g:drawImage(img, 0, 0, v, v, v, v, v, v, false)" },
        { "drawImageF", "g:drawImage(img, RectangleFloat(v, v, v, v), RectanglePlacement(36), false)" },
        { "drawImageT", "g:drawImageTransformed(img, AffineTransform.scale(v), false)" },
        { "drawImageT2", "g:drawImageTransformed(img, AffineTransform.translation(v, v), false)" },
        { "drawImageWithin", "g:drawImageWithin(img, 0, 0, v, v, RectanglePlacement(36), false)" },
        { "clip", "g:saveState() g:reduceClipRegion(v, v, v, v) g:fillAll() g:restoreState()" },
        { "clipPath", "g:saveState() local p = Path() p:addEllipse(0, 0, v, v) g:reduceClipRegion(p, AffineTransform.scale(v)) g:fillAll() g:restoreState()" },
        { "clipImage", "g:saveState() g:reduceClipRegion(img, AffineTransform.scale(v)) g:fillAll() g:restoreState()" },
        { "exclude", "g:saveState() g:excludeClipRegion(Rectangle(0, 0, 5, 5)) g:fillAll() g:restoreState()" },
        { "origin", "g:saveState() g:setOrigin(v, v) g:fillRect(0, 0, 5, 5) g:setOrigin(v, v) g:fillRect(0, 0, 5, 5) g:restoreState()" },
        { "transform", "g:saveState() g:addTransform(AffineTransform.scale(v)) g:fillRect(0, 0, 5, 5) g:fillEllipse(0, 0, 5, 5) g:drawText('x', 0, 0, 5, 5, Justification(36), false) g:drawImageAt(img, 0, 0, false) g:restoreState()" },
        { "transform2", "g:saveState() g:addTransform(AffineTransform.translation(v, v)) g:fillRect(0, 0, 5, 5) g:fillEllipse(0, 0, 5, 5) g:drawText('x', 0, 0, 5, 5, Justification(36), false) g:drawImageAt(img, 0, 0, false) g:restoreState()" },
        { "layer", "g:beginTransparencyLayer(v) g:fillAll() g:endTransparencyLayer()" },
        { "endLayer", "local c = Graphics(img) if pcall(c.endTransparencyLayer, c) then error('an end with no begin passed') end "
                      "c:restoreState() c:restoreState() c:beginTransparencyLayer(v) c:fillAll() c:endTransparencyLayer()" },
        { "glyphs", "local a = GlyphArrangement() a:addFittedText(Font(12, 0), 'hello world', 0, 0, v, v, Justification(36), 3, v) a:draw(g) a:draw(g, AffineTransform.scale(v))" },
        { "glyphsJ", "local a = GlyphArrangement() a:addJustifiedText(Font(12, 0), 'hello world', v, v, v, Justification(36), v) a:draw(g)" },
        { "glyphs2", "local a = GlyphArrangement() a:addLineOfText(Font(12, 0), 'hello', v, v) a:stretchRangeOfGlyphs(0, -1, v) a:moveRangeOfGlyphs(0, -1, v, v) a:justifyGlyphs(0, 3, v, v, v, v, Justification(36)) a:draw(g) a:findGlyphIndexAt(v, v) a:createPath(Path())" },
        { "rescaled", "img:rescaled(5, 5, v)" },
        { "moveSection", "img:moveImageSection(v, v, v, v, v, v)" },
        { "pixels", "img:setPixelAt(v, v, Colour(1)) img:multiplyAlphaAt(1, 1, v) img:multiplyAllAlphas(v)" },
        { "pathOps", "local p = Path() p:addStar(Point(v, v), 5, v, v, v) p:addPieSegment(0, 0, v, v, v, v, v) p:addArc(0, 0, v, v, 0, v, true) p:addCentredArc(0, 0, v, v, v, 0, 1, true) p:addBubble(RectangleFloat(0, 0, v, v), RectangleFloat(0, 0, v, v), Point(v, v), v, v) p:createPathWithRoundedCorners(v) p:getLength(AffineTransform(), 1) p:scaleToFit(0, 0, v, v, true) p:getTransformToScaleToFit(0, 0, v, v, true, Justification(36)) p:contains(v, v, 1) p:getPointAlongPath(v, AffineTransform(), 1) g:fillPath(p)" },
        { "rectOps", "local r = RectangleFloat(v, v, v, v) r:toInt() r:transformedBy(AffineTransform.scale(v))" },
        { "drawable", "local d = Drawable.createFromSVG('<svg width=\"10\" height=\"10\"><rect width=\"5\" height=\"5\"/></svg>') d:drawWithin(g, RectangleFloat(v, v, v, v), RectanglePlacement(36), v) d:draw(g, v, AffineTransform.scale(v)) d:drawAt(g, v, v, 1) d:setTransformToFit(RectangleFloat(v, v, v, v), RectanglePlacement(36)) d:setOriginWithOriginalSize(Point(v, v))" },
        { "svgNumbers", "local d = Drawable.createFromSVG('<svg width=\"' .. tostring(v) .. '\" height=\"10\"><rect width=\"' .. tostring(v) .. '\" height=\"5\" rx=\"' .. tostring(v) .. '\"/></svg>') if d then d:drawWithin(g, RectangleFloat(0, 0, 10, 10), RectanglePlacement(36), 1) end" },
        { "composite", "local d = DrawableComposite() d:setBoundingBox(RectangleFloat(v, v, v, v)) d:setContentArea(RectangleFloat(v, v, v, v)) d:resetBoundingBoxToContentArea() d:draw(g, 1, AffineTransform())" },
        { "attr", "local a = AttributedString('hello') a:setLineSpacing(v) a:setFont(Font(v, 0))" },
        { "colourops", "Colour.fromHSV(v, v, v, v) Colour(1):withHue(v):withSaturation(v):withBrightness(v):withRotatedHue(v):withMultipliedSaturation(v):withMultipliedBrightness(v):brighter(v):darker(v):withAlpha(v):withMultipliedAlpha(v):interpolatedWith(Colour(2), v) Colour.greyLevel(v) Colour.fromFloatRGBA(v, v, v, v)" },
        { "fontops", "local f = Font(v, 0) f:getStringWidth('hello') f:getStringWidthFloat('abc') f:withHeight(v) f:withPointHeight(v) f:setHeightWithoutChangingWidth(v) f:getAscent() f:getHeightInPoints() f:setSizeAndStyle(v, 0, v, v) f:getStringWidth('x')" },
        { "typeface", "local t = Font(12, 0):getTypeface() t:getStringWidth('abc') t:applyVerticalHintingTransform(v, Path()) local p = Path() t:getOutlineForGlyph(2^31 - 1, p) t:getOutlineForGlyph(-5, p)" },
        { "relative", "RelativeCoordinate(v):resolve(nil) RelativePoint(v, v):resolve(nil) local r = RelativeParallelogram(RectangleFloat(v, v, v, v)) r:getBounds(nil) r:resetToPerpendicular(nil) local p = Path() r:getPath(p, nil) RelativeParallelogram.getInternalCoordForPoint({ Point(v, 0), Point(0, v), Point(v, v) }, Point(v, v))" },
        { "lineops", "local l = Line(v, v, -v, v) l:getLength() l:getAngle() l:getPointAlongLine(v, v) l:findNearestPointTo(Point(v, v)) l:withShortenedStart(v) l:isPointAbove(Point(v, v))" },
        { "transformOps", "local t = AffineTransform(v, v, v, v, v, v) t:inverted() t:getScaleFactor() t:rotated(v, v, v) AffineTransform.fromTargetPoints(v, v, v, v, v, v) AffineTransform.verticalFlip(v)" },
    };

    // probe gives an empty string when every number was either accepted or refused in an expected
    // way. Otherwise it lists number and message for each surprise, so the failed comparison shows
    // at once which value caused it. A body that doesn't compile gives an error text and fails as
    // well.
    for (auto& c : calls)
        EXPECT_EQ (eval (std::string ("probe(function (v) ") + c.body + " end)"), "") << c.name;
}
