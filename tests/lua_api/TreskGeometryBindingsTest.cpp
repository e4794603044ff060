// The framework's geometry, colour, font, path and transform classes in real
// Lua on a panel: constants, constructors, what their members give, and the
// calls that end in the binding layer's errors or in the program's own.

#include "TreskScriptBindingsFixture.h"

#include "BuiltInResources.h"
#include "lua_api/LMemoryBlock.h"
#include "panel/TreskPanel.h"

namespace
{
    // Every expression in these tests runs in a Lua state that the base fixture sets up, with one
    // extra global, s, defined before each test. A case pairs a Lua expression with the text it
    // must give. Error rows differ in how much of the message they quote: some include the class
    // and method prefix, others only the reason, and a few just "error: " where only the failure
    // matters.
    class TreskGeometryBindingsTest : public TreskScriptBindingsTest
    {
    protected:
        // The helper is a Lua global so that every later expression can call it. The framework's
        // toString gives a string object, not a Lua string, so tostring is applied on top to get
        // plain text. A failed ASSERT here keeps the test body from running, so no case is judged
        // without s.
        void SetUp() override
        {
            // This goes first because run needs the Lua state that the base class prepares.
            TreskScriptBindingsTest::SetUp();
            // s(x) is the text of a rectangle, point or line of either kind.
            ASSERT_TRUE (run ("function s (x) return tostring(x:toString()) end"));
        }
    };
}

