// The global script functions, the class juce and the native object in real
// Lua on a loaded panel.

#include "TreskScriptBindingsFixture.h"

#include <set>

namespace
{
    // One row: a Lua expression and the exact text eval must return for it. Errors are checked
    // through isError instead, which needs only part of the message.
    struct GlobalCase { const char* expression; const char* result; };

    bool isError (const std::string& text, const char* part)
    {
        // rfind with position 0 can match only at the very start, so a result that merely contains
        // "error: " further on doesn't count as an error.
        return text.rfind ("error: ", 0) == 0 && text.find (part) != std::string::npos;
    }

    const juce::String noKeyPresses = "Linux Native: sending key presses to other windows is not supported on this system";
}

// int64ToInt clamps to 64 bits, drops the fraction and then keeps the low 32 bits. So 2^32 + 1
// gives 1, and 1e300 becomes 2^63 - 1, whose low bits are all ones and read as -1, while -1e300
// becomes -2^63 with low bits of 0. Back as a double, 2^63 - 1 rounds to 2^63.
TEST_F (TreskScriptBindingsTest, GlobalNumberFunctions)
{
    // For nextPowerOfTwo, 2^30 + 1 goes up to 2^31, which a signed int shows as -2147483648, and
    // -5 is 4294967291 unsigned, whose next power 2^32 wraps to 0. Zero counts as a power of two
    // here. The logarithmic maps work on ratios: halfway from 10 to 1000 is 100. modf and frexp
    // take nil for their output pointer and return just the fraction. The sqrt row relies on NaN
    // being unequal to itself.
    const GlobalCase cases[] =
    {
        // 64-bit values arrive as doubles, clamped to the 64-bit range first.
        { "int64ToInt(4294967297)",                "1" },
        { "int64ToInt(2147483648)",                "-2147483648" },
        { "int64ToInt(1e300)",                     "-1" },
        { "int64ToInt(-1e300)",                    "0" },
        { "int64ToInt(0/0)",                       "0" },
        { "int64ToInt(-3.9)",                      "-3" },
        { "int64ToDouble(1e300) == 2^63",          "true" },
        { "int64ToDouble(-1e300) == -2^63",        "true" },
        { "int64ToDouble(0/0)",                    "0" },
        { "int64ToDouble(2.5)",                    "2" },

        // Halves round to even; the accurate form nudges them up.
        { "roundToInt(2.5)",                       "2" },
        { "roundToInt(3.5)",                       "4" },
        { "roundToInt(-2.5)",                      "-2" },
        { "roundToIntAccurate(2.5)",               "3" },
        { "roundDoubleToInt(3.5)",                 "4" },
        { "roundFloatToInt(2.5)",                  "2" },

        // In unsigned 32 bits: the top bit and wrap-around.
        { "nextPowerOfTwo(0)",                     "0" },
        { "nextPowerOfTwo(1)",                     "1" },
        { "nextPowerOfTwo(5)",                     "8" },
        { "nextPowerOfTwo(8)",                     "8" },
        { "nextPowerOfTwo(1073741825)",            "-2147483648" },
        { "nextPowerOfTwo(-5)",                    "0" },
        { "isPowerOfTwo(0)",                       "true" },
        { "isPowerOfTwo(6)",                       "false" },
        { "isPowerOfTwo(-2147483648)",             "true" },

        { "jlimit(0, 10, -3)",                     "0" },
        { "jlimit(0, 10, 12)",                     "10" },
        { "jlimit(0, 10, 7.5)",                    "7.5" },
        { "jmin(4, 2)",                            "2" },
        { "jmin(4, 2, 9)",                         "2" },
        { "jmin(4, 2, 9, 1)",                      "1" },
        { "jmax(4, 2, 9)",                         "9" },
        { "jmax(4, 2, 9, 11)",                     "11" },
        { "jmap(5, 0, 10, 100, 200)",              "150" },
        { "jmap(0.25, 100, 200)",                  "125" },
        { "isWithin(1.0, 1.05, 0.1)",              "true" },
        { "isWithin(1.0, 1.2, 0.1)",               "false" },
        { "isPositiveAndBelow(10, 10)",            "false" },
        { "isPositiveAndBelow(-0.5, 10)",          "false" },
        { "isPositiveAndNotGreaterThan(10, 10)",   "true" },
        { "mapToLog10(0.5, 10, 1000)",             "100" },
        { "mapFromLog10(100, 10, 1000)",           "0.5" },

        // The C library; the float forms compute in single precision.
        { "modf(2.75, nil)",                       "0.75" },
        { "modf(-2.75, nil)",                      "-0.75" },
        { "frexp(8, nil)",                         "0.5" },
        { "frexp(0, nil)",                         "0" },
        { "fmod(7, 3)",                            "1" },
        { "ldexp(1, 4)",                           "16" },
        { "atan2(0, -1) == math.pi",               "true" },
        { "floor(-1.5) + ceil(-1.5)",              "-3" },
        { "powf(2, 0.5) ~= pow(2, 0.5)",           "true" },
        { "sinf(1) ~= sin(1)",                     "true" },
        { "sqrt(-1) ~= sqrt(-1)",                  "true" },

        // The two pi values of the class juce.
        { "string.format('%.7f', juce.float_Pi())",    "3.1415927" },
        { "juce.float_Pi() == 3.1415927410125732",     "true" },
        { "string.format('%.15f', juce.double_Pi())",  "3.141592653589793" },
        { "juce.float_Pi() ~= juce.double_Pi()",       "true" },
        { "class_info(juce()).name",                   "juce" },
    };

    for (auto& c : cases)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;
}

