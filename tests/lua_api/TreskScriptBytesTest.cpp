/*
 * Evaluates short Lua expressions in a panel's Lua state and compares the text of each result with
 * a fixed string, which pins down how byte blocks, big integers, sparse sets and ranges treat
 * ordinary and extreme input. Rows of expression and result go through expectAll and eval; the
 * argument checks first build a longer script around each row, so that the blocks can be inspected
 * after an error. Some tests also call the C++ side directly, for size limits, allocation counts
 * and object ownership. The fixture must have fetched its Lua manager before an expression runs,
 * and globals set by one chunk are read by later chunks of the same test.
 */
#include "../lua/TreskLuaTestSupport.h"
#include "TreskAllocationCounter.h"

#include <luabind/luabind.hpp>

#include "lua_api/LMemoryBlock.h"
#include "lua_api/LMemoryBlockData.h"
#include "lua_api/TreskLuaObjectWrapper.h"
#include "lua_api/TreskLuaArguments.h"

namespace
{
    // Both pointers refer to string literals. The result is the exact text that eval must give, so
    // numbers, booleans and nil are written as text too.
    struct Case { const char* expression; const char* result; };

    /** Lua code with {B} standing for the block class and {Z4}, {Z2} for
        blocks of four and two zero bytes of that class. */
    std::string forClass (std::string code, const std::string& blockClass)
    {
        // The two classes need different constructor calls for a zeroed block: the own class is
        // given the size and a flag, MemoryBlock the size alone.
        const bool own = blockClass == "TreskLuaMemoryBlock";
        const std::pair<std::string, std::string> replacements[] =
        {
            { "{Z4}", own ? "TreskLuaMemoryBlock(4, true)" : "MemoryBlock(4)" },
            { "{Z2}", own ? "TreskLuaMemoryBlock(2, true)" : "MemoryBlock(2)" },
            { "{B}", blockClass },
        };

        // The search goes on behind the inserted text, so a replacement is not scanned again for
        // the same token and the loop ends. With MemoryBlock, "{B}:{B}: size" becomes
        // "MemoryBlock:MemoryBlock: size".
        for (auto& [from, to] : replacements)
            for (auto at = code.find (from); at != std::string::npos; at = code.find (from, at + to.size()))
                code.replace (at, from.size(), to);

        return code;
    }

    // Lets a test choose the output limit itself, so that the limit can be reached with small
    // blocks. The name passed on is the prefix of the error text, which the compression test
    // checks.
    juce::MemoryBlock inflated (const juce::MemoryBlock& compressed, size_t limit)
    {
        return LMemoryBlock::decompress (compressed, false, limit, "MemoryBlock:decompressZlib");
    }
}

/** A panel's Lua state, where the byte, number and set classes are bound. */
class TreskScriptBytesTest : public TreskPanelTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, because the panel is made on top of it.
        TreskPanelTest::SetUp();
        panel = &makePanel ("Bytes");
        lua = panel->getLuaManager();
    }

    // Works only after SetUp, since it dereferences lua. An expression with several steps is
    // wrapped in a Lua function that is called at once, which also keeps its variables local to
    // the row.
    std::string eval (const std::string& expression) { return evalLua (*lua, expression); }

    // Uses EXPECT, not ASSERT, so one failing row does not hide the rows after it. The expression
    // is added to the failure message because all rows report the same source line.
    void expectAll (std::initializer_list<Case> cases)
    {
        for (auto& c : cases)
            EXPECT_EQ (eval (c.expression), c.result) << c.expression;
    }

    // Plain pointers that this class does not delete. They are null until SetUp has run.
    TreskPanel* panel = nullptr;
    TreskLuaManager* lua = nullptr;
};

