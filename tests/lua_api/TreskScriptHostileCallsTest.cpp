/*
 * Runs one-line Lua snippets against the bound framework classes and compares the text of each
 * outcome exactly. Every test hands a table of rows to expectRows, which runs a row in a protected
 * call and turns success or failure into one string. Rows that must fail stand beside rows that
 * must work, so the tables fix where a bound lies as well as that it exists. The rows share one
 * Lua state, so they keep their values in locals; the byte limit test also lowers a limit outside
 * that state and has to put it back.
 */
#include "TreskScriptBindingsFixture.h"

#include "lua_api/TreskLuaLimits.h"

/** Hostile calls of the framework classes that are bound straight through, in
    the panel's own state: each ends in the Lua error naming the argument, or
    in a capped result, and the sanitizers see nothing. */
class TreskScriptHostileCallsTest : public TreskScriptBindingsTest
{
protected:
    // code is the body of a Lua function, so a row whose result matters needs its own return.
    // outcome is the whole expected string, including the true or false in front.
    struct Row { const char* code; const char* outcome; };

    /** "true|<result>" or "false|<error message>" of each row's code. */
    void expectRows (std::initializer_list<Row> rows)
    {
        // The protected call is inside the snippet, so eval receives ordinary text for a failure
        // too. The code "return String('abcabc'):indexOf(1, 'a')" gives "true|3", and an empty
        // string result gives "true|" with nothing after the bar. Because the match is exact, an
        // error message must come without a script position in front. EXPECT_EQ lets the remaining
        // rows run after a mismatch. The code is joined into one line, so a Lua comment in a row
        // would swallow the closing part.
        for (auto& row : rows)
            EXPECT_EQ (eval (std::string ("(function() local ok, result = pcall(function() ") + row.code
                             + " end) return tostring(ok) .. '|' .. tostring(result) end)()"),
                       row.outcome) << row.code;
    }
};

// Two kinds of message are expected. Where a member sets its own bounds, the error names the
// argument, such as channel or start. Where the number does not fit the argument's type, it gives
// a position, which does not count the object before the colon: the index passed to
// StringArray:get is argument 1.
TEST_F (TreskScriptHostileCallsTest, IntegerArgumentsOutsideWhatTheMemberTakesAreErrors)
{
    // An extreme value is not an error by itself. clear(-5, 10) covers samples -5 to 4 and so
    // removes the event at 0, removeRange(1, 5) on three entries stops at the end and leaves one,
    // and dropping 2^31 - 1 characters leaves an empty text. A fraction is cut off: substring(2.7)
    // starts at 2 and gives "cdef".
    expectRows ({
        // Members that subtract from, add to or count down from an argument.
        { "return MidiMessage.controllerEvent(-2^31, 7, 1)",           "false|MidiMessage:controllerEvent: channel out of range (-2147483648)" },
        { "return MidiMessage.programChange(-2^31, 1)",                "false|MidiMessage:programChange: channel out of range (-2147483648)" },
        { "return MidiMessage.programChange(17, 1)",                   "false|MidiMessage:programChange: channel out of range (17)" },
        { "return MidiMessage.controllerEvent(16, 7, 1):getChannel()", "true|16" },
        { "MidiBuffer():clear(-2^31, 1)",                              "false|MidiBuffer:clear: start out of range (-2147483648)" },
        { "MidiBuffer(MidiMessage(144, 60, 1, 0)):clear(0, 2^31 - 1)", "false|MidiBuffer:clear: count out of range (2147483647)" },
        { "local b = MidiBuffer(MidiMessage(144, 60, 1, 0)) b:clear(-5, 10) return b:getNumEvents()", "true|0" },
        { "StringArray('x'):addArray(StringArray('y'), 2^31 - 1, 10)", "false|StringArray:addArray: start out of range (2147483647)" },
        { "return StringArray('x'):joinIntoString(',', 1, 2^31 - 1)",  "false|StringArray:joinIntoString: count out of range (2147483647)" },
        { "StringArray('x'):removeRange(1, 2^31 - 1)",                 "false|StringArray:removeRange: count out of range (2147483647)" },
        { "local a = StringArray('x') a:add('y') a:add('z') a:removeRange(1, 5) return a:size()", "true|1" },
        { "return String('abc'):indexOf(-2^31, 'a')",                  "false|String:indexOf: start out of range (-2147483648)" },
        { "return String('abc'):indexOf(-1, 'a')",                     "false|String:indexOf: start out of range (-1)" },
        { "return String('abcabc'):indexOf(1, 'a')",                   "true|3" },
        { "return String('abc'):dropLastCharacters(-2^31)",            "false|String:dropLastCharacters: count out of range (-2147483648)" },
        { "return String('abc'):dropLastCharacters(2^31 - 1)",         "true|" },

        // Numbers that the argument's own type cannot hold: luabind would
        // cast them unchecked (a size from -1, an int from 2^31 or NaN).
        { "local s = String('a') s:append('x', -1)",                   "false|String:append: count out of range (-1)" },
        { "local s = String('a') s:append('xyz', 2) return s:length()", "true|3" },
        { "return String('abc'):substring(2^31)",                      "false|String:substring: argument 1 out of range (2147483648)" },
        { "return String('abcdef'):substring(2.7)",                    "true|cdef" },
        { "return StringArray('a'):get(0/0)",                          "false|StringArray:get: argument 1 out of range (nan)" },
        { "return MidiMessage(144, 60, 1/0, 0)",                       "false|MidiMessage:MidiMessage: argument 3 out of range (inf)" },
        { "return ValueTree('t'):getChild(-2^31 - 1)",                 "false|ValueTree:getChild: argument 1 out of range (-2147483649)" },
        { "return String('abc', -1)",                                  "false|String:String: count out of range (-1)" },
        { "return String('x'):quoted(2^32)",                           "false|String:quoted: argument 1 out of range (4294967296)" },
    });
}