// Converting to integers takes the smallest enclosing rectangle: 0.5 to 1.5 becomes 0 to 2, hence
// a width of 2, not 1. Conversions clamp while integer arithmetic wraps, and the rows keep the two
// apart. An x of -1e30 clamps to the lowest int, but 2147483647 + 1 wraps to -2147483648. In
// reduced(-2147483648) the width is 10 + 2^32, which wraps back to 10, and leftTopRightBottom gets
// 2^32 - 1, which reads as -1. A NaN edge becomes 0, and so does the width that depends on it.
TEST_F (TreskGeometryBindingsTest, RectanglesPointsAndLines)
{
    // The -2147483648 by -1 ratio is 2147483648, which only a 64-bit division can hold; cut to 32
    // bits it turns negative again. removeFromTop returns the strip it cuts off, while the
    // removeFromRight row looks at what is left in the receiver, 70 of 100. Members with output
    // arguments write into the script's own object: getDistanceFromPoint returns 5 and sets p to
    // the nearest point, 5, 0. Angle 0 on a circumference points up and y grows downwards, so
    // radius 1 around 3, 4 gives 3, 3. LRectangle and LFont exist as classes but can't be
    // constructed.
    expectCases ({
        { "s(RectangleFloat(0.5, 0.5, 1, 1):toInt())",                "0 0 2 2" },
        { "s(RectangleFloat(1, 2, 3, 4):toInt())",                    "1 2 3 4" },
        { "class_info(RectangleFloat(1, 2, 3, 4):toInt()).name",      "Rectangle" },
        { "s(RectangleFloat(-1e30, 0, 3e38, 1):toInt())",             "-2147483648 0 2147483647 1" },
        { "s(RectangleFloat(0/0, 0, 1, 1):toInt())",                  "0 0 0 1" },

        // The integer quotient in 64 bits, cut to 32; 0 for a divisor of 0.
        { "Rectangle(0, 0, 10, 4):getAspectRatio(true)",              "2" },
        { "Rectangle(0, 0, 10, 4):getAspectRatio(false)",             "0" },
        { "Rectangle(0, 0, 10, 0):getAspectRatio(true)",              "0" },
        { "Rectangle(0, 0, 0, 10):getAspectRatio(false)",             "0" },
        { "Rectangle(0, 0, -2147483648, -1):getAspectRatio(true)",    "-2147483648" },
        { "RectangleFloat(0, 0, 10, 4):getAspectRatio(true)",         "2.5" },
        { "Rectangle(0, 0, 10, 4):getAspectRatio()",                  "error: No matching overload" },

        // Sums that would overflow wrap around as the script rectangle's do.
        { "Rectangle(2147483647, 0, 1, 1):getRight()",                "-2147483648" },
        { "s(Rectangle(0, 0, 10, 10):reduced(-2147483648))",          "-2147483648 -2147483648 10 10" },
        { "s(Rectangle.leftTopRightBottom(-2147483648, 0, 2147483647, 5))", "-2147483648 0 -1 5" },
        { "s(Rectangle.fromString('-2147483648 99999999999 3 4'))",   "-2147483648 2147483647 3 4" },
        { "s(RectangleFloat.fromString('1e300 2 3 4'))",              "3.40282e+38 2 3 4" },
        { "s(Rectangle(0, 0, 100, 100):removeFromTop(30))",           "0 0 100 30" },
        { "(function () local r = Rectangle(0, 0, 100, 100) r:removeFromRight(30) return s(r) end)()", "0 0 70 100" },
        { "s(Rectangle(10, 20, 30, 40):transformedBy(AffineTransform.scale(2)))", "20 40 60 80" },
        { "s(Rectangle(0, 0, 1, 1):transformedBy(AffineTransform.scale(1e30)))", "0 0 2147483647 2147483647" },

        // Integer points have no script class.
        { "Rectangle():getCentre()",                                  "error: Trying to use unregistered class" },
        { "Rectangle(1, 2, 3, 4):getTopRight()",                      "error: Trying to use unregistered class" },
        { "Rectangle():contains(Point(1, 2))",                        "error: No matching overload" },
        { "class_info(RectangleFloat():getCentre()).name",            "Point" },
        { "s(RectangleFloat(0, 0, 10, 4):getCentre())",               "5, 2" },

        // In-out references of numbers never match.
        { "Rectangle.intersectRectangles(0, 0, 1, 1, 0, 0, 2, 2)",    "error: No matching overload" },
        { "RectangleFloat.intersectRectangles(0, 0, 1, 1, 0, 0, 2, 2)", "error: No matching overload" },
        { "RectanglePlacement(36):applyTo(0, 0, 1, 1, 0, 0, 2, 2)",   "error: No matching overload" },

        // One Point is one point: a larger count would read past it.
        { "RectangleFloat.findAreaContainingPoints(nil, 3)",          "error: count out of range (3)" },
        { "RectangleFloat.findAreaContainingPoints(Point(1, 2), 2)",  "error: count out of range (2)" },
        { "s(RectangleFloat.findAreaContainingPoints(Point(1, 2), 1))", "1 2 0 0" },
        { "s(RectangleFloat.findAreaContainingPoints(nil, 0))",       "0 0 0 0" },
        { "Rectangle.findAreaContainingPoints(nil, 1)",               "error: count out of range (1)" },

        { "RectanglePlacement.doNotResize",                           "768" },
        { "RectanglePlacement.centred",                               "36" },
        { "RectanglePlacement(RectanglePlacement.xLeft):testFlags(1)", "true" },
        { "LRectangle()",                                             "error: " },
        { "LFont()",                                                  "error: " },
        { "type(LRectangle) .. type(LFont)",                          "userdatauserdata" },

        { "(function () local p = Point() local d = Line(0, 0, 10, 0):getDistanceFromPoint(Point(5, 5), p) "
          "return d .. ' ' .. s(p) end)()",                           "5 5, 0" },
        { "s(Line(0, 0, 10, 0):getIntersection(Line(5, -5, 5, 5)))",  "5, 0" },
        { "s(Line(0, 0, 10, 0):getPointAlongLine(2, 3))",             "2, 3" },
        { "(function () local p = Point(1, 2) p.x = 7 return p:getX() + p.y end)()", "9" },
        { "s(Point(3, 4):getPointOnCircumference(1, 1, 0))",          "3, 3" },
    });
}