TEST_F (TreskScriptBytesTest, MemoryBlocksAreBuiltReadAndConverted)
{
    // Numbers become bytes by dropping the fraction and keeping the low eight bits: 300 is 256 +
    // 44 and gives 2c, 12.9 gives 0c, -1 gives ff. The huge values give ff and 00, and NaN gives
    // 0. Reads outside the block return 0 and writes there do nothing. A range that runs past the
    // end is empty, not shortened: getRange(1, 3) of three bytes has size 0. createFromTable
    // appends, so 2 + 3 bytes make 5, and bytes read before a bad element stay in the block.
    // Base64 text starts with the size and a dot: 2 + 11 characters for 8 bytes.
    expectAll ({
        { "MemoryBlock(4):toHexString(1)",                          "00 00 00 00" },
        { "MemoryBlock({240, 67, 16, 247}):toHexString(1)",         "f0 43 10 f7" },
        { "MemoryBlock('f0 43 10 f7'):toHexString(1)",              "f0 43 10 f7" },
        { "MemoryBlock(MemoryBlock({1, 2})):toHexString(0)",        "0102" },
        { "MemoryBlock({300, 12.9, -1, 1e20, -1e20, 0/0}):toHexString(1)", "2c 0c ff ff 00 00" },
        { "MemoryBlock({1, 2, 3, 4}):getByte(3)",                   "4" },
        { "MemoryBlock({1, 2, 3, 4}):getByte(4)",                   "0" },
        { "MemoryBlock({1, 2, 3, 4}):getByte(-1)",                  "0" },
        { "MemoryBlock({1, 2, 3, 4}):getByte(0/0)",                 "0" },
        { "(function() local m = MemoryBlock({1, 2}) m:setByte(2, 9) m:setByte(-1, 9) m:setByte(0, 511) return m:toHexString(0) end)()", "ff02" },
        { "MemoryBlock({1, 2, 3}):getRange(0, 3):toHexString(0)",   "010203" },
        { "MemoryBlock({1, 2, 3}):getRange(1, 3):getSize()",        "0" },
        { "MemoryBlock({1, 2, 3}):getRange(-1, 2):getSize()",       "0" },
        { "class_info(MemoryBlock({1, 2, 3}):getRange(0, 1)).name", "MemoryBlock" },
        { "MemoryBlock({10, 255}):toHexString(1)",                  "0a ff" },
        { "MemoryBlock({10, 255}):toHexString(0)",                  "0aff" },
        { "MemoryBlock.fromLuaStringToAscii('\\t\\195\\169'):toHexString(1)", "20 20" },
        { "MemoryBlock.fromLuaString('\\t\\195\\169'):toHexString(1)",        "09 c3 a9" },
        { "MemoryBlock:fromLuaString('\\t'):toHexString(1)",                  "09" },
        { "MemoryBlock:fromLuaStringToAscii('a~\\127'):toHexString(1)",       "61 7e 20" },
        { "MemoryBlock.fromLuaBinaryString('a\\0b'):getSize()",               "3" },
        { "MemoryBlock.fromLuaBinaryString('a\\0b'):toLuaString() == 'a\\0b'", "true" },
        { "MemoryBlock.fromLuaBinaryString('a\\0b'):toStringNoTerminator() == 'a\\0b'", "true" },
        { "MemoryBlock.fromLuaBinaryString(12):toLuaString()",               "12" },
        { "MemoryBlock.fromLuaBinaryString(true):getSize()",                  "0" },
        { "MemoryBlock.fromLuaTable({7, 8}):toHexString(0)",                  "0708" },
        { "type(MemoryBlock({65, 66}):toString())",                           "string" },
        { "MemoryBlock({65, 66}):toString()",                                 "AB" },
        { "(function() local m = MemoryBlock({9, 9}) m:createFromTable({1, 2, 3}) return m:getSize() end)()", "5" },
        { "(function() local m = MemoryBlock() local ok = pcall(function() m:createFromTable({1, 'x'}) end) "
          "return tostring(ok) .. ' ' .. m:toHexString(0) end)()",            "false 01" },
        { "pcall(MemoryBlock, {1, 'x'})",                                     "false" },
        { "#MemoryBlock({1, 2, 3, 4, 5, 6, 7, 8}):toBase64Encoding()",        "13" },
        { "(function() local m = MemoryBlock() local ok = m:fromBase64Encoding(MemoryBlock({1, 2, 3, 4, 5, 6, 7, 8}):toBase64Encoding()) "
          "return tostring(ok) .. ' ' .. m:toHexString(0) end)()",            "true 0102030405060708" },
        { "(function() local t = { x = 1 } MemoryBlock({5, 6}):toLuaTable(t) return t[1] .. t[2] .. t.x end)()", "561" },
        { "(function() local t = {} MemoryBlock({5}):insertIntoTable(3) MemoryBlock({5}):insertIntoTable(t) return t[1] end)()", "5" },
        { "MemoryBlock():getData()",                                          "nil" },
        { "class_info(MemoryBlock(2):getData()).name",                        "MemoryBlockData" },
    });
}