// The bounds follow the work or the size of the result, not one argument alone: an empty text may
// be repeated 2^31 - 1 times, while 'ab' may not be repeated 2^30 times. Each group also has small
// inputs with known answers, so a bound or a replaced algorithm that changes ordinary results
// shows up here.
TEST_F (TreskScriptHostileCallsTest, WorkThatOneCallControlsIsCapped)
{
    // BigInteger sizes are counted in bits, the highest set bit plus one. setBit(16383) makes an
    // operand of 16384 bits, which is multiplied; setBit(16384) makes 16385, which is refused. The
    // small results can be checked by hand: 3^5 = 243 leaves 5 modulo 7, 3 * 5 = 15 leaves 1, so 5
    // is the inverse of 3, and 6 shares a factor with 9, so it has no inverse and gives 0. Token
    // lists end with an empty entry when the text ends in a separator, hence size 1 after every
    // 'x' is removed.
    expectRows ({
        { "return String.repeatedString('ab', 2^30)",                  "false|String:repeatedString: count out of range (1073741824)" },
        { "return String.repeatedString('ab', 3)",                     "true|ababab" },
        { "return String.repeatedString('', 2^31 - 1)",                "true|" },
        { "return String('x'):paddedLeft(32, 2^31 - 1)",               "false|String:paddedLeft: length out of range (2147483647)" },
        { "return String('x'):paddedRight(32, 2^31 - 1)",              "false|String:paddedRight: length out of range (2147483647)" },
        { "return String('x'):paddedLeft(48, 3)",                      "true|00x" },

        { "local a, m = BigInteger(3), BigInteger(1) m:setBit(100000) a:exponentModulo(BigInteger(5), m)",
                                                                       "false|BigInteger:exponentModulo: modulus out of range (100001)" },
        { "local a = BigInteger(3) a:exponentModulo(BigInteger(5), BigInteger(7)) return a:toInteger()", "true|5" },
        { "local a = BigInteger(1) a:setBit(100000) return a * a",     "false|BigInteger:__mul: operand out of range (100001)" },
        { "local a = BigInteger(1) a:setBit(16383) return (a * a):getHighestBit()", "true|32766" },
        { "local a = BigInteger(1) a:setBit(16384) return a * BigInteger(3)", "false|BigInteger:__mul: operand out of range (16385)" },
        { "local a = BigInteger(1) a:setBit(100000) return a / BigInteger(3)", "false|BigInteger:__div: operand out of range (100001)" },
        { "local a = BigInteger(1) a:setBit(100000) a:divideBy(BigInteger(3), BigInteger())", "false|BigInteger:divideBy: value out of range (100001)" },
        { "local a = BigInteger(1) a:setBit(100000) return BigInteger(6):findGreatestCommonDivisor(a)",
                                                                       "false|BigInteger:findGreatestCommonDivisor: operand out of range (100001)" },
        { "local a, b = BigInteger(1), BigInteger(1) a:setBit(40) b:setRange(0, 40, true) return a:findGreatestCommonDivisor(b):toInteger()", "true|1" },
        { "return BigInteger(-12):findGreatestCommonDivisor(BigInteger(18)):toInteger()", "true|6" },
        { "return BigInteger(12):findGreatestCommonDivisor(BigInteger(0)):toInteger()",   "true|12" },
        { "local m = BigInteger(1) m:setBit(5000) BigInteger(3):inverseModulo(m)",      "false|BigInteger:inverseModulo: modulus out of range (5001)" },
        { "local a = BigInteger(1) a:setRange(0, 5000, true) return a:toString(10, 1)", "false|BigInteger:toString: value out of range (5000)" },
        { "local a = BigInteger() a:parseString(string.rep('9', 20000), 10)", "false|BigInteger:parseString: text out of range (20000)" },
        // The framework's inverse adds the modulus to its result once for
        // every multiple it is below zero: here about 2^31 times.
        { "local a, m = BigInteger(), BigInteger() a:parseString('1fffffff', 16) m:parseString('ffffffdf', 16) "
          "a:inverseModulo(m) return a:toString(16, 1)",               "true|5c28f5b7" },
        { "local a = BigInteger(3) a:inverseModulo(BigInteger(7)) return a:toInteger()",  "true|5" },
        { "local a = BigInteger(-3) a:inverseModulo(BigInteger(7)) return a:toInteger()", "true|2" },
        { "local a = BigInteger(6) a:inverseModulo(BigInteger(9)) return a:toInteger()",  "true|0" },

        { "return panel:getModulatorsWildcard(string.rep('*', 200000), false)",
                                                                       "false|TreskPanel:getModulatorsWildcard: pattern out of range (200000)" },
        { "return panel:getModulatorsWildcard(string.rep('*', 200000), 'name', false)",
                                                                       "false|TreskPanel:getModulatorsWildcard: pattern out of range (200000)" },
        { "return String('abc'):matchesWildcard(string.rep('*', 200000), false)",
                                                                       "false|String:matchesWildcard: pattern out of range (200000)" },
        // Within the length: the framework's matcher tries every split.
        { "return String(string.rep('a', 60)):matchesWildcard(string.rep('*a', 30) .. 'b', false)", "true|false" },
        { "return String(string.rep('a', 60)):matchesWildcard(string.rep('*a', 30), false)",        "true|true" },

        { "return bit.tohex(1, 2^31)",                                 "false|bit.tohex: count out of range (2147483648)" },
        { "return bit.tohex(1, -9)",                                   "false|bit.tohex: count out of range (-9)" },
        { "return bit.tohex(255, -4)",                                 "true|00FF" },
        { "return bit.tohex(255)",                                     "true|000000ff" },

        // The framework removes entries one by one, moving all later ones.
        { "local a = StringArray() a:addTokens(string.rep('x ', 50000), false) a:removeString('x', false) return a:size()", "true|1" },
        { "local a = StringArray() a:addTokens(string.rep(' ', 50000), false) a:removeEmptyStrings(false) return a:size()", "true|0" },
        { "local a = StringArray() a:addTokens('a  \t b', ' ', '') a:removeEmptyStrings(true) return a:joinIntoString(',', 0, -1)", "true|a,b" },
        { "local a = StringArray() a:addTokens('a  \t b', ' ', '') a:removeEmptyStrings(false) return a:joinIntoString(',', 0, -1)", "true|a,\t,b" },
        { "local a = StringArray() a:addTokens(string.rep('a B b A ', 3), false) a:removeDuplicates(true) return a:joinIntoString(',', 0, -1)", "true|a,B," },
        { "local a = StringArray() a:addTokens(string.rep('a B b A ', 3), false) a:removeDuplicates(false) return a:joinIntoString(',', 0, -1)", "true|a,B,b,A," },
        { "local a = StringArray() a:addTokens(string.rep('x ', 100000), false) a:removeDuplicates(false) return a:size()", "true|2" },
        { "local a = StringArray('A') a:add('b') a:add('a') a:removeString('a', true) return a:joinIntoString(',', 0, -1)", "true|b" },

        { "return String(1.5, 1e8)",                                   "false|String:String: decimal places out of range (100000000)" },
        { "return String(1.5, 2^31 - 1)",                              "false|String:String: decimal places out of range (2147483647)" },
        { "return String(3.14159, 2) + ''",                            "true|3.14" },
        { "return String(3.14159, 20) + ''",                           "true|3.14158999999999988262" },
    });
}