// The constants and the Attribute class are reached through AttributedString; a bare Attribute is
// nil in the global table. Valid attribute indices run from 0 to getNumAttributes() - 1, so an
// empty string refuses index 0 and a string with one colour refuses index 1.
TEST_F (TreskGeometryBindingsTest, AttributedStrings)
{
    // Appending a string to itself must read the source as it was before the call. Two appends
    // take 'ab' to 'abab' and then to eight characters, and because the colour is the same
    // throughout, the neighbouring ranges join into one attribute of length 8. A range from -5 to
    // 1e9 on 'abc' is cut to 0 to 3, which gives the length 3.
    expectCases ({
        { "AttributedString.none",                                    "0" },
        { "AttributedString.natural",                                 "0" },
        { "AttributedString.byChar + AttributedString.rightToLeft",   "4" },
        { "tostring(Attribute)",                                      "nil" },
        { "type(AttributedString.Attribute)",                         "userdata" },
        { "AttributedString():getAttribute(0)",                       "error: AttributedString:getAttribute: index out of range (0)" },
        { "(function () local a = AttributedString('abc') a:setColour(Colour(0xff00ff00)) "
          "return a:getNumAttributes() .. ' ' .. a:getAttribute(0).colour:toString() end)()", "1 ff00ff00" },
        { "(function () local a = AttributedString('abc') a:setColour(Colour(0xff00ff00)) return a:getAttribute(1) end)()",
          "error: index out of range (1)" },
        { "(function () local a = AttributedString('ab') a:setColour(Colour(1)) a:append(a) a:append(a) "
          "return a:getText() .. a:getAttribute(0).range:getLength() end)()", "abababab8" },
        // Ranges far past the text stay inside it.
        { "(function () local a = AttributedString('abc') a:setColour(Range(-5, 1e9), Colour(1)) "
          "return a:getAttribute(0).range:getLength() end)()",        "3" },
    });
}

// Colour text is hexadecimal ARGB without leading zeros, so a colour of 0 prints as "0" and not as
// eight digits. That text must survive the trip through fromString, since the property colours at
// the end of this test are stored in the same form.
TEST_F (TreskGeometryBindingsTest, ColoursJustificationAndPropertyColours)
{
    // The first row joins three numbers: blue 255, alpha 255 and red 0 read as 2552550. Alpha 0.5
    // is 127.5 of 255 and rounds to 128. The NaN and infinite hues are checked through alpha
    // alone, which has to come out unharmed whatever the hue turns into. Justification flags
    // combine by bits: 33 is 1 for the horizontal part plus 32 for the vertical part, and each
    // getter masks out the other.
    expectCases ({
        { "Colour(0xff0000ff):getBlue() .. Colour(0xff0000ff):getAlpha() .. Colour(0xff0000ff):getRed()", "2552550" },
        { "Colour(0xff0000ff):toString()",                            "ff0000ff" },
        { "Colour.fromString(Colour(0xff0000ff):toString()):getARGB() == 0xff0000ff", "true" },
        { "Colour(0):toString()",                                     "0" },
        { "Colour(0xff000000):brighter(0.5):getRed() > 0",            "true" },
        { "Colour(0xff000000):brighter()",                            "error: No matching overload" },
        { "Colour(0xff000000):withAlpha()",                           "error: No matching overload" },
        { "Colour(0xff000000):withAlpha(0.5):getAlpha()",             "128" },
        { "Colour(300, 0, 0, 255)",                                   "error: out of range (300)" },
        { "Colour.fromHSV(0/0, 1, 1, 1):getAlpha()",                  "255" },
        { "Colour(0xff102030):withRotatedHue(1/0):getAlpha()",        "255" },

        { "Justification.centred .. ' ' .. Justification.bottomRight", "36 18" },
        { "Justification(33):getOnlyHorizontalFlags()",               "1" },
        { "Justification(33):getOnlyVerticalFlags()",                 "32" },
        { "Justification(Justification.centredLeft):testFlags(Justification.left)", "true" },
    });

    // setPropertyColour stores text in the panel's property, not a colour object. Both values are
    // read back on the C++ side to show that the script call reached the panel itself.
    ASSERT_TRUE (run ("panel:setPropertyColour('c', Colour(0xffff0000)) panel:setPropertyColour('d', Colour(0))"));
    EXPECT_EQ (panel->getProperty ("c").toString(), "ffff0000");
    // Zero is a real value here: it is stored as "0" and doesn't clear the property.
    EXPECT_EQ (panel->getProperty ("d").toString(), "0");
}