// The two conversions aren't inverses outside ASCII. Bytes 195 and 169 become two characters, and
// each of those takes two bytes in UTF-8, which gives 195, 131, 194, 169. Comparing a String
// object with a Lua string is false even for equal text, so scripts must convert first.
TEST_F (TreskScriptBindingsTest, GlobalTextSleepAndFactoryFunctions)
{
    // The extra parentheses around sleep force exactly one value, so a call that returns nothing
    // still reads as nil. A negative time must return as well and not wait.
    const GlobalCase cases[] =
    {
        // Lua strings become one character per byte, up to the first zero.
        { "class_info(J('\\195\\169')).name",                          "String" },
        { "J('\\195\\169'):length()",                                  "2" },
        { "toJuceString('a\\0b'):length()",                            "1" },
        { "J('ok') == 'ok'",                                           "false" },
        { "toLuaString(J('ok')) == 'ok'",                              "true" },
        // ... and go back as UTF-8, so the two bytes become four.
        { "toLuaString(J('\\195\\169')) == '\\195\\131\\194\\169'",    "true" },
        { "type(L(String('x')))",                                      "string" },
        { "L('abc')",                                                  "abc" },
        { "(sleep(-5))",                                               "nil" },
        { "(sleep(0))",                                                "nil" },
        { "class_info(native).name",                                   "TreskNative" },
    };

    for (auto& c : cases)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;

    // No script value is a manager, and only nil stands for the pointers.
    for (auto* expression : { "getNativeObject(1)", "getNativeObject(panel)", "getNativeObject(nil)",
                              "getNativeObject()", "modf(2.75, 1)", "frexp(8, {})",
                              "sleep('a')", "int64ToInt('x')" })
        EXPECT_TRUE (isError (eval (expression), "No matching overload")) << expression << ": " << eval (expression);
}

// The mapping is text with one "code: name" line per key. Names may repeat, as 65 and 97 both give
// A, but each code may appear once only.
TEST_F (TreskScriptBindingsTest, KeyNamesAreTheNamedCodesOfThisSystem)
{
    EXPECT_EQ (eval ("class_info(getNativeKeyMapping()).name"), "String");

    const auto mapping = juce::String (eval ("toLuaString(getNativeKeyMapping())"));
    // Checked first because the next step drops the last character blindly; without the newline it
    // would cut into a key name.
    ASSERT_TRUE (mapping.endsWith ("\n"));

    juce::StringArray lines;
    // Dropping the final newline avoids an empty last token, which would upset the count at the
    // end. No quote characters are given, so a quote used as a key name can't join two lines.
    lines.addTokens (mapping.dropLastCharacters (1), "\n", {});

    for (auto* line : { "8: backspace", "9: tab", "13: return", "27: escape", "32: spacebar", "65: A", "97: A" })
        EXPECT_TRUE (lines.contains (line)) << line;

    // Codes 8, 9, 13, 27 and 32 to 175 have names; the rest would be "#...",
    // and so would the '#' key itself, which is left out with them.
    std::set<int> codes;
    for (auto& line : lines)
    {
        // Splitting at the first separator keeps any colon inside the name. A line without a
        // separator gives an empty name and fails the next check.
        const auto name = line.fromFirstOccurrenceOf (": ", false, false);
        EXPECT_TRUE (name.isNotEmpty() && ! name.startsWithChar ('#')) << line;
        codes.insert (line.upToFirstOccurrenceOf (": ", false, false).getIntValue());
    }

    // The set comes to 4 + 144 - 1 = 147 codes.
    std::set<int> expected { 8, 9, 13, 27 };
    for (int code = 32; code <= 175; ++code)
        expected.insert (code);
    expected.erase ('#');

    // Comparing sets catches both missing and extra codes, but a set hides duplicates, so the line
    // count is compared as well.
    EXPECT_EQ (codes, expected);
    EXPECT_EQ ((int) codes.size(), lines.size());
}

// An unsupported key press is reported in a returned Result and doesn't raise a Lua error, so a
// script can go on and read the message. Both forms, with and without a window title, must agree.
TEST_F (TreskScriptBindingsTest, KeyPressesToOtherWindowsFailClearly)
{
    // The results are kept in globals so that the C++ side can fetch the actual juce::Result
    // objects and compare the whole message.
    ASSERT_TRUE (run ("withTitle = native:sendKeyPressEvent(KeyPress(32), 'x')\n"
                      "withoutTitle = native:sendKeyPressEvent(KeyPress(KeyPress.escapeKey))"));

    for (auto* name : { "withTitle", "withoutTitle" })
    {
        EXPECT_EQ (eval (std::string ("class_info(") + name + ").name"), "Result") << name;

        auto* result = global<juce::Result> (name);
        ASSERT_NE (result, nullptr) << name;
        EXPECT_TRUE (result->failed()) << name;
        EXPECT_EQ (result->getErrorMessage(), noKeyPresses) << name;
    }

    // Wrong argument types are different: they match no overload and raise an error before the
    // native object is called.
    EXPECT_TRUE (isError (eval ("native:sendKeyPressEvent('x')"), "No matching overload"));
    EXPECT_TRUE (isError (eval ("native:sendKeyPressEvent(KeyPress(32), 5)"), "No matching overload"));
}
