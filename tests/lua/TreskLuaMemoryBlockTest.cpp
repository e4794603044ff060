/*
 * Checks the memory block class as scripts see it: each case is a Lua expression whose result is
 * compared as text. The fixture makes a panel, keeps a pointer to its Lua manager and captures the
 * log, so a case can be judged by its value and by the errors it logged. One test covers input
 * that is converted, clipped or padded without a log line, the other covers byte positions outside
 * the block, which are logged.
 */
#include "TreskLuaTestSupport.h"

/** A panel's Lua state with the log captured. */
class TreskLuaMemoryBlockTest : public TreskPanelTest
{
protected:
    // The base class goes first because makePanel() depends on its set-up. The pointer is borrowed
    // and is not deleted here.
    void SetUp() override
    {
        TreskPanelTest::SetUp();
        lua = makePanel ("Bytes").getLuaManager();
    }

    std::string eval (const std::string& expression) { return evalLua (*lua, expression); }

    /** The LUA ERR lines logged so far, once the log has delivered them. */
    juce::StringArray luaErrors()
    {
        // The marker is logged after everything of interest, so once it shows up the earlier lines
        // have been delivered too. Without it an empty result could just mean that the log was
        // late.
        TreskLog::log ("marker", TreskLog::Info);
        pumpUntil ([this] { return countLogged (capture, TreskLog::Info, "marker") > 0; });

        juce::StringArray lines;
        for (auto& m : capture.messages)
            if (m.level == TreskLog::LuaError)
                lines.add (m.message);

        // Clearing limits the next call to new lines, and it also removes the marker, which would
        // otherwise end the next wait at once.
        capture.messages.clear();
        return lines;
    }

    // The log is declared before the capture that is built on it, so it is constructed first and
    // destroyed last.
    TreskLog log;
    TreskLogCapture capture { log };
    TreskLuaManager* lua = nullptr;
};

