// The script rectangle in real Lua on a loaded panel, handed to scripts from
// C++ as widgets hand theirs. The sanitized build shows that no operation
// overflows.

#include "../lua_api/TreskScriptBindingsFixture.h"

#include "lua/TreskLuaRectangle.h"

#include <climits>

namespace
{
    // Evaluates tables of Lua expressions on a live script engine and compares the text that comes
    // back with the expected text. The fixture puts a maker function, R, among the engine's
    // globals, so an expression can build a rectangle from four ints; push stores a ready one
    // under a global name. Both tests must first run the script that defines s, because the table
    // entries call it. The first table covers ordinary geometry and the second the limits of int;
    // after each table come calls that have to end in an error.
    struct RectangleCase { const char* expression; const char* result; };

    // Matches only a part, so a check on an error does not depend on the rest of its message.
    bool hasText (const std::string& text, const char* part) { return text.find (part) != std::string::npos; }

    /** What a widget would hand a script: a rectangle by value. */
    TreskLuaRectangle handedOut (int x, int y, int width, int height) { return { x, y, width, height }; }

    class TreskLuaRectangleTest : public TreskScriptBindingsTest
    {
    protected:
        void SetUp() override
        {
            // The base goes first, as the lines below already use its engine.
            TreskScriptBindingsTest::SetUp();

            // Held to the end of SetUp, because the raw Lua state may only be touched under the
            // script lock.
            const TreskScriptLock::ScopedLockType sl (lua->getLock());
            // A module without a name registers into the globals, so scripts call plain R. The
            // result comes back by value, so each call gives the script a rectangle of its own and
            // changing one leaves the others alone.
            luabind::module (lua->getLuaState()) [ luabind::def ("R", &handedOut) ];
        }

        // Sets a global that later expressions read by name; a second push under the same name
        // replaces the first.
        void push (const char* name, const TreskLuaRectangle& rectangle)
        {
            const TreskScriptLock::ScopedLockType sl (lua->getLock());
            // Lua gets its own copy here. The caller may pass a temporary, which is gone once the
            // statement ends.
            luabind::globals (lua->getLuaState())[name] = rectangle;
        }
    };
}