// Guards the cost of the conversion as well as its result. The allocation count must stay far
// below the number of characters, which a block that grows with every character could not manage.
TEST_F (TreskScriptBytesTest, TextBecomesAsciiBytesInOneGo)
{
    // 100,002 characters: letters, a tab, a tilde, DEL, an accented letter
    // (two bytes, one character), a blank. Made a byte at a time, the block
    // was copied once per character.
    ASSERT_TRUE (lua->runCode ("text = string.rep('a\\t~\\127\\195\\169 z', 14286)"));
    // Without a working counter the limit below would be met by a count that means nothing, so the
    // test stops here.
    ASSERT_TRUE (treskAllocationsCounted());

    std::string size;
    // Only the conversion and the evaluation of its small script are counted. The text was built
    // earlier, and the long hex string is made after the count has ended.
    const auto allocations = treskAllocationsDuring ([&]
    {
        size = eval ("(function() block = MemoryBlock.fromLuaStringToAscii(text) return block:getSize() end)()");
    });
    // One repeat is seven characters in eight bytes, and 14286 * 7 = 100002. Counting bytes
    // instead would give 114288.
    EXPECT_EQ (size, "100002");
    EXPECT_LT (allocations, 1000);

    std::string expected;
    // The bytes of one repeat: a, blank for the tab, tilde, blank for DEL, one blank for the
    // accented letter, the blank itself, z.
    for (int i = 0; i < 14286; ++i)
        expected += "61207e2020207a";
    EXPECT_EQ (eval ("block:toHexString(0)"), expected);
}