// The default has to be checked before the limit is lowered, as maxBytes would then no longer
// report it.
TEST_F (TreskScriptHostileCallsTest, TextsBlocksAndListsStopAtTheByteLimit)
{
    // The limit is the file limit; at a lower one the same code shows the cap
    // without making hundreds of megabytes.
    EXPECT_EQ (TreskLuaLimits::maxBytes(), (size_t) 256 * 1024 * 1024);

    // Ties the lowered limit to the scope. The ASSERT_TRUE below can leave the test early, and the
    // limit does not belong to the fixture, so without the destructor it would carry over into
    // later tests.
    struct LoweredLimit
    {
        // 1000 lies between the 600 bytes of one big text and the 1200 of two, so each row can
        // cross the limit with a single operation.
        LoweredLimit()  { TreskLuaLimits::setMaxBytesForTests (1000); }
        ~LoweredLimit() { TreskLuaLimits::setMaxBytesForTests (0); }
    } lowered;

    // A global, so that every row can use it. It is made under the lowered limit and has to fit
    // within it.
    ASSERT_TRUE (run ("big = string.rep('x', 600)"));

    // The number in a message is the size the result would have: 600 + 600 = 1200 for a sum, and
    // 600 + 1 + 600 = 1201 for a join with a comma. replace reports 1001 and not 1200, since its
    // count stops at the first byte over the limit. A list added to itself doubles, so ten passes
    // would make 1024 entries; the loop is refused well before that. 200 tokens that each end in a
    // space count as 201 because of the empty one at the end. MemoryBlock(1001) is one byte over.
    expectRows ({
        { "return String(big) + big",                                  "false|String:__add: length out of range (1200)" },
        { "return #(String(big) + 'y')",                               "true|601" },
        { "local s = String(big) s:append(s, 1000)",                   "false|String:append: length out of range (1200)" },
        { "return String(big):replaceSection(0, 0, big)",              "false|String:replaceSection: length out of range (1200)" },
        { "return String(big):replace('x', 'yy', false)",              "false|String:replace: length out of range (1001)" },
        { "return #String(string.rep('x', 400)):replace('x', 'yy', false)", "true|800" },
        { "return String.repeatedString(big, 2)",                      "false|String:repeatedString: count out of range (2)" },
        { "local a = StringArray(big) a:add(big) return a:joinIntoString(',', 0, -1)",
                                                                       "false|StringArray:joinIntoString: length out of range (1201)" },
        { "local a = StringArray('x') for i = 1, 10 do a:addArray(a, 0, -1) end",
                                                                       "false|StringArray:addArray: count out of range (64)" },
        { "return StringArray():addTokens(string.rep('x ', 200), false)", "false|StringArray:addTokens: count out of range (201)" },
        { "return StringArray():addLines(string.rep('x\\n', 200))",      "false|StringArray:addLines: count out of range (201)" },
        { "return StringArray():addTokens(string.rep('x ', 100), false)", "true|101" },
        { "local m = MemoryBlock(600) m:append(m)",                    "false|MemoryBlock:append: size out of range (1200)" },
        { "local m = MemoryBlock(600) m:insert(m, 0)",                 "false|MemoryBlock:insert: size out of range (1200)" },
        { "return MemoryBlock(1001)",                                  "false|MemoryBlock:MemoryBlock: size out of range (1001)" },
    });
}