// All cases share the global r, so an entry that changes a rectangle does so on a local c inside a
// function called on the spot. Changing r itself would spoil the entries after it.
TEST_F (TreskLuaRectangleTest, GeometryOfTheFrameworkRectangle)
{
    // s(r) runs a change on a copy and gives the copy's values.
    ASSERT_TRUE (run ("function s (r) return r:toString() + '' end"));
    // Right edge 10 + 30 = 40, bottom 20 + 40 = 60, centre 25 and 40. The aspect ratio is an
    // integer division, 30 / 40 = 0.
    push ("r", TreskLuaRectangle (10, 20, 30, 40));

    // Right and bottom edges lie outside: 39, 59 is contained and 40, 60 is not. Sizes stop at
    // zero when changed: expand(5, -30) gives x 10 - 5 = 5, width 30 + 10 = 40, y 20 + 30 = 50,
    // and height 40 - 60 = -20 becomes 0. R itself keeps a negative width, as the ratio of -2
    // shows. A reduce succeeds only if what is left is one rectangle: cutting off the top 4 rows
    // of 10 leaves y 4 and height 6, while a hole in the middle changes nothing.
    const RectangleCase cases[] =
    {
        { "r:getX() .. r:getY() .. r:getWidth() .. r:getHeight()", "10203040" },
        { "r:getRight()",                               "40" },
        { "r:getBottom()",                              "60" },
        { "r:getCentreX()",                             "25" },
        { "r:getCentreY()",                             "40" },
        { "r:getAspectRatio()",                         "0" },
        { "R(0, 0, 90, 40):getAspectRatio()",           "2" },
        { "R(0, 0, -90, 40):getAspectRatio()",          "-2" },
        { "s(r)",                                       "10 20 30 40" },
        { "class_info(r:toString()).name",              "String" },

        { "(function () local c = R(10, 20, 30, 40) c:setBounds(1, 2, 3, 4) return s(c) end)()", "1 2 3 4" },
        { "(function () local c = R(10, 20, 30, 40) c:setPosition(7, 8) c:setSize(5, 6) return s(c) end)()", "7 8 5 6" },
        { "(function () local c = R(10, 20, 30, 40) c:setX(1) c:setY(2) c:setWidth(3) c:setHeight(4) return s(c) end)()", "1 2 3 4" },
        { "s(r:withPosition(1, 2))",                    "1 2 30 40" },
        { "s(r:withX(1)) .. ',' .. s(r:withY(2))",      "1 20 30 40,10 2 30 40" },
        { "s(r:withWidth(-5)) .. ',' .. s(r:withHeight(7))", "10 20 0 40,10 20 30 7" },
        { "s(r:withRight(5))",                          "5 20 0 40" },
        { "s(r:withRight(25))",                         "10 20 15 40" },
        { "s(r:withLeft(50))",                          "50 20 0 40" },
        { "s(r:withLeft(0))",                           "0 20 40 40" },
        { "s(r:withTop(0)) .. ',' .. s(r:withBottom(5))", "10 0 30 60,10 5 30 0" },
        { "(function () local c = R(10, 20, 30, 40) c:setLeft(20) c:setTop(30) return s(c) end)()", "20 30 20 30" },
        { "(function () local c = R(10, 20, 30, 40) c:setRight(5) c:setBottom(100) return s(c) end)()", "5 20 0 80" },
        { "(function () local c = R(10, 20, 30, 40) c:translate(-10, 5) return s(c) end)()", "0 25 30 40" },
        { "s(r:translated(1, 1)) .. ',' .. s(r)",       "11 21 30 40,10 20 30 40" },
        { "(function () local c = R(10, 20, 30, 40) c:expand(5, -30) return s(c) end)()", "5 50 40 0" },
        { "(function () local c = R(10, 20, 30, 40) c:reduce(20, 20) return s(c) end)()", "30 40 0 0" },
        { "(function () local c = R(10, 20, 30, 40) c:reduce(5, 5) return s(c) end)()", "15 25 20 30" },

        { "r:contains(40, 60)",                         "false" },
        { "r:contains(39, 59)",                         "true" },
        { "r:contains(10, 20)",                         "true" },
        { "r:contains(9, 20)",                          "false" },
        { "r:contains(R(15, 25, 5, 5))",                "true" },
        { "r:contains(R(10, 20, 30, 40))",              "true" },
        { "r:contains(R(15, 25, 30, 5))",               "false" },

        // Two rectangles that share an edge.
        { "R(0, 0, 10, 10):intersects(R(0, 10, 10, 10))",       "false" },
        { "R(0, 0, 10, 10):intersects(R(5, 5, 10, 10))",        "true" },
        { "R(0, 0, 10, 10):intersects(R(5, 5, 0, 10))",         "false" },
        { "s(R(0, 0, 10, 10):getIntersection(R(0, 10, 10, 10)))", "0 10 10 0" },
        { "s(R(0, 0, 10, 10):getIntersection(R(5, 5, 10, 10)))",  "5 5 5 5" },
        { "s(R(0, 0, 10, 10):getIntersection(R(20, 0, 10, 10)))", "0 0 0 0" },
        { "(function () local c = R(0, 0, 10, 10) return tostring(c:enlargeIfAdjacent(R(0, 10, 10, 10))) .. ' ' .. s(c) end)()",
          "true 0 0 10 20" },
        { "(function () local c = R(0, 0, 10, 10) return tostring(c:enlargeIfAdjacent(R(10, 0, 5, 10))) .. ' ' .. s(c) end)()",
          "true 0 0 15 10" },
        { "(function () local c = R(0, 0, 10, 10) return tostring(c:enlargeIfAdjacent(R(0, 11, 10, 10))) .. ' ' .. s(c) end)()",
          "false 0 0 10 10" },
        { "s(r:getUnion(R(100, 100, 0, 5)))",           "10 20 30 40" },
        { "s(R(1, 1, 0, 0):getUnion(r))",               "10 20 30 40" },
        { "s(r:getUnion(R(0, 0, 5, 5)))",               "0 0 40 60" },

        { "(function () local c = R(0, 0, 10, 10) return tostring(c:reduceIfPartlyContainedIn(R(0, 0, 20, 4))) .. ' ' .. s(c) end)()",
          "true 0 4 10 6" },
        { "(function () local c = R(0, 0, 10, 10) return tostring(c:reduceIfPartlyContainedIn(R(6, -5, 20, 20))) .. ' ' .. s(c) end)()",
          "true 0 0 6 10" },
        { "(function () local c = R(0, 0, 10, 10) return tostring(c:reduceIfPartlyContainedIn(R(2, 2, 4, 4))) .. ' ' .. s(c) end)()",
          "false 0 0 10 10" },

        { "class_info(r:withX(0)).name",                "TreskLuaRectangle" },
        { "class_info(r:getIntersection(r)).name",      "TreskLuaRectangle" },
    };

    // EXPECT rather than ASSERT, so one wrong entry does not hide the rest; the expression is
    // printed because all failures share this line.
    for (auto& c : cases)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;

    // The class name cannot be called as a constructor, which is why the fixture needs R.
    EXPECT_TRUE (hasText (eval ("TreskLuaRectangle()"), "error")) << "scripts get rectangles, they make none";
    // contains takes two numbers or a rectangle, and two letters fit neither form.
    EXPECT_TRUE (hasText (eval ("r:contains('a', 'b')"), "No matching overload"));
}