// A typeface reaches scripts in two forms. Font's getTypeface gives the class Typeface, while
// createSystemTypefaceFor gives a TypefacePtr handle, which the Font constructor accepts. Changing
// either return type would break the scripts that pass one on to the other's methods.
TEST_F (TreskGeometryBindingsTest, FontsAndTypefaces)
{
    // Style flags add up as bits, so 4, 2, 1 and 0 print as "4210". Font data that can't be used
    // gives nil and no error. The text 'no font here' is exactly 12 bytes, so its row fails on the
    // content, whereas asking for 5 bytes of a 4-byte block fails on the length. A cache size of
    // 2^31 - 1 fits an int and is still refused, so the upper limit lies below the type's own.
    expectCases ({
        { "Font.underlined .. Font.italic .. Font.bold .. Font.plain", "4210" },
        { "Font(12, Font.underlined):isUnderlined()",                 "true" },
        { "Font(12, Font.underlined):isBold()",                       "false" },
        { "Font(12, Font.underlined):getStyleFlags()",                "4" },
        { "Font(12, Font.bold):boldened():isBold()",                  "true" },
        { "Font(nil)",                                                "error: No matching overload" },
        { "Font()",                                                   "error: No matching overload" },
        { "Font.fromString('Sans; 1e300 Bold'):getHeight() > 0",      "true" },
        { "Font(12, 0):getGlyphPositions('ab', {}, {})",              "error: No matching overload" },
        { "Typeface.setTypefaceCacheSize(0)",                         "error: Typeface:setTypefaceCacheSize: number of fonts out of range (0)" },
        { "Typeface.setTypefaceCacheSize(2^31 - 1)",                  "error: number of fonts out of range" },
        { "Font(12, 0):getTypeface():getEdgeTableForGlyph(1, AffineTransform(), 12)", "error: Trying to use unregistered class" },
        { "class_info(Font(12, 0):getTypeface()).name",               "Typeface" },
        { "class_info(Typeface.createSystemTypefaceFor(Font(12, 0))).name", "TypefacePtr" },
        { "Typeface.createSystemTypefaceFor(MemoryBlock.fromLuaString('no font here'):getData(), 12)", "nil" },
        { "Typeface.createSystemTypefaceFor(nil, 0)",                 "nil" },
        { "Typeface.createSystemTypefaceFor(MemoryBlock(4):getData(), 5)", "nil" },
        { "(function () local p = Path() return tostring(Font(20, 0):getTypeface():getOutlineForGlyph(36, p)) end)()", "true" },
    });

    // A handle of the built-in DejaVu face.
    int size = 0;
    // The call returns the bytes and writes their count to size. The face inside reports its name
    // as DejaVu Sans, whatever the resource is called, and the rows below depend on that.
    const auto* bytes = BuiltInResources::getNamedResource ("FONT_Electronic_Highway_Sign_ttf", size);
    // Stops the test here, because the block below copies from this pointer.
    ASSERT_NE (bytes, nullptr);
    {
        // The Lua state is touched directly here, not through run, so the test takes the lock
        // itself. The braces release it before the next cases run.
        const TreskScriptLock::ScopedLockType sl (lua->getLock());
        // juce::MemoryBlock copies the bytes, so the global owns its data and scripts can pass
        // getData and getSize as a matching pair.
        luabind::globals (lua->getLuaState())["dejavu"] = LMemoryBlock (juce::MemoryBlock (bytes, (size_t) size));
    }

    // The exact size loads and one byte more gives nil, so the length is checked against the block
    // before any byte is read. In the last row the Font is a temporary that nothing refers to
    // after the call. The first collection runs its finaliser and the second frees its memory, so
    // getName works only if the typeface is kept alive by the script's own reference.
    expectCases ({
        { "Font(Typeface.createSystemTypefaceFor(dejavu:getData(), dejavu:getSize())):getTypefaceName()", "DejaVu Sans" },
        { "Typeface.createSystemTypefaceFor(dejavu:getData(), dejavu:getSize() + 1)", "nil" },
        // A typeface lives as long as a script holds it, after its font is gone.
        { "(function () local t = Font(Typeface.createSystemTypefaceFor(dejavu:getData(), dejavu:getSize())):getTypeface() "
          "collectgarbage() collectgarbage() return t:getName() end)()", "DejaVu Sans" },
    });
}