// Covers calls that change a block, including those where the block is its own argument. There the
// source bytes have to be the ones from before the change: inserting 01 02 into itself at 1 gives
// 01 01 02 02.
TEST_F (TreskScriptBytesTest, MemoryBlocksAreEditedInPlace)
{
    // Arguments that reach past the edited block are cut to fit: copyFrom at offset 2 writes two
    // of three bytes into a block of four, and removing at the very end removes nothing. insert
    // takes a count before the position, and a position past the end appends. copyTo fills with
    // zeros what the source cannot supply: from offset 1 of 01 02, three bytes arrive as 02 00 00
    // and the fourth target byte stays 07. Bits count from the lowest bit of byte 0, and a read
    // yields at most 32 of them: 67305985 is 0x04030201, without the fifth byte.
    expectAll ({
        { "(function() local m = MemoryBlock({1, 2}) m:append(m) return m:toHexString(0) end)()",                    "01020102" },
        { "(function() local m = MemoryBlock({1, 2}) m:replaceWith(MemoryBlock()) return m:toHexString(0) end)()",   "0102" },
        { "(function() local m = MemoryBlock({1, 2}) m:replaceWith(MemoryBlock({3})) return m:toHexString(0) end)()", "03" },
        { "(function() local m = MemoryBlock({1, 2}) m:insert(MemoryBlock({9}), 10) return m:toHexString(0) end)()",  "010209" },
        { "(function() local m = MemoryBlock({1, 2}) m:insert(MemoryBlock({7, 8, 9}), 2, 1) return m:toHexString(0) end)()", "01070802" },
        { "(function() local m = MemoryBlock({1, 2}) m:insert(m, 1) return m:toHexString(0) end)()",                  "01010202" },
        { "(function() local m = MemoryBlock({1, 2, 3, 4}) m:removeSection(1, 10) return m:toHexString(0) end)()",    "01" },
        { "(function() local m = MemoryBlock({1, 2, 3, 4}) m:removeSection(4, 1) return m:toHexString(0) end)()",     "01020304" },
        { "(function() local m = MemoryBlock({1, 2, 3, 4}) m:copyFrom(MemoryBlock({9, 9, 9}), 2, 3) return m:toHexString(0) end)()", "01020909" },
        { "(function() local m = MemoryBlock({1, 2}) m:copyFrom(MemoryBlock({9}), 5, 1) return m:toHexString(0) end)()", "0102" },
        { "(function() local m, d = MemoryBlock({1, 2}), MemoryBlock({7, 7, 7, 7}) m:copyTo(d, 1, 3) return d:toHexString(0) end)()", "02000007" },
        { "(function() local m, d = MemoryBlock({1, 2}), MemoryBlock({7, 7}) m:copyTo(d, 9, 2) return d:toHexString(0) end)()", "0000" },
        { "(function() local a, b = MemoryBlock({1}), MemoryBlock({2, 3}) a:swapWith(b) return a:toHexString(0) .. b:toHexString(0) end)()", "020301" },
        { "(function() local m = MemoryBlock({1}) m:setSize(3, true) return m:toHexString(0) end)()",                  "010000" },
        { "(function() local m = MemoryBlock({1}) m:ensureSize(2, true) m:ensureSize(1, true) return m:getSize() end)()", "2" },
        { "(function() local m = MemoryBlock(3) m:fillWith(257) return m:toHexString(0) end)()",                       "010101" },
        { "(function() local m = MemoryBlock() m:loadFromHexString('f0 7F 3') return m:toHexString(0) end)()",         "f07f" },
        { "MemoryBlock({1, 2, 3, 4, 5}):getBitRange(0, 40)",                  "67305985" },
        { "MemoryBlock({1, 2, 3, 4, 5}):getBitRange(8, 4)",                   "2" },
        { "(function() local m = MemoryBlock(2) m:setBitRange(4, 8, 255) return m:toHexString(0) end)()",             "f00f" },
        { "(function() local m = MemoryBlock(2) m:setBitRange(0, 0, 1) return m:toHexString(0) end)()",               "0000" },

        // Object parameters are references: nil matches no overload.
        { "pcall(function() MemoryBlock(2):append(nil) end)",                 "false" },
        { "pcall(function() MemoryBlock(2):copyTo(nil, 0, 1) end)",           "false" },
        { "pcall(function() TreskLuaMemoryBlock(2, true):copyFrom(nil, 0, 1) end)", "false" },
        { "pcall(function() BigInteger(1):divideBy(nil, BigInteger()) end)",  "false" },
        { "pcall(function() SparseSet():addRange(nil) end)",                  "false" },
    });
}

TEST_F (TreskScriptBytesTest, CompressionRoundTripsAndStopsAtTheLimit)
{
    // 1f 8b is the gzip signature and 120 (0x78) the usual first byte of a zlib stream, so these
    // rows prove that the two formats really differ, while either decompress call reads both.
    // Empty input stays empty in both directions of packing, and data that is cut short or not
    // compressed at all gives an empty block instead of an error.
    expectAll ({
        { "MemoryBlock({1, 2, 3}):compressGzip():toHexString(0):sub(1, 4)",            "1f8b" },
        { "MemoryBlock({1, 2, 3}):compressGzip():decompressZlib():toHexString(0)",     "010203" },
        { "MemoryBlock({1, 2, 3}):compressZlib():decompressZlib():toHexString(0)",     "010203" },
        { "MemoryBlock({1, 2, 3}):compressZlib():decompressGzip():toHexString(0)",     "010203" },
        { "MemoryBlock({1, 2, 3}):compressZlib():getByte(0)",                          "120" },
        { "MemoryBlock():compressZlib():getSize()",                                    "0" },
        { "MemoryBlock():compressGzip():getSize()",                                    "0" },
        { "MemoryBlock({31, 139, 8}):decompressGzip():getSize()",                      "0" },
        { "MemoryBlock({1, 2, 3, 4, 5}):decompressZlib():getSize()",                   "0" },
        { "class_info(MemoryBlock({1}):compressZlib()).name",                          "MemoryBlock" },
    });

    const juce::MemoryBlock zeros (10000, true);
    const auto compressed = LMemoryBlock::compress (zeros, false);
    // The limit is inclusive: 10000 bytes pass with a limit of 10000, and a limit of 9999 throws.
    EXPECT_EQ (inflated (compressed, 10000), zeros);
    EXPECT_THROW (inflated (compressed, 9999), TreskLuaArgumentError);

    // Past the limit the script sees a Lua error.
    auto* L = lua->getLuaState();
    // Registers a function with a limit of 100 bytes, so that the C++ exception has to cross the
    // binding and can be seen by pcall. The plus sign turns the lambda into a plain function
    // pointer, from which luabind can deduce the signature.
    luabind::module (L)
    [
        luabind::def ("inflateWithSmallLimit", +[] (const juce::MemoryBlock& block) { return LMemoryBlock (inflated (block, 100)); })
    ];

    // select(2, ...) drops pcall's false and keeps the error message.
    const auto message = eval ("select(2, pcall(inflateWithSmallLimit, MemoryBlock(1000):compressZlib()))");
    // rfind with position 0 can match only at the start, so this tests a prefix. The number after
    // the bracket is left open.
    EXPECT_EQ (message.rfind ("MemoryBlock:decompressZlib: size out of range (", 0), 0u) << message;
    EXPECT_EQ (eval ("inflateWithSmallLimit(MemoryBlock(100):compressGzip()):getSize()"), "100");
}

