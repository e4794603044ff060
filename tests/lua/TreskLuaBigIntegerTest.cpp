// The script bit field in real Lua on a loaded panel.

#include "../lua_api/TreskScriptBindingsFixture.h"

namespace
{
    // A script expression and the text eval gives for it; numbers and booleans are compared as
    // text too.
    struct BitCase { const char* expression; const char* result; };

    class TreskLuaBigIntegerTest : public TreskScriptBindingsTest
    {
    protected:
        void SetUp() override
        {
            // The base set-up comes first, because the helpers below are defined by running a
            // script and stay as globals for the test's cases.
            TreskScriptBindingsTest::SetUp();

            // with(n, f) runs f on a new field of n and gives its value in
            // hex; bits(b) the value of a field in binary.
            ASSERT_TRUE (run ("function bits (b) return b:toString(2, 1) + '' end "
                              "function with (n, f) local b = TreskLuaBigInteger(n) f(b) return b:toString(16, 1) + '' end"));
        }
    };
}

// A range that starts below bit 0 is cut when written: setRange(-2, 4) covers bits -2 to 1 and
// sets bits 0 and 1, giving 3. Read from a negative start, a range gives 0 instead. Reads and
// writes of a range as an integer handle at most 32 bits, so writing -1 over 40 bits leaves bits
// 32 to 39 clear, and bit 31 of what is read is the sign.
TEST_F (TreskLuaBigIntegerTest, BitsAndRangesOfTheField)
{
    // shiftBits takes the places (positive is up), then the lowest bit that moves; bits below it
    // stay. 23 is 10111: shifted up 3 from bit 4, its low 0111 stays and bit 4 goes to bit 7,
    // giving 128 + 7 = 87 in hex. 60 is 111100: shifted down 2 from bit 2, bits 4 and 5 land on 2
    // and 3, whose old bits are lost, giving c. A negative lowest bit counts as 0.
    const BitCase cases[] =
    {
        { "TreskLuaBigInteger(0):getBit(0)",                       "false" },
        { "TreskLuaBigInteger(0):toString(16, 1) + ''",            "0" },
        { "TreskLuaBigInteger(0):toString(16, 0) + ''",            "" },
        { "TreskLuaBigInteger(5):getBit(2)",                       "true" },
        { "TreskLuaBigInteger(5):getBit(-1)",                      "false" },
        { "TreskLuaBigInteger(5):getBit(1000)",                    "false" },

        { "(function () local b = TreskLuaBigInteger(0) b:setRange(4, 4) return b:getBitRangeAsInt(0, 8) end)()", "240" },
        { "(function () local b = TreskLuaBigInteger(0) b:setRange(4, 4) return b:toString(2, 8) + '' end)()",     "11110000" },
        { "with(0, function (b) b:setRange(-2, 4) end)",           "3" },
        { "with(0, function (b) b:setRange(3, 0) b:setRange(3, -4) end)", "0" },
        { "with(255, function (b) b:clearRange(2, 3) end)",        "e3" },
        { "with(255, function (b) b:clearRange(-2, 4) b:clearRange(50, 9) end)", "fc" },

        { "(function () local b = TreskLuaBigInteger(0) b:setBitRangeAsInt(0, 32, -1) return b:getBitRangeAsInt(0, 32) end)()", "-1" },
        { "(function () local b = TreskLuaBigInteger(0) b:setBitRangeAsInt(0, 40, -1) return b:getBitRangeAsInt(32, 8) end)()", "0" },
        { "with(0, function (b) b:setBitRangeAsInt(4, 4, 10) end)",          "a0" },
        { "with(255, function (b) b:setBitRangeAsInt(2, 3, 0) end)",         "e3" },
        { "with(0, function (b) b:setBitRangeAsInt(-2, 4, 15) end)",         "3" },
        { "with(0, function (b) b:setBitRangeAsInt(0, 0, 15) end)",          "0" },

        // Bits 34, 35 and 60 set: from bit 3, 32 bits end below bit 35.
        { "(function () local b = TreskLuaBigInteger(0) b:setBit(34, true) b:setBit(35, true) b:setBit(60, true) "
          "return b:getBitRangeAsInt(3, 40) end)()",                         "-2147483648" },
        { "(function () local b = TreskLuaBigInteger(0) b:setRange(0, 61) return b:getBitRangeAsInt(3, 40) end)()", "-1" },
        { "TreskLuaBigInteger(255):getBitRangeAsInt(-8, 8)",       "0" },
        { "TreskLuaBigInteger(255):getBitRangeAsInt(-1, 4)",       "0" },
        { "TreskLuaBigInteger(255):getBitRangeAsInt(4, 0)",        "0" },
        { "TreskLuaBigInteger(255):getBitRangeAsInt(9, 4)",        "0" },
        { "TreskLuaBigInteger(255):getBitRangeAsInt(6, 4)",        "3" },

        { "with(12, function (b) b:shiftBits(-2, 0) end)",         "3" },
        { "with(1, function (b) b:shiftBits(3, 0) end)",           "8" },
        { "with(0, function (b) b:shiftBits(3, 0) end)",           "0" },
        { "with(0, function (b) b:shiftBits(5, 0) end)",           "0" },
        { "with(1, function (b) b:shiftBits(3, -7) end)",          "8" },
        { "with(23, function (b) b:shiftBits(3, 4) end)",          "87" },
        { "with(60, function (b) b:shiftBits(-2, 2) end)",         "c" },
        { "with(12, function (b) b:shiftBits(0, 0) end)",          "c" },

        { "with(1, function (b) b:clearBit(100) end)",             "1" },
        { "with(1, function (b) b:clearBit(-5) end)",              "1" },
        { "(function () local b = TreskLuaBigInteger(1) b:setBit(100, true) return tostring(b:getBit(100)) .. ' ' .. tostring(b:getBit(0)) end)()",
          "true true" },
        { "with(1, function (b) b:setBit(-3, true) end)",          "1" },
        { "with(5, function (b) b:setBit(2, false) end)",          "1" },
        { "with(5, function (b) b:clear() end)",                   "0" },
    };

    for (auto& c : cases)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;
}