// With dashes {4, 2} along the line from 0 to 100, the stroke covers 0 to 4 and skips 4 to 6, so x
// = 2 is inside and x = 5 is not. Dash lengths are checked before the destination is written. The
// rows are therefore order-dependent: bad tables are sent to the global d, and later rows look at
// whether it is still empty. A number in place of the table counts as a table without entries.
TEST_F (TreskGeometryBindingsTest, PathsStrokesAndTransforms)
{
    // These are globals because they must last across cases. Rows that are meant to fill a path
    // declare a local d, which hides the global one; writing to the global would break the isEmpty
    // rows.
    ASSERT_TRUE (run ("source = Path() source:startNewSubPath(0, 0) source:lineTo(100, 0) d = Path()"));

    // getNearestPoint returns the distance along the path, 30, and not the 10 between point and
    // path; the nearest point goes into n. Rotating 2, 0 by half a turn around 1, 0 lands on the
    // origin, within float error. Forty self-appends would multiply the path by 2^40, so the size
    // check has to stop the loop early. getBoundingBox takes three corners and works out the
    // fourth, while resolveFourCorners needs a table of four points and writes into them: the last
    // is 1 + 3, 2 + 4. A wrong element type is reported with the count too.
    expectCases ({
        { "PathStrokeType.mitered .. PathStrokeType.curved .. PathStrokeType.beveled", "012" },
        { "PathStrokeType.butt .. PathStrokeType.square .. PathStrokeType.rounded",    "012" },
        { "(function () local t = PathStrokeType(2, PathStrokeType.curved, PathStrokeType.rounded) "
          "return t:getJointStyle() .. ' ' .. t:getEndStyle() end)()", "1 2" },

        // The dashes come from a Lua table; nothing is written for a bad one.
        { "(function () local d = Path() PathStrokeType(2):createDashedStroke(d, source, {4, 2}, AffineTransform(), 1) "
          "return d:isEmpty() end)()",                                "false" },
        { "(function () local d = Path() PathStrokeType(2):createDashedStroke(d, source, {4, 2}, AffineTransform(), 1) "
          "return tostring(d:contains(2, 0, 0)) .. tostring(d:contains(5, 0, 0)) end)()", "truefalse" },
        { "PathStrokeType(2):createDashedStroke(d, source, {'a'}, AffineTransform(), 1)", "error: unable to make cast" },
        { "d:isEmpty()",                                              "true" },
        { "PathStrokeType(2):createDashedStroke(d, source, {}, AffineTransform(), 1)",
          "error: PathStrokeType:createDashedStroke: no dash lengths" },
        { "PathStrokeType(2):createDashedStroke(d, source, {0, -1}, AffineTransform(), 1)",
          "error: PathStrokeType:createDashedStroke: dash length out of range (0)" },
        { "PathStrokeType(2):createDashedStroke(d, source, {4, 0/0}, AffineTransform(), 1)", "error: dash length out of range (nan)" },
        { "PathStrokeType(2):createDashedStroke(d, source, {1e-30}, AffineTransform(), 1)", "error: dash length out of range" },
        { "PathStrokeType(2):createDashedStroke(d, source, 5, AffineTransform(), 1)", "error: no dash lengths" },
        { "d:isEmpty()",                                              "true" },

        { "(function () local p = Path() p:addPath(source) p:addPath(source, AffineTransform.translation(5, 0)) "
          "return s(p:getBounds()) end)()",                           "0 0 105 0" },
        { "Path():addPath(1, 2, 3, 4, 5, 6, 7, 8)",                   "error: No matching overload" },
        { "(function () local p = Path() p:addQuadrilateral(0, 0, 1, 0, 1, 1, 0, 1) return s(p:getBounds()) end)()", "0 0 1 1" },
        { "(function () local p = Path() p:addRoundedRectangle(0, 0, 10, 10, 2, 2, true, false, true, false) return s(p:getBounds()) end)()",
          "0 0 10 10" },

        { "AffineTransform():scaled(2)",                              "error: No matching overload" },
        { "AffineTransform():scaled(2, 3):getScaleFactor() > 2",      "true" },
        { "(function () local p = Point(1, 0):transformedBy(AffineTransform.rotation(math.pi / 2)) "
          "return math.abs(p.x) < 1e-6 and p.y == 1 end)()",          "true" },
        { "(function () local p = Point(2, 0):transformedBy(AffineTransform.rotation(math.pi, 1, 0)) "
          "return math.abs(p.x) < 1e-6 and math.abs(p.y) < 1e-6 end)()", "true" },
        { "AffineTransform.translation(5, 0):isOnlyTranslation()",    "true" },

        { "(function () local n = Point() local d = source:getNearestPoint(Point(30, 10), n, AffineTransform(), 1) "
          "return d .. ' ' .. s(n) end)()",                           "30 30, 0" },

        // Sizes past the byte limit make nothing.
        { "Path():addPolygon(Point(0, 0), 2000000000, 1, 0)",         "error: Path:addPolygon: number of sides out of range (2000000000)" },
        { "Path():addStar(Point(0, 0), 2000000000, 1, 2, 0)",         "error: Path:addStar: number of points out of range" },
        { "(function () local p = Path() p:addPolygon(Point(0, 0), 6, 1, 0) return p:isEmpty() end)()", "false" },
        // Appended to itself, a path doubles; past the byte limit it is refused.
        { "(function () local p = Path() p:addRectangle(0, 0, 1, 1) p:addPath(p, AffineTransform.translation(1, 0)) "
          "p:addPath(p) return s(p:getBounds()) end)()",              "0 0 2 1" },
        { "(function () local p = Path() p:addRectangle(0, 0, 1, 1) for i = 1, 40 do p:addPath(p) end end)()",
          "error: Path:addPath: size out of range" },
        { "Path():loadPathFromData(MemoryBlock(4):getData(), 5)",     "error: Path:loadPathFromData: size out of range (5)" },
        { "Path():loadPathFromData(nil, 1)",                          "error: size out of range (1)" },
        { "Path():writePathToStream(nil)",                            "error: No matching overload" },

        // Relative geometry: nil is the framework's default scope.
        { "RelativeCoordinate(5):resolve(nil)",                       "5" },
        { "RelativeCoordinate(5):toString()",                         "5" },
        { "RelativeCoordinate('3 + 4'):resolve(nil)",                 "7" },
        { "RelativeCoordinate('other.right + 1'):isDynamic()",        "true" },
        { "RelativeCoordinate(string.rep('(', 300) .. '1' .. string.rep(')', 300))", "error: expression refused" },
        { "RelativeCoordinate(5):getExpression()",                    "error: Trying to use unregistered class" },
        { "class_info(RelativeCoordinate(5)).name",                   "RelativeCoordinate" },
        { "s(RelativePoint('1, 2'):resolve(nil))",                    "1, 2" },
        { "s(RelativeParallelogram.getBoundingBox({ Point(0, 0), Point(10, 0), Point(0, 5) }))", "0 0 10 5" },
        { "RelativeParallelogram.getBoundingBox({ Point(0, 0) })",    "error: RelativeParallelogram:getBoundingBox: corners out of range (1)" },
        { "RelativeParallelogram.getBoundingBox(Point(0, 0))",        "error: corners out of range (0)" },
        { "RelativeParallelogram.getBoundingBox({ Point(0, 0), 1, Point(0, 5) })", "error: corners out of range (3)" },
        { "(function () local c = { Point(), Point(), Point(), Point() } "
          "RelativeParallelogram(RectangleFloat(1, 2, 3, 4)):resolveFourCorners(c, nil) return s(c[4]) end)()", "4, 6" },
        { "RelativeParallelogram(RectangleFloat(1, 2, 3, 4)):resolveFourCorners({ Point(), Point(), Point() }, nil)",
          "error: corners out of range (3)" },
    });
}