// These rows expect success: the danger lies in what a call reads while it changes or frees the
// same storage, so the contents are compared and not only the size.
TEST_F (TreskScriptHostileCallsTest, BoundClassesKeepTheirOwnDataAlive)
{
    // The second addArray row starts at index 4 and asks for 5 entries, but only x5 and x6 are
    // left, so the list ends with those two. Six entries are added one by one first, so that the
    // list has to grow while it is its own source. The toUTF8 row drops the String and collects
    // before it reads t.
    expectRows ({
        // The framework adds the entries by reference into the source, which
        // its own growth frees.
        { "local a = StringArray() for i = 1, 6 do a:add('x' .. i) end a:addArray(a, 0, -1) return a:joinIntoString(',', 0, -1)",
          "true|x1,x2,x3,x4,x5,x6,x1,x2,x3,x4,x5,x6" },
        { "local a = StringArray() for i = 1, 6 do a:add('x' .. i) end a:addArray(a, 4, 5) return a:joinIntoString(',', 0, -1)",
          "true|x1,x2,x3,x4,x5,x6,x5,x6" },
        // A pointer into the text would outlive it.
        { "local s = String('abc') local t = s:toUTF8() s = nil collectgarbage() return type(t) .. ':' .. t", "true|string:abc" },
        // An empty range has no storage to copy into.
        { "return TreskLuaMemoryBlock({1, 2, 3}):getRange(0, 0):getSize()", "true|0" },
        { "return MemoryBlock({1, 2, 3}):getRange(0, 0):getSize()",     "true|0" },
        { "return MemoryBlock():getRange(0, 0):getSize()",              "true|0" },
    });
}