// Each row checks the error text and that neither block has changed. The limits differ from the
// clipping of in-place edits: a count is checked against the other block, so copyFrom with 10
// bytes from a block of four is an error, and a removal may start at the block's size, 4, but not
// at 9.
TEST_F (TreskScriptBytesTest, HostileArgumentsGiveErrorsAndLeaveBlocksUnchanged)
{
    // The outcome is what pcall reports, its flag and its value or message joined by a bar. The
    // contents of the blocks are added by the check itself.
    struct Row { const char* code; const char* outcome; };

    // m is a fresh block 01 02 03 04; o the other block of each row.
    const Row blockRows[] =
    {
        { "o = {Z4} return m:removeSection(-1, 1)",   "false|{B}:removeSection: start out of range (-1)" },
        { "o = {Z4} return m:removeSection(9, 1)",    "false|{B}:removeSection: start out of range (9)" },
        { "o = {Z4} return m:removeSection(0, -1)",   "false|{B}:removeSection: count out of range (-1)" },
        { "o = {Z4} return m:copyFrom(o, 0, 10)",     "false|{B}:copyFrom: count out of range (10)" },
        { "o = {Z4} return m:copyFrom(o, -2, 1)",     "false|{B}:copyFrom: offset out of range (-2)" },
        { "o = {Z2} return m:copyTo(o, 0, 4)",        "false|{B}:copyTo: count out of range (4)" },
        { "o = {Z2} return m:copyTo(o, -1, 1)",       "false|{B}:copyTo: offset out of range (-1)" },
        { "o = {Z4} return m:insert(o, 10, 0)",       "false|{B}:insert: count out of range (10)" },
        { "o = {Z4} return m:insert(o, 1, 0/0)",      "false|{B}:insert: position out of range (nan)" },
        { "o = {Z4} return {B}(3e8, false)",          "false|{B}:{B}: size out of range (300000000)" },
        { "o = {Z4} return MemoryBlock(3e8)",         "false|MemoryBlock:MemoryBlock: size out of range (300000000)" },
        { "o = {Z4} return {B}(-1, true)",            "false|{B}:{B}: size out of range (-1)" },
    };

    // Reading a BigInteger from a negative bit is allowed and sees zeros there: in the value 1,
    // bit 0 is the second bit of a range that starts at -1, hence 2. Setting bits out of range is
    // an error. Bit numbers end at 16777215, which is why 2097152 bytes (16777216 bits) still load
    // and one byte more is refused. The top bit of the last byte is 2097151 * 8 + 7 = 16777215.
    // Base 7 gives an empty text, and base64 text with an impossible size returns false and leaves
    // the block as it was.
    const Row memoryBlockRows[] =
    {
        { "o = {Z4} return m:setSize(-1, false)",     "false|MemoryBlock:setSize: size out of range (-1)" },
        { "o = {Z4} return m:ensureSize(3e8, false)", "false|MemoryBlock:ensureSize: size out of range (300000000)" },
        { "o = {Z4} return m:getRange(0, 3e8)",       "false|MemoryBlock:getRange: length out of range (300000000)" },
        { "o = {Z4} return m:getBitRange(0, 40)",     "true|67305985" },
        { "o = {Z4} return m:getBitRange(-1, 8)",     "false|MemoryBlock:getBitRange: start out of range (-1)" },
        { "o = {Z4} return m:setBitRange(0, 0, 1)",   "true|nil" },
        { "o = {Z4} return m:fromBase64Encoding('-1.AAAA')", "true|false" },
        { "o = {Z4} return m:fromBase64Encoding('99999999.AAAA')", "true|false" },
        { "o = {Z4} return BigInteger(1):getBitRangeAsInt(-40, 8)", "true|0" },
        { "o = {Z4} return BigInteger(1):getBitRangeAsInt(-1, 8)",  "true|2" },
        { "o = {Z4} return BigInteger(1):findNextSetBit(-5)",       "true|0" },
        { "o = {Z4} return BigInteger(1):findNextClearBit(-5)",     "true|1" },
        { "o = {Z4} return BigInteger(1):getBitRange(-2, 4):toInteger()", "true|4" },
        { "o = {Z4} return BigInteger(1):setBit(16777216)",         "false|BigInteger:setBit: bit out of range (16777216)" },
        { "o = {Z4} return BigInteger(1):setBit(-1, true)",         "false|BigInteger:setBit: bit out of range (-1)" },
        { "o = {Z4} return BigInteger(1):shiftBits(2147483647, 0)", "false|BigInteger:shiftBits: places out of range (2147483647)" },
        { "o = {Z4} return BigInteger(1):setRange(0, 16777216, true)", "false|BigInteger:setRange: count out of range (16777216)" },
        { "o = {Z4} return BigInteger(1):insertBit(1e10, true)",    "false|BigInteger:insertBit: bit out of range (10000000000)" },
        { "o = {Z4} return BigInteger(1):setBitRangeAsInt(16777216, 4, 1)", "false|BigInteger:setBitRangeAsInt: start out of range (16777216)" },
        { "o = {Z4} return BigInteger(1):toString(10, 16777216)",   "false|BigInteger:toString: length out of range (16777216)" },
        { "o = {Z4} return BigInteger(1):toString(7, 3)",           "true|" },
        { "o = {Z4} return BigInteger(1):loadFromMemoryBlock(MemoryBlock(268435456))",
          "false|BigInteger:loadFromMemoryBlock: size out of range (268435456)" },
        { "o = {Z4} return BigInteger(1):loadFromMemoryBlock(MemoryBlock(2097153))",
          "false|BigInteger:loadFromMemoryBlock: size out of range (2097153)" },
        { "o = {Z4} local a, d = BigInteger(1), MemoryBlock(2097152) d:setByte(2097151, 128) a:loadFromMemoryBlock(d) return a:getHighestBit()",
          "true|16777215" },
    };

    // Builds one script that runs the row under pcall and returns flag, value and both blocks as
    // hex. o is declared outside the protected function and assigned as the row's first step, so
    // it can still be read after the call under test has failed.
    auto check = [this] (const std::string& code, const std::string& blockClass, const std::string& expected)
    {
        // A "String" object (the script block's text) becomes a Lua string by "+ ''".
        const auto script = forClass ("(function() local m = {B}({1, 2, 3, 4}) local o "
                                      "local function hex(b) local h = b:toHexString(0) if type(h) ~= 'string' then h = h + '' end return h end "
                                      "local ok, result = pcall(function() " + code + " end) "
                                      "return tostring(ok) .. '|' .. tostring(result) .. '|' .. hex(m) .. '|' .. hex(o) end)()",
                                      blockClass);
        // Looks at the row before the tokens are replaced, since afterwards {Z2} is gone. Two zero
        // bytes are four hex digits, four bytes are eight.
        const auto other = code.find ("{Z2}") != std::string::npos ? "0000" : "00000000";
        // The expected text goes through forClass as well, because error messages carry the name
        // of the class.
        EXPECT_EQ (eval (script), forClass (expected, blockClass) + "|01020304|" + other) << blockClass << ": " << code;
    };

    // These rows hold for both block classes with the same wording, apart from the class name.
    for (auto* blockClass : { "MemoryBlock", "TreskLuaMemoryBlock" })
        for (auto& row : blockRows)
            check (row.code, blockClass, row.outcome);

    for (auto& row : memoryBlockRows)
        check (row.code, "MemoryBlock", row.outcome);
}