TEST_F (TreskLuaBigIntegerTest, TextInEveryBaseAndTheSign)
{
    // toString takes the base and the least number of digits. The sign is not counted among the
    // digits and stands before the padding, so -5 in base 2 with 4 digits is -0101. A base it does
    // not support gives empty text and no error. Fractions are cut towards zero: -7.9 becomes -7.
    // In the last case the highest bit is 2^24 - 1, so 2^24 bits at 4 to a hex digit make 4194304
    // digits.
    const BitCase cases[] =
    {
        { "TreskLuaBigInteger(5):toString(7, 1) + ''",             "" },
        { "TreskLuaBigInteger(5):toString(0/0, 1) + ''",           "" },
        { "TreskLuaBigInteger(-5):toString(2, 1) + ''",            "-101" },
        { "TreskLuaBigInteger(-5):toString(2, 4) + ''",            "-0101" },
        { "TreskLuaBigInteger(-2147483648):toString(10, 1) + ''",  "-2147483648" },
        { "TreskLuaBigInteger(-2147483648):toString(16, 1) + ''",  "-80000000" },
        { "TreskLuaBigInteger(2147483647):toString(10, 1) + ''",   "2147483647" },
        { "TreskLuaBigInteger(255):toString(16, 4) + ''",          "00ff" },
        { "TreskLuaBigInteger(-255):toString(16, 1) + ''",         "-ff" },
        { "TreskLuaBigInteger(8):toString(8, 1) + ''",             "10" },
        { "TreskLuaBigInteger(511):toString(8, 1) + ''",           "777" },
        { "TreskLuaBigInteger(42):toString(10, 5) + ''",           "00042" },
        { "TreskLuaBigInteger(42):toString(10, -3) + ''",          "42" },
        { "TreskLuaBigInteger(-7.9):toString(10, 1) + ''",         "-7" },
        { "class_info(TreskLuaBigInteger(1):toString(2, 1)).name", "String" },

        // Every bit of a field of 2^24 bits, in a time that grows with the length.
        { "(function () local b = TreskLuaBigInteger(0) b:setBit(16777215, true) return #(b:toString(16, 1) + '') end)()", "4194304" },
    };

    for (auto& c : cases)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;
}