// Results are expected modulo 2^32, as in two's complement: one past 2147483647 is -2147483648.
// Plain signed arithmetic in C++ leaves such an overflow undefined.
TEST_F (TreskLuaRectangleTest, ValuesAtTheEdgesOfTheIntRangeWrapAround)
{
    // s is defined again so that this test also passes when run alone.
    ASSERT_TRUE (run ("function s (r) return r:toString() + '' end "
                      "MIN, MAX = -2147483648, 2147483647"));

    // Edges wrap before they are compared. R(MAX, 0, 1, 1) has its right edge at MIN, so it does
    // not even contain its own corner; R(MIN, MIN, MAX, MAX) ends at -1, so -2 is inside and -1 is
    // not. A wrapped size is still cut at zero: withRight(MAX) from x MIN gives MAX - MIN = -1,
    // hence width 0. Two divisions need care: by height 0, expected as 0, and MIN / -1, whose true
    // result does not fit an int and is expected as MIN.
    const RectangleCase cases[] =
    {
        { "R(0, 0, 10, 0):getAspectRatio()",            "0" },
        { "R(0, 0, MIN, -1):getAspectRatio()",          "-2147483648" },
        { "R(0, 0, MIN, 1):getAspectRatio()",           "-2147483648" },
        { "R(MAX, 0, 1, 1):getRight()",                 "-2147483648" },
        { "R(0, MIN, 1, -1):getBottom()",               "2147483647" },
        { "R(MAX, MAX, MAX, MAX):getCentreX()",         "-1073741826" },
        { "R(MIN, 0, MIN, 0):getCentreX()",             "1073741824" },
        { "R(MAX, 0, 1, 1):contains(MAX, 0)",           "false" },
        { "R(MIN, MIN, MAX, MAX):contains(-2, -2)",     "true" },
        { "R(MIN, MIN, MAX, MAX):contains(-1, -1)",     "false" },
        { "R(MIN, MIN, MAX, MAX):contains(R(MAX, MAX, MAX, MAX))", "true" },
        { "R(MIN, MIN, MAX, MAX):intersects(R(MAX, 0, MAX, MAX))",  "false" },
        { "s(R(MAX, 0, MAX, 1):withLeft(MIN))",         "-2147483648 0 2147483646 1" },
        { "s(R(MIN, 0, 1, 1):withRight(MAX))",          "-2147483648 0 0 1" },
        { "s(R(0, MIN, 1, 1):withBottom(MAX))",         "0 -2147483648 1 0" },
        { "s(R(0, MAX, 1, MAX):withTop(MIN))",          "0 -2147483648 1 2147483646" },
        { "s(R(MAX, MAX, 1, 1):translated(MAX, 1))",    "-2 -2147483648 1 1" },
        { "(function () local c = R(MIN, 0, MAX, 1) c:expand(MIN, MAX) return s(c) end)()", "0 -2147483647 2147483647 0" },
        { "(function () local c = R(MAX, 0, MAX, 1) c:reduce(MIN, MIN) return s(c) end)()", "-1 -2147483648 2147483647 1" },
        { "s(R(MIN, MIN, MAX, MAX):getUnion(R(MAX, MAX, MAX, MAX)))", "-2147483648 -2147483648 2147483647 2147483647" },
        { "s(R(MIN, MIN, MAX, MAX):getIntersection(R(MIN, MIN, MAX, MAX)))", "-2147483648 -2147483648 2147483647 2147483647" },
        { "(function () local c = R(MIN, 0, MAX, 1) return tostring(c:enlargeIfAdjacent(R(-1, 0, MAX, 1))) .. ' ' .. s(c) end)()",
          "true -2147483648 0 -2 1" },
        { "(function () local c = R(MAX, MAX, MAX, MAX) return tostring(c:reduceIfPartlyContainedIn(R(MIN, MIN, MAX, MAX))) .. ' ' .. s(c) end)()",
          "false 2147483647 2147483647 2147483647 2147483647" },
    };

    // The three calls after this loop just miss the int range or are no number: 2^31 is one above
    // MAX, -2^31 - 1 is one below MIN, and 0/0 is NaN. They must raise an error instead of
    // wrapping.
    for (auto& c : cases)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;

    // Numbers that are no 32-bit integer never reach the rectangle.
    for (const char* call : { "R(0, 0, 1, 1):translate(2^31, 0)", "R(0, 0, 1, 1):setX(0/0)", "R(0, 0, 1, 1):withY(-2^31 - 1)" })
        EXPECT_TRUE (hasText (eval (call), "out of range")) << call << ": " << eval (call);
}