TEST_F (TreskScriptBytesTest, BigIntegersSparseSetsAndRanges)
{
    // Division by zero gives 0, as does a modulus of 0. If the dividend is also passed as the
    // remainder, it ends up with the remainder: 7 divided by 2 leaves 1, not 3. Bytes are stored
    // lowest first, so 258 (0x0102) is 02 01. Ranges exclude their end: 10 to 12 and 20 to 21 hold
    // three values, and 12 is not among them. An index outside a set gives 0 or an empty range.
    // Huge range ends are limited, so that a length still fits an int: 2 * 1073741823 =
    // 2147483646.
    expectAll ({
        { "(BigInteger(7) + BigInteger(2)):toInteger()",   "9" },
        { "(BigInteger(7) - BigInteger(2)):toInteger()",   "5" },
        { "(BigInteger(7) * BigInteger(2)):toInteger()",   "14" },
        { "(BigInteger(7) / BigInteger(2)):toInteger()",   "3" },
        { "BigInteger(7) < BigInteger(2)",                 "false" },
        { "BigInteger(2) <= BigInteger(2)",                "true" },
        { "BigInteger(7) == BigInteger(7)",                "true" },
        { "BigInteger(7) == BigInteger(8)",                "false" },
        { "class_info(BigInteger(7) + BigInteger(2)).name", "BigInteger" },
        { "(BigInteger(7) / BigInteger(0)):toInteger()",   "0" },
        { "(function() local a = BigInteger(7) a:divideBy(BigInteger(2), a) return a:toInteger() end)()", "1" },
        { "(function() local a, r = BigInteger(7), BigInteger() a:divideBy(a, r) return a:toInteger() .. ' ' .. r:toInteger() end)()", "1 0" },
        { "(function() local a, r = BigInteger(7), BigInteger() a:divideBy(BigInteger(2), r) return a:toInteger() .. ' ' .. r:toInteger() end)()", "3 1" },
        { "BigInteger(255):toString(16, 4)",               "00ff" },
        { "(function() local a = BigInteger() a:parseString('ff', 16) return a:toInteger() end)()", "255" },
        { "BigInteger(258):toMemoryBlock():toHexString(0)", "0201" },
        { "(function() local a = BigInteger() a:loadFromMemoryBlock(MemoryBlock({2, 1})) return a:toInteger() end)()", "258" },
        { "BigInteger(12):findGreatestCommonDivisor(BigInteger(18)):toInteger()", "6" },
        { "(function() local a = BigInteger(3) a:exponentModulo(BigInteger(4), BigInteger(0)) return a:toInteger() end)()", "0" },
        { "(function() local a = BigInteger(4) a:shiftBits(-2, 0) return a:toInteger() end)()", "1" },
        { "BigInteger(0/0):toInteger()",                   "0" },

        { "(function() local s = SparseSet() s:addRange(Range(10, 12)) s:addRange(Range(20, 21)) "
          "return table.concat({ s:size(), s:get(0), s:get(2), s:get(3), s:get(-1), s:getNumRanges(), s:getRange(1):getStart(), "
          "tostring(s:contains(11)), tostring(s:contains(12)), s:getRange(5):getLength() }, ' ') end)()",
          "3 10 20 0 0 2 20 true false 0" },
        { "(function() local s = SparseSet() s:addRange(Range(0, 10)) s:removeRange(Range(2, 4)) local c = SparseSet(s) "
          "return c:size() .. ' ' .. c:getTotalRange():getEnd() .. ' ' .. tostring(c:containsRange(Range(5, 9))) end)()", "8 10 true" },
        { "class_info(SparseSet():getRange(0)).name",       "Range" },

        { "Range(2, 5):getLength()",                        "3" },
        { "Range(2, 5):contains(5)",                        "false" },
        { "Range(2, 5):contains(2)",                        "true" },
        { "Range(2, 5):contains(Range(3, 4))",              "true" },
        { "Range(2, 5):getUnionWith(Range(7, 9)):getEnd()", "9" },
        { "Range(2, 5):getIntersectionWith(Range(4, 9)):getStart()", "4" },
        { "Range(5, 2):getLength()",                        "0" },
        { "Range(-3e9, 3e9):getLength()",                   "2147483646" },
        { "Range(0, 3e9):movedToStartAt(1e9):getEnd()",     "1073741823" },
        { "Range(0, 0/0):getEnd()",                         "0" },
    });
}