TEST_F (TreskLuaBigIntegerTest, PositionsAndCountsFromTheLimitOnAreErrorsThatChangeNothing)
{
    // One field serves all the cases, so a refused call that still changed it would show in the
    // check after that call.
    ASSERT_TRUE (run ("b = TreskLuaBigInteger(9)"));

    // The limit is 2^24 = 16777216, itself already refused. The message names the method, the
    // argument and the value. Shifts are limited in both directions, whereas a small negative
    // position, as in setBit(-3, true), is no error and does nothing.
    const BitCase cases[] =
    {
        { "b:setBit(16777216, true)",        "TreskLuaBigInteger:setBit: bit out of range (16777216)" },
        { "b:setBit(0/0, true)",             "TreskLuaBigInteger:setBit: bit out of range (nan)" },
        { "b:getBit(2^40)",                  "TreskLuaBigInteger:getBit: bit out of range (1099511627776)" },
        { "b:clearBit(16777216)",            "TreskLuaBigInteger:clearBit: bit out of range (16777216)" },
        { "b:setRange(0, 16777216)",         "TreskLuaBigInteger:setRange: count out of range (16777216)" },
        { "b:clearRange(16777216, 1)",       "TreskLuaBigInteger:clearRange: bit out of range (16777216)" },
        { "b:getBitRangeAsInt(0, 1e300)",    "TreskLuaBigInteger:getBitRangeAsInt: count out of range (1e+300)" },
        { "b:setBitRangeAsInt(16777216, 4, 1)", "TreskLuaBigInteger:setBitRangeAsInt: bit out of range (16777216)" },
        { "b:shiftBits(16777216, 0)",        "TreskLuaBigInteger:shiftBits: places out of range (16777216)" },
        { "b:shiftBits(-16777216, 0)",       "TreskLuaBigInteger:shiftBits: places out of range (-16777216)" },
        { "b:shiftBits(1, 16777216)",        "TreskLuaBigInteger:shiftBits: bit out of range (16777216)" },
        { "b:toString(2, 16777216)",         "TreskLuaBigInteger:toString: length out of range (16777216)" },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (eval (c.expression), "error: " + std::string (c.result)) << c.expression;
        // The value must still be 9 after each refusal, not just at the end, so a failure points
        // at the call that caused it.
        EXPECT_EQ (eval ("b:toString(10, 1) + ''"), "9") << c.expression;
    }

    // Decimal digits come from divisions of the whole number: too long a
    // number for them is refused, in binary it is written.
    ASSERT_TRUE (run ("b:setBit(5000, true)"));
    // Bit 5000 is now the highest, so the number is 5001 bits long. The message reports that
    // length, and the binary text has as many digits.
    EXPECT_EQ (eval ("b:toString(10, 1)"), "error: TreskLuaBigInteger:toString: value out of range (5001)");
    EXPECT_EQ (eval ("#(b:toString(2, 1) + '')"), "5001");

    // 2^31 is one above the largest value accepted, 2147483647. Only part of the message is
    // matched here, so its other wording may change.
    EXPECT_NE (eval ("TreskLuaBigInteger(2^31)").find ("out of range"), std::string::npos);
    // The constructor has no default value: leaving out the number is an error, not a field of 0.
    EXPECT_NE (eval ("TreskLuaBigInteger()").find ("error"), std::string::npos);
}