// The doubled backslashes leave the escapes for Lua to read, so '\\255' becomes one byte. That
// byte is not valid UTF-8 and is taken as character 255, which is written back as c3 bf; the valid
// pair 195, 169 stays c3 a9 and counts as one character. The cut-off sequence 240, 159 counts as
// two. In the nil rows an inner pcall catches the error, so the outcome starts with true, and the
// match keeps the message only up to its first comma.
TEST_F (TreskScriptHostileCallsTest, MalformedUtf8IsReadWithinItsBytes)
{
    // Read as UTF-8 in place, a lead byte would step the framework past the
    // end of the Lua string; such a string counts one character per byte.
    expectRows ({
        { "return MemoryBlock.fromLuaStringToAscii('\\255\\254'):toHexString(1)", "true|20 20" },
        { "return MemoryBlock.fromLuaString('\\255'):toHexString(1)",              "true|c3 bf" },
        { "return MemoryBlock.fromLuaString('\\195\\169'):toHexString(1)",         "true|c3 a9" },
        { "return StringRef('\\240\\159'):length()",                               "true|2" },
        { "return String('a\\255'):length()",                                      "true|2" },
        { "return String('\\195\\169'):length()",                                  "true|1" },
        { "return String('abc'):indexOf('\\248')",                                 "true|-1" },
        // A character pointer takes no nil.
        { "local ok, e = pcall(function() return String('a'):compare(nil) end) return tostring(ok) .. ' ' .. e:match('^[^,]*')",
          "true|false No matching overload found" },
        { "local ok, e = pcall(function() return String('a'):equalsIgnoreCase(nil) end) return tostring(ok) .. ' ' .. e:match('^[^,]*')",
          "true|false No matching overload found" },
        { "return String('a'):compare(String('b'))",                               "true|-1" },
    });
}