TEST_F (TreskScriptBytesTest, HandlesMadeInsideACoroutineOutliveIt)
{
    // Data handles and wrappers made in a coroutine, used and let go after
    // the coroutine was collected (each step its own chunk, so that no stack
    // slot of the chunk that made the coroutine keeps it).
    ASSERT_TRUE (lua->runCode ("local co = coroutine.create(function() "
                               "local m = MemoryBlock({7, 8, 9}) handle = m:getData() "
                               "wrapped = TreskLuaObjectWrapper({1, 2, 3}) coroutine.yield() end) "
                               "coroutine.resume(co) coroutineRef = setmetatable({ co }, { __mode = 'v' })"));
    // Two full collections, because objects with finalizers are only released in a cycle after the
    // one that finalized them.
    ASSERT_TRUE (lua->runCode ("collectgarbage() collectgarbage()"));
    // The table holds its value weakly, so nil proves that the coroutine is really gone. If it
    // were still alive, the checks below would show nothing.
    EXPECT_EQ (eval ("coroutineRef[1] == nil"), "true");

    EXPECT_EQ (eval ("(function() local held = wrapped:getObject() "
                     "return #held .. ' ' .. held[3] .. ' ' .. tostring(handle ~= nil) end)()"), "3 3 true");

    // Both keep their values through the main state, not the dead coroutine.
    auto* L = lua->getLuaState();
    const auto globals = luabind::globals (L);
    // The casts give pointers to objects that belong to Lua. They are valid only while the globals
    // keep those objects alive, so they must not be used after the globals are cleared below.
    auto* wrapper = luabind::object_cast<TreskLuaObjectWrapper*> (globals["wrapped"]);
    auto* data = luabind::object_cast<LMemoryBlockData*> (globals["handle"]);
    ASSERT_NE (wrapper, nullptr);
    ASSERT_NE (data, nullptr);
    // interpreter() is the state a luabind object works through. It must be the main state, as one
    // that named the coroutine would point to freed memory by now.
    EXPECT_EQ (wrapper->getObject().interpreter(), L);
    EXPECT_EQ (data->getOwner().interpreter(), L);
    // The block was a local of the coroutine. Its three bytes are still there because the handle
    // keeps the owner.
    EXPECT_EQ (data->getSize(), 3u);
    // Clearing the globals and collecting makes the handle and the wrapper give up their
    // references while the coroutine no longer exists, the other moment at which a stale state
    // would be used.
    ASSERT_TRUE (lua->runCode ("handle = nil wrapped = nil"));
    ASSERT_TRUE (lua->runCode ("collectgarbage() collectgarbage()"));
}