TEST_F (TreskLuaMemoryBlockTest, BytesInTablesPositionsAndTexts)
{
    // Sizes that reach too far are cut to what exists. insert(s, 1, 9) puts one byte of s at
    // position 9, which becomes the end: 01 02 08. insert(m, 2, 1) puts a block's own two bytes at
    // position 1: 01, then 01 02, then 02. An append that meets 'x' fails but keeps the byte added
    // before it, hence "false 01".
    struct Case { const char* expression; const char* result; };
    // Values are reduced to one byte: 300 gives 300 - 256 = 44, 12.9 gives 12, -1 gives ff.
    // Reading past the end pads with zeros: getRange(2, 5) on four bytes yields 03 04 and three
    // zeros. The added '' turns the returned String object into a plain Lua text that can be
    // compared.
    const Case cases[] =
    {
        { "TreskLuaMemoryBlock({240, 67, 16, 247}):toHexString(1) + ''",   "f0 43 10 f7" },
        { "TreskLuaMemoryBlock({240, 67, 16, 247}):toHexString(2) + ''",   "f043 10f7" },
        { "TreskLuaMemoryBlock({240, 67, 16, 247}):toHexString(0) + ''",   "f04310f7" },
        { "TreskLuaMemoryBlock({300, 12.9}):getByte(0)",                   "44" },
        { "TreskLuaMemoryBlock({300, 12.9}):getByte(1)",                   "12" },
        { "TreskLuaMemoryBlock({-1, 256, 1e20, 0/0}):toHexString(1) + ''", "ff 00 ff 00" },
        { "TreskLuaMemoryBlock('not a table'):getSize()",                  "0" },
        { "TreskLuaMemoryBlock():getSize()",                               "0" },
        { "TreskLuaMemoryBlock(3, false):toHexString(0) + ''",             "000000" },
        { "(function() local m = TreskLuaMemoryBlock({1, 2}) m:setByte(0, 511) return m:getByte(0) end)()", "255" },
        { "TreskLuaMemoryBlock({1, 2, 3, 4}):getRange(2, 5):toHexString(0) + ''",  "0304000000" },
        { "TreskLuaMemoryBlock({1, 2, 3, 4}):getRange(9, 2):toHexString(0) + ''",  "0000" },
        { "TreskLuaMemoryBlock({97, 98, 99, 0, 100}):toString() + ''",     "abc" },
        { "TreskLuaMemoryBlock():toString() + ''",                         "" },
        { "TreskLuaMemoryBlock({97, 7, 98}):toSafeString() + ''",          "a b" },
        { "TreskLuaMemoryBlock({97, 9, 98}):toSafeString() + ''",          "a\tb" },
        { "(function() local m = TreskLuaMemoryBlock({1, 2, 3, 4}) m:removeSection(1, 10) return m:getSize() end)()", "1" },
        { "(function() local m = TreskLuaMemoryBlock({1, 2, 3, 4}) m:removeSection(1, 2) return m:toHexString(0) + '' end)()", "0104" },
        { "(function() local m = TreskLuaMemoryBlock({9}) m:loadFromHexString('f0 7F') return m:getByte(0) .. ' ' .. m:getByte(1) .. ' ' .. m:getSize() end)()", "240 127 2" },
        { "(function() local m = TreskLuaMemoryBlock() m:loadFromHexString('f0 7F 3') return m:getSize() end)()", "2" },
        { "(function() local m = TreskLuaMemoryBlock() m:append({1, 2}) m:append(TreskLuaObjectWrapper({3})) m:append(260) "
          "return m:toHexString(0) + '' end)()",                           "01020304" },
        { "(function() local m = TreskLuaMemoryBlock() local ok = pcall(function() m:append({1, 'x', 2}) end) "
          "return tostring(ok) .. ' ' .. (m:toHexString(0) + '') end)()",  "false 01" },
        { "pcall(TreskLuaMemoryBlock, {1, 'x'})",                          "false" },
        { "(function() local m, s = TreskLuaMemoryBlock({1, 2, 3, 4}), TreskLuaMemoryBlock({8, 9}) m:copyFrom(s, 3, 2) return m:toHexString(0) + '' end)()", "01020308" },
        { "(function() local m, d = TreskLuaMemoryBlock({1, 2}), TreskLuaMemoryBlock({7, 7, 7}) m:copyTo(d, 1, 3) return d:toHexString(0) + '' end)()", "020000" },
        { "(function() local m, s = TreskLuaMemoryBlock({1, 2}), TreskLuaMemoryBlock({8, 9}) m:insert(s, 1, 9) return m:toHexString(0) + '' end)()", "010208" },
        { "(function() local m = TreskLuaMemoryBlock({1, 2}) m:insert(m, 2, 1) return m:toHexString(0) + '' end)()", "01010202" },
        { "class_info(TreskLuaMemoryBlock({65}):toHexString(1)).name",     "String" },
        { "class_info(TreskLuaMemoryBlock({65}):toString()).name",         "String" },
        { "class_info(TreskLuaMemoryBlock({65}):toSafeString()).name",     "String" },
        { "class_info(TreskLuaMemoryBlock({65}):getRange(0, 1)).name",     "TreskLuaMemoryBlock" },
    };

    for (auto& c : cases)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;

    // Clipping, padding and errors caught by pcall are all normal results, so the whole table must
    // leave the log without a Lua error.
    EXPECT_TRUE (luaErrors().isEmpty());
}

TEST_F (TreskLuaMemoryBlockTest, PositionsOutsideTheBlockAreLogged)
{
    struct Case { const char* expression; const char* result; const char* logged; };
    // With four bytes the last valid position is 3. A bad read answers 0 and a bad write leaves
    // the block as it was. The log shows -1 as it is for getByte, but as 4294967295 (2^32 - 1) for
    // setByte, where it is reported as an unsigned number.
    const Case cases[] =
    {
        { "TreskLuaMemoryBlock({1, 2, 3, 4}):getByte(4)",
          "0", "TreskLuaMemoryBlock::getByte position: 4 is beyond bounds of this memory block with size: 4" },
        { "TreskLuaMemoryBlock({1, 2, 3, 4}):getByte(-1)",
          "0", "TreskLuaMemoryBlock::getByte position: -1 is beyond bounds of this memory block with size: 4" },
        { "(function() local m = TreskLuaMemoryBlock({1, 2, 3, 4}) m:setByte(4, 1) return m:toHexString(0) + '' end)()",
          "01020304", "TreskLuaMemoryBlock::setByte position: 4 is beyond bounds of this memory block with size: 4" },
        { "(function() local m = TreskLuaMemoryBlock({1, 2, 3, 4}) m:setByte(-1, 1) return m:toHexString(0) + '' end)()",
          "01020304", "TreskLuaMemoryBlock::setByte position: 4294967295 is beyond bounds of this memory block with size: 4" },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;
        // Comparing the whole list demands exactly one line per case; luaErrors() has emptied the
        // capture after the case before.
        EXPECT_EQ (luaErrors(), juce::StringArray (c.logged)) << c.expression;
    }
}