TEST_F (TreskScriptBytesTest, OperatorsWithAPlainLeftOperandFailAsLuaErrors)
{
    // match('no .*') cuts off whatever stands before the operator message, such as the chunk
    // position. The operators are looked up with a string or number on the left, and the failure
    // has to arrive as an error that pcall can catch. The last rows show that operators with a
    // bound object on the left still work: the text object of TreskLuaMemoryBlock is joined with
    // +, not with two dots.
    expectAll ({
        { "select(2, pcall(function() return 'x' .. TreskLuaMemoryBlock({65}):toString() end)):match('no .*')", "no __concat operator for a string and a userdata" },
        { "select(2, pcall(function() return 'x' .. BigInteger(1) end)):match('no .*')",                     "no __concat operator for a string and a userdata" },
        { "select(2, pcall(function() return 2 % SparseSet() end)):match('no .*')",                           "no __mod operator for a number and a userdata" },
        { "pcall(function() return 1 + BigInteger(1) end)",                                    "false" },
        { "pcall(function() return BigInteger(1) .. 'x' end)",                                 "false" },
        { "(BigInteger(1) + BigInteger(2)):toInteger()",                                       "3" },
        { "TreskLuaMemoryBlock({65}):toString() + 'b'",                                        "Ab" },
    });
}
