// The string library's matching and string.rep of the scripts' states
// (TreskLuaPatterns) against Lua 5.1's own, kept from before the
// replacement: every value each call returns, and every error text, over a
// table of cases for each feature and each error, and over random short
// subjects and patterns (a fixed seed). Then what 5.1 lacks: the bound on
// nesting, plain searches in linear time, and string.rep's bounds.

#include <gtest/gtest.h>

// Lua's headers carry no linkage guard of their own. Without this block the linker would look for
// C++ names in a library built as C.
extern "C"
{
#include <lua.h>
#include <lauxlib.h>
#include <lualib.h>
}

#include "lua/TreskLuaPatterns.h"
#include "lua_api/TreskLuaLimits.h"

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

namespace
{
    namespace treskPatternsTest
    {
        // Runs a case with one set of the functions in the string table (and
        // so behind the strings' methods), then with the other; show gives
        // each returned value with its type.
        const char* const harness = R"lua(
            local names = { "find", "match", "gmatch", "gsub", "gfind", "rep" }
            local lua51, ours = lua51, ours

            local function use (set)
                for _, name in ipairs (names) do string[name] = set[name] end
            end

            local function pack (...) return { n = select ("#", ...), ... } end

            local function show (r)
                local parts = {}
                for i = 1, r.n do
                    local v, t = r[i], type (r[i])
                    if t == "string" then parts[i] = string.format ("%q", v)
                    elseif t == "number" then parts[i] = string.format ("%.17g", v)
                    elseif t == "boolean" or t == "nil" then parts[i] = tostring (v)
                    else parts[i] = t end
                end
                return r.n .. ":" .. table.concat (parts, ",")
            end

            -- What each call of an iterator gives, up to its first nil.
            function collect (f, s, c)
                local steps = {}
                for i = 1, 300 do
                    local r = pack (f (s, c))
                    steps[#steps + 1] = show (r)
                    if r[1] == nil then break end
                end
                return table.concat (steps, " ; ")
            end

            -- Replacements of gsub that look at what they get.
            function replaceFunction (...)
                local n = select ("#", ...)
                local first = ...
                if first == "a" then return nil end
                if first == "b" then return false end
                if first == "1" then return 42 end
                if first == "c" then return {} end
                local parts = {}
                for i = 1, n do parts[i] = tostring ((select (i, ...))) end
                return "<" .. table.concat (parts, "|") .. ">"
            end
            replaceTable = { a = "A", b = false, ab = 12, ["("] = "[", c = {}, [""] = "E" }

            -- The results of the function under the set, and ours again.
            function runWith (set, f)
                use (set)
                local results = show (pack (pcall (f)))
                use (ours)
                return results
            end
        )lua";

        // Has to stay equal to the names list at the top of the harness. keepFunctions copies by
        // this array and the harness's use copies back by its own list, so a name present only
        // there would be nil in both sets and use would remove that function from string.
        const char* const replacedNames[] = { "find", "match", "gmatch", "gsub", "gfind", "rep" };

        /** A bare state with the standard libraries: 5.1's functions kept in
            the table lua51, ours installed and kept in ours. */
        struct State
        {
            State()
            {
                L = luaL_newstate();
                luaL_openlibs (L);

                // Copies before install overwrites the entries of string. Taken afterwards, lua51
                // would hold our functions too, and the comparisons would pass by comparing ours
                // with itself.
                keepFunctions ("lua51");
                TreskLuaPatterns::install (L);
                keepFunctions ("ours");

                // The harness reads the globals lua51 and ours into locals as it runs, so both
                // tables have to exist by now.
                if (luaL_dostring (L, harness) != 0)
                    ADD_FAILURE() << lua_tostring (L, -1);
            }

            ~State() { lua_close (L); }

            // Stores the functions that string holds at this moment in a new global table. It
            // copies references, so a later change to string leaves the table as it was.
            void keepFunctions (const char* table)
            {
                lua_newtable (L);
                lua_getglobal (L, "string");
                for (auto* name : replacedNames)
                {
                    // The new table lies below string: it is at -2 here and at -3 once the
                    // function is pushed, which is why setfield uses -3. setfield pops the
                    // function, so each round starts with the same stack.
                    lua_getfield (L, -1, name);
                    lua_setfield (L, -3, name);
                }
                lua_pop (L, 1);
                lua_setglobal (L, table);
            }

            /** The results of the expression (one function, called with each
                set) under 5.1's functions and under ours. */
            std::pair<std::string, std::string> both (const std::string& expression)
            {
                // An expression with a syntax error returns two different texts, so the caller's
                // comparison fails. Returning the same message twice would let a mistyped case
                // pass.
                if (! load (expression))
                    return { "does not compile: " + popText(), "" };

                // Both runs use the one compiled function that load left on the stack, and 5.1
                // goes first. A global the expression set in the first run would still be there in
                // the second, so cases should leave no state behind.
                auto expected = runWith ("lua51");
                auto got = runWith ("ours");
                lua_pop (L, 1);
                return { expected, got };
            }

            /** The results of the expression under ours alone. */
            std::string eval (const std::string& expression)
            {
                if (! load (expression))
                    return "does not compile: " + popText();

                auto got = runWith ("ours");
                lua_pop (L, 1);
                return got;
            }

            bool load (const std::string& expression)
            {
                // The return makes the chunk hand back all values of the expression, so show can
                // count them: string.find ('hello', 'l') gives two, which with pcall's true are
                // listed as 3:true,3,3.
                const auto code = "return " + expression;
                // The = makes Lua use the name as it stands, so positions in error texts read
                // case:1: and do not quote the source of the expression.
                return luaL_loadbuffer (L, code.data(), code.size(), "=case") == 0;
            }

            /** Runs the function on top of the stack, which stays. */
            std::string runWith (const char* set)
            {
                // This is the harness's function of the same name. It puts the chosen set into
                // string, calls the case in a pcall, and puts ours back even after an error.
                lua_getglobal (L, "runWith");
                lua_getglobal (L, set);
                // After the two pushes the case's function is at -3. lua_pcall consumes the copy,
                // so the original remains for the second run in both.
                lua_pushvalue (L, -3);

                if (lua_pcall (L, 2, 1, 0) != 0)
                    return "the harness failed: " + popText();

                return popText();
            }

            std::string popText()
            {
                // Asking for the length keeps what follows a zero byte, which a std::string built
                // from the pointer alone would cut off.
                size_t length = 0;
                const char* text = lua_tolstring (L, -1, &length);
                // A null pointer means that the value is neither a string nor a number, such as an
                // error table; a std::string must not be built from it.
                std::string result = text != nullptr ? std::string (text, length) : std::string ("(no text)");
                // Popped only after the copy: once the value is off the stack, Lua may collect the
                // string and free the bytes that text points to.
                lua_pop (L, 1);
                return result;
            }

            lua_State* L = nullptr;
        };

        /** A Lua string literal of any bytes. */
        std::string luaLiteral (const std::string& bytes)
        {
            std::string out = "\"";
            // unsigned char keeps bytes from 128 up positive: isalnum is undefined for most
            // negative values, and byte 200 has to be written as 200.
            for (unsigned char c : bytes)
            {
                if (std::isalnum (c) || c == ' ')
                {
                    out += (char) c;
                }
                else
                {
                    char code[8];
                    // Three digits every time, because Lua reads up to three after a backslash. A
                    // zero byte followed by 1 becomes \0001, which reads as those two bytes;
                    // written \01 it would be one byte of value 1. Quotes and backslashes go this
                    // way too, so nothing in the bytes can end the literal.
                    std::snprintf (code, sizeof (code), "\\%03u", (unsigned) c);
                    out += code;
                }
            }
            return out + "\"";
        }

        /** A small generator of its own, the same on every platform. */
        struct Random
        {
            std::uint64_t state;
            // A 64-bit linear congruential step; the unsigned product wraps by definition. The
            // shift keeps the upper 31 bits, since the low bits of such a generator repeat after
            // short periods, so the result is below 2^31.
            std::uint32_t next() { state = state * 6364136223846793005ull + 1442695040888963407ull; return (std::uint32_t) (state >> 33); }
            // Gives 0 to n - 1, so below (11) can be 10 but not 11. n has to be positive: zero
            // would divide by zero.
            int below (int n) { return (int) (next() % (std::uint32_t) n); }
            template <class T, size_t N> const T& pick (const T (&items)[N]) { return items[below ((int) N)]; }
        };
    }
}

// Checks what the comparisons rest on: the two sets differ, string and the strings' methods reach
// ours, and show writes results in the form that the later tests spell out.
TEST (TreskLuaPatternsTest, TheStateHasOurFunctionsAndTheStringsMethodsReachThem)
{
    using namespace treskPatternsTest;

    State state;

    for (auto* name : replacedNames)
    {
        SCOPED_TRACE (name);
        const std::string expression = std::string ("rawequal (string.") + name + ", ours." + name + ")";
        EXPECT_EQ (state.eval (expression), "2:true,true");
        // Must be false for each name. If lua51 held our function, that name would be compared
        // with itself in the tests below.
        EXPECT_EQ (state.eval (std::string ("rawequal (lua51.") + name + ", ours." + name + ")"), "2:true,false");
    }

    // Method calls on strings look in the metatable's __index, which is the string table itself,
    // so replacing the entries there serves ('x'):find as well as string.find.
    EXPECT_EQ (state.eval ("rawequal (getmetatable ('').__index.find, ours.find)"), "2:true,true");
    EXPECT_EQ (state.eval ("rawequal (string.gfind, string.gmatch)"), "2:true,true");

    // A few results written out, so that the comparisons compare something.
    EXPECT_EQ (state.eval ("('hello'):find ('l+')"), "3:true,3,4");
    EXPECT_EQ (state.eval ("string.gsub ('abc', '%w', '%0%0')"), "3:true,\"aabbcc\",3");
    // Text is quoted twice here: collect lists each step through show, and show then quotes the
    // joined list with %q, hence the escaped quotes. The closing 0: is the iterator's last call,
    // which returns no value at all.
    EXPECT_EQ (state.eval ("collect (string.gmatch ('k=v, x=y', '(%w+)=(%w+)'))"),
               "2:true,\"2:\\\"k\\\",\\\"v\\\" ; 2:\\\"x\\\",\\\"y\\\" ; 0:\"");
    // A failed case shows pcall's false and the message, two values. The position case:1: is part
    // of the message, so the comparisons also hold ours to naming the same caller and line.
    EXPECT_EQ (state.eval ("string.find ('a', '[a')"), "2:false,\"case:1: malformed pattern (missing ']')\"");
}

// The expected values come from running 5.1 and are not written here. A new case belongs in this
// table only if both sets are meant to agree; the bound on nesting has a test of its own below.
TEST (TreskLuaPatternsTest, EveryFeatureAndEveryErrorGivesWhatLua51Gives)
{
    using namespace treskPatternsTest;

    // Each entry is Lua source inside a C++ literal. \\0 therefore reaches Lua as the escape \0
    // and becomes a zero byte only there; a real zero byte would end the const char* early.
    // Results that are tables or functions are shown by type alone, since their addresses could
    // differ between the two runs.
    const char* const cases[] =
    {
        // find: plain, init, the plain flag, special bytes after a zero byte
        "string.find ('hello world', 'o w')",
        "string.find ('hello', 'l')",
        "string.find ('hello', 'xyz')",
        "string.find ('hello', '')",
        "string.find ('', '')",
        "string.find ('', 'a')",
        "string.find ('hello', '', 10)",
        "string.find ('hello', '', 6)",
        "string.find ('hello', 'l', 4)",
        "string.find ('hello', 'l', -1)",
        "string.find ('hello', 'l', -2)",
        "string.find ('hello', 'h', -100)",
        "string.find ('hello', 'h', 0)",
        "string.find ('hello', 'o', 5)",
        "string.find ('hello', 'o', 6)",
        "string.find ('hello', 'l', 1e300)",
        "string.find ('hello', 'l', -1e300)",
        "string.find ('hello', 'l', 0/0)",
        "string.find ('hello', 'l', '2')",
        "string.find ('hello', 'l', 2.9)",
        "string.find ('a.b', '.', 1, true)",
        "string.find ('a.b', '.', 2, true)",
        "string.find ('a+b', '+', 1, 1)",
        "string.find ('a+b', 'a+', 1, false)",
        "string.find ('a+b', 'a+', 1, nil)",
        "string.find ('a(b', '(', 1, true)",
        "string.find ('a%b', '%', 1, true)",
        "string.find ('a\\0.b', '\\0.')",
        "string.find ('a\\0.b', '\\0.', 1, true)",
        "string.find ('ab\\0cd', 'b\\0c')",
        "string.find ('a)b', ')')",
        "string.find ('a]b', ']')",
        "string.find (12345, 34)",
        "string.find (12.5, '.', 1, true)",
        "('hello'):find ('l')",
        "string.find ('aaa', 'aa', 2)",
        "string.find ('abc', 'b', nil, true)",
        "string.find ('abc', '^', 10)",
        "string.find ('abc', '^c', -1)",
        "string.find ('abc', 'c$', -1)",
        "string.find (('ab'):rep (100) .. 'c', 'abc')",
        // find and match with patterns
        "string.find ('hello', 'l+')",
        "string.find ('hello', '^h')",
        "string.find ('hello', '^e')",
        "string.find ('hello', '^e', 2)",
        "string.find ('hello', 'o$')",
        "string.find ('hello', 'l$')",
        "string.find ('hello', '$')",
        "string.find ('hello', '^$')",
        "string.find ('', '^$')",
        "string.find ('a$b', '$b')",
        "string.find ('a$b', 'a$')",
        "string.find ('a^b', 'a^b')",
        "string.find ('hello', '(l)(l)')",
        "string.find ('hello', '()ll()')",
        "string.find ('hello', '(h)(e)(l)(l)(o)')",
        "string.match ('hello', '(h)(e)(l)(l)(o)')",
        "string.match ('hello', 'l+')",
        "string.match ('hello', '(l+)(o)')",
        "string.match ('hello', '()')",
        "string.match ('hello', '()', 3)",
        "string.match ('hello', '()', 10)",
        "string.match ('hello', '^(h)')",
        "string.match ('hello', 'x')",
        "string.match ('hello', 'hel')",
        "string.match ('hello', 'll', -3)",
        "string.match ('hello', 'll', 4)",
        "string.match ('hello', '', 3)",
        "string.match ('hello', 'l', 0)",
        "string.match ('hello', 'l', 1, true)",
        "string.match ('a)b', 'a)')",
        "string.match ('a]b', 'a]')",
        "string.match ('ab\\0c', 'b\\0x')",
        "string.match ('ab\\0c', 'b\\0')",
        "('key = value'):match ('(%w+)%s*=%s*(%w+)')",
        // classes
        "string.match ('  abc123  ', '%a+')",
        "string.match ('abc123', '%d+')",
        "string.match ('abc123', '%D+')",
        "string.match ('a\\tb\\nc', '%c')",
        "string.match ('Hello', '%l+')",
        "string.match ('Hello', '%u')",
        "string.match ('Hello', '%U+')",
        "string.match ('a, b', '%p')",
        "string.match ('a, b', '%P+')",
        "string.match ('a \\t\\n b', '%s+')",
        "string.match ('a \\t\\n b', '%S+')",
        "string.match ('__ab12__', '%w+')",
        "string.match ('ab12', '%W')",
        "string.match ('zz0x1fG', '%x+')",
        "string.match ('ab\\0cd', '%z')",
        "string.find ('ab\\0cd', '%z')",
        "string.match ('ab\\0cd', '%Z+')",
        "string.match ('a.b', '%.')",
        "string.match ('a%b', '%%')",
        "string.match ('a]b', '%]')",
        "string.match ('aqb', '%q')",
        "string.match ('\\200\\201', '.+')",
        "string.match ('\\200\\201a', '%A+')",
        // sets
        "string.match ('hello', '[aeiou]+')",
        "string.match ('hello', '[^aeiou]+')",
        "string.match ('hello', '[a-f]+')",
        "string.match ('hello', '[f-a]+')",
        "string.match ('x-y', '[a-]+')",
        "string.match ('x-y', '[-y]+')",
        "string.match ('a]b', '[]]')",
        "string.match ('a]b', '[^]]+')",
        "string.match ('a^b', '[%^]')",
        "string.match ('a^b', '[b^]+')",
        "string.match ('a1-b2', '[%a%d]+')",
        "string.match ('a1-b2', '[%a-]+')",
        "string.match ('a1-b2', '[%d-z]+')",
        "string.match ('a1-b2', '[^%d]+')",
        "string.match ('a%b', '[%%]')",
        "string.match ('abc]', '[a-c%]]+')",
        "string.match ('\\200\\250', '[\\128-\\255]+')",
        "string.match ('a-c', '[a%-c]+')",
        "string.match ('a\\0b', '[\\0a]')",
        "string.match ('a\\0b', '[%z]')",
        "string.find ('a\\0b', '[%Z]+', 2)",
        "string.match ('abc', '[]')",
        "string.match ('abc', '[^]')",
        "string.match ('abc', '[a')",
        "string.match ('abc', '[a%')",
        "string.match ('abc', '[a%]')",
        "string.match ('abc', '[')",
        "string.match ('abc', '[^')",
        "string.match ('x', 'x[')",
        "string.match ('y', 'x[')",
        "string.match ('', '[')",
        // repetitions
        "string.match ('aaab', 'a*')",
        "string.match ('aaab', 'a*b')",
        "string.match ('aaab', 'a-b')",
        "string.match ('aaab', 'a-')",
        "string.match ('aaab', 'a+')",
        "string.match ('baaa', 'a+')",
        "string.match ('aaab', 'a?a?')",
        "string.match ('ab', 'a?b')",
        "string.match ('b', 'a?b')",
        "string.match ('<a><b>', '<.->')",
        "string.match ('<a><b>', '<.*>')",
        "string.match ('aaa', '(a*)(a*)')",
        "string.match ('aaa', '(a-)(a*)')",
        "string.match ('aaa', '(a+)(a+)')",
        "string.match ('aaa', '(a?)(a-)$')",
        "string.match ('abc', 'a.-c')",
        "string.match ('abc', '.-$')",
        "string.match ('abc', '%a*%d?')",
        "string.match ('a*b', 'a%*b')",
        "string.match ('*', '*')",
        "string.match ('+a', '+a')",
        "string.match ('-a', '-a')",
        "string.match ('?a', '?a')",
        "string.match ('aa', 'a**')",
        "string.match ('a', '[a]*')",
        "string.match ('aab', '[a]-b')",
        "string.match ('aaa', 'a*$')",
        "string.match ('abab', '(ab)*')",
        // captures
        "string.match ('hello', '(h)(e)')",
        "string.match ('hello', '((h)(e))')",
        "string.match ('hello', '(h(e)(l))')",
        "string.match ('hello', '()(h)()')",
        "string.match ('hello', '(h)()(e)')",
        "string.match ('hello', '(')",
        "string.match ('hello', '(h')",
        "string.match ('hello', 'h)')",
        "string.match ('hello', ')')",
        "string.match ('hello', 'x)')",
        "string.find ('hello', '(h')",
        "string.find ('hello', '(x')",
        "string.match ('hello', '(()')",
        "string.match (('a'):rep (40), ('(a)'):rep (32))",
        "string.match (('a'):rep (40), ('(a)'):rep (33))",
        "string.match (('a'):rep (40), ('()'):rep (33))",
        "string.match (('a'):rep (40), ('(a)'):rep (32) .. 'b')",
        "string.find (('a'):rep (40), ('(a)'):rep (32))",
        "string.match ('', ('()'):rep (32))",
        // back-references
        "string.match ('hello', '(l)%1')",
        "string.match ('abab', '(ab)%1')",
        "string.match ('abac', '(ab)%1')",
        "string.match ('say \"hi\" or \\'no\\'', '([\"\\'])(.-)%1')",
        "string.match ('aa', '(a)%2')",
        "string.match ('aa', '(a)%0')",
        "string.match ('aa', '%1')",
        "string.match ('aa', '(a%1)')",
        "string.match ('aa', '()%1')",
        "string.match ('aaaa', '(a)(a)%2%1')",
        "string.match ('aaab', '(a*)b%1')",
        "string.match ('xx', '(x)%9')",
        // %b
        "string.match ('f(a(b)c)d', '%b()')",
        "string.match ('f(a(b)c d', '%b()')",
        "string.match ('[[x]]', '%b[]')",
        "string.match ('aaa', '%baa')",
        "string.match ('abba', '%bab')",
        "string.match ('x', '%b')",
        "string.match ('x', '%bx')",
        "string.match ('', '%b()')",
        "string.match ('(()', '%b()')",
        "string.match ('((a)', '%b()$')",
        "string.match ('(a)(b)', '%b()%b()')",
        "string.match ('(a)(b)', '(%b())*')",
        "string.gsub ('f(x) g(y)', '%b()', '[]')",
        // %f
        "string.find ('THE (quick) fox', '%f[%a]%a+')",
        "string.match ('THE (quick) fox', '%f[%l]%a+')",
        "string.gsub ('THE (quick) fox', '%f[%a]%a+', 'W')",
        "string.match ('hello world', '%f[%w]%w+$')",
        "string.match ('abc', '%f[%z]')",
        "string.find ('abc', '%f[%z]')",
        "string.find ('abc', '%f[^%z]')",
        "string.find ('a\\0b', '%f[%Z]', 2)",
        "string.find ('', '%f[a]')",
        "string.find ('', '%f[^a]')",
        "string.match ('abc', '%f')",
        "string.match ('abc', '%fa')",
        "string.match ('abc', '%f[a')",
        "string.match ('abc', '%f[]]')",
        "string.gsub ('one two', '%f[%w]', '|')",
        "string.gsub ('one two', '%f[%W]', '|')",
        // malformed patterns
        "string.match ('a%', 'a%')",
        "string.match ('b', 'a%')",
        "string.match ('x', '%')",
        "string.find ('x', '%')",
        "string.find ('x', 'x%')",
        "string.gsub ('x', '%', '')",
        "string.gsub ('', '%', '')",
        "string.gsub ('x', '[x', '')",
        // gmatch
        "collect (string.gmatch ('hello world from Lua', '%a+'))",
        "collect (string.gmatch ('k=v, x=y', '(%w+)=(%w+)'))",
        "collect (string.gmatch ('abc', ''))",
        "collect (string.gmatch ('', ''))",
        "collect (string.gmatch ('abc', 'a*'))",
        "collect (string.gmatch ('aaba', 'a*'))",
        "collect (string.gmatch ('abc', '()'))",
        "collect (string.gmatch ('abc', '.()'))",
        "collect (string.gmatch ('abcabc', 'b'))",
        "collect (string.gmatch ('aaaa', 'aa'))",
        "collect (string.gmatch ('^a^a', '^a'))",
        "collect (string.gmatch ('abc', '^a'))",
        "collect (string.gmatch ('abc', 'c$'))",
        "collect (string.gmatch ('abc$', 'c$'))",
        "collect (string.gmatch ('abc', 'x'))",
        "collect (string.gmatch ('abc', '[a'))",
        "collect (string.gmatch ('abc', '%'))",
        "collect (string.gmatch ('abc', '(a'))",
        "collect (string.gmatch ('abc', 'a)'))",
        "collect (string.gmatch ('a1b2', '%a(%d)'))",
        "collect (string.gmatch (12321, 2))",
        "collect (string.gmatch ('a\\0b\\0', '%z'))",
        "collect (string.gmatch ('ab\\0ab', 'b\\0x'))",
        "collect (string.gfind ('a b', '%a'))",
        "collect (('one two'):gmatch ('%a+'))",
        "collect (string.gmatch ('((a)) (b)', '%b()'))",
        "collect (string.gmatch ('THE (quick) fox', '%f[%a]%a+'))",
        "collect (string.gmatch ('aaa', 'a-'))",
        "collect (string.gmatch ('abab', '(a)(b)%1'))",
        // gsub with a text
        "string.gsub ('hello world', 'o', '0')",
        "string.gsub ('hello world', 'o', '0', 1)",
        "string.gsub ('hello world', 'o', '0', 0)",
        "string.gsub ('hello world', 'o', '0', -1)",
        "string.gsub ('hello world', 'o', '0', 1.9)",
        "string.gsub ('hello world', 'o', '0', '1')",
        "string.gsub ('hello world', 'o', '0', 1e300)",
        "string.gsub ('hello world', 'o', '0', 1e10)",
        "string.gsub ('hello world', '(o)', '[%1]')",
        "string.gsub ('hello world', 'o', '[%0]')",
        "string.gsub ('hello world', 'o', '[%1]')",
        "string.gsub ('hello world', 'o', '[%2]')",
        "string.gsub ('hello world', '(o)', '[%2]')",
        "string.gsub ('hello world', '(o)()', '[%2]')",
        "string.gsub ('hello world', '(o)', '%%1')",
        "string.gsub ('hello world', 'o', '%a%')",
        "string.gsub ('hello world', 'o', '%')",
        "string.gsub ('hello world', 'o', '')",
        "string.gsub ('hello world', 'o', 7)",
        "string.gsub ('hello world', 'o', 2.5)",
        "string.gsub ('hello world', 'o', 1e100)",
        "string.gsub ('hello world', '(o)', '%1%1%1')",
        "string.gsub ('hello world', '(h)(e)', '%2%1')",
        "string.gsub ('abc', '', '-')",
        "string.gsub ('', '', '-')",
        "string.gsub ('abc', '.-', '-')",
        "string.gsub ('abc', 'x*', '-')",
        "string.gsub ('abc', 'b*', '-')",
        "string.gsub ('abc', '^', '>')",
        "string.gsub ('abc', '$', '<')",
        "string.gsub ('abc', '^a', 'A')",
        "string.gsub ('abc', '^b', 'B')",
        "string.gsub ('aaa', '^a', 'A')",
        "string.gsub ('abc', '^', '>', 0)",
        "string.gsub ('abc', '^x*', '-')",
        "string.gsub ('a.b.c', '.', '%%')",
        "string.gsub ('a.b.c', '%.', '%%')",
        "string.gsub ('a(b)c', '(', '')",
        "string.gsub ('a)b', ')', '')",
        "string.gsub ('abab', 'ab', 'X')",
        "string.gsub ('ababab', 'aba', 'X')",
        "string.gsub ('aaa', 'aa', 'X', 1)",
        "string.gsub ('ab\\0ab\\0', 'b\\0', 'X')",
        "string.gsub ('ab\\0ab\\0', 'b\\0x', 'X')",
        "string.gsub ('ab', 'b', 'x\\0y')",
        "string.gsub ('ab', 'b', '%\\0')",
        "string.gsub ('abc', '()', '%1')",
        "string.gsub ('abc', '(b)', '%0%1')",
        "string.gsub ('abc', '(b', 'x')",
        "string.gsub ('abc', '(b', '%1')",
        "string.gsub ('abc', '(b', '%0')",
        "string.gsub (12321, 2, 9)",
        "string.gsub ('hello', 'l+', 'L')",
        "string.gsub ('x = 1, y = 2', '(%w+) = (%w+)', '%2 = %1')",
        "('hello'):gsub ('l', 'L')",
        // gsub with a function or a table
        "string.gsub ('abc', '%w', replaceFunction)",
        "string.gsub ('abc', '(%w)', replaceFunction)",
        "string.gsub ('xyz', '(%w)(%w)', replaceFunction)",
        "string.gsub ('xyz', '()(%w)', replaceFunction)",
        "string.gsub ('x1y', '%d', replaceFunction)",
        "string.gsub ('xcy', 'c', replaceFunction)",
        "string.gsub ('xy', '', replaceFunction)",
        "string.gsub ('xy', '(x', replaceFunction)",
        "string.gsub ('abc', '%w', replaceTable)",
        "string.gsub ('abc', '(%w)%w', replaceTable)",
        "string.gsub ('a(b', '%(', replaceTable)",
        "string.gsub ('xcy', 'c', replaceTable)",
        "string.gsub ('xy', '', replaceTable)",
        "string.gsub ('xy', '()', replaceTable)",
        "string.gsub ('xy', '(x', replaceTable)",
        "string.gsub ('xy', 'x', setmetatable ({}, { __index = function (t, k) return k .. k end }))",
        "string.gsub ('xy', 'x', function () return true end)",
        "string.gsub ('xy', 'x', function () return print end)",
        "string.gsub ('xy', 'x', function () error ('from the function') end)",
        "string.gsub ('xy', 'x', function () error ({}) end)",
        "string.gsub ('xyx', 'x', function () return end)",
        "string.gsub ('xyx', 'x', function (c) return c:upper (), 'more' end)",
        "string.gsub ('abc', '%w', function (c) return string.gsub (c, '%w', '%0%0') end)",
        // arguments
        "string.find ()",
        "string.find ('a')",
        "string.find (nil, 'a')",
        "string.find ({}, 'a')",
        "string.find ('a', {})",
        "string.find ('a', 'a', 'x')",
        "string.find ('a', 'a', {})",
        "string.match ()",
        "string.match ('a')",
        "string.match ('a', 'a', 'x')",
        "string.gmatch ()",
        "string.gmatch ('a')",
        "string.gmatch (nil, 'a')",
        "string.gsub ()",
        "string.gsub ('a')",
        "string.gsub ('a', 'a')",
        "string.gsub ('a', 'a', true)",
        "string.gsub ('a', 'a', nil)",
        "string.gsub ('a', 'a', nil, 'x')",
        "string.gsub ('a', 'a', 'b', 'x')",
        "string.gsub ('a', 'a', 'b', {})",
        "string.gsub ('a', {}, 'b')",
        "string.gsub ({}, 'a', 'b')",
        "('a'):find ({})",
        "('a'):gsub ('a')",
        "('a'):gmatch ()",
        "('a'):match ()",
        "pcall (string.find)",
        "select (2, pcall (string.gsub, 'a', 'a', true))",
        "(function () local f = string.find return f (nil) end) ()",
        "(function () local t = { g = string.gsub } return t.g ('a', 'a') end) ()",
        // rep
        "string.rep ('ab', 3)",
        "string.rep ('ab', 0)",
        "string.rep ('ab', -1)",
        "string.rep ('ab', 1)",
        "string.rep ('ab', 2.9)",
        "string.rep ('ab', '3')",
        "string.rep ('', 5)",
        "string.rep ('', 1e15)",
        "string.rep ('x', 1e15)",
        "string.rep ('x', 0/0)",
        "string.rep ('x', 1e300)",
        "string.rep (5, 3)",
        "string.rep ('a\\0b', 3)",
        "string.rep ()",
        "string.rep ('x')",
        "string.rep ('x', 'y')",
        "string.rep ({}, 2)",
        "('ab'):rep (2)",
        "#string.rep ('abc', 100000)",
        "#string.rep ('a', 3 * 1024 * 1024 + 7) == 3 * 1024 * 1024 + 7",
        "string.rep ('abc', 3000000) == ('abc'):rep (1000000):rep (3)",
        "#string.rep (('x'):rep (5000001), 3)",
        // ordinary long patterns
        "string.find (('word '):rep (300), ('%a+ '):rep (300))",
        "string.match (('a'):rep (900), ('a?'):rep (900))",
        "string.match (('a'):rep (500), ('.-'):rep (500) .. '$')",
        "string.match (('ab'):rep (200), ('(a)(b)'):rep (16))",
        "string.gsub (('x = 1; '):rep (200), '(%w+) = (%w+)', '%2=%1')",
    };

    State state;

    for (auto* expression : cases)
    {
        const auto [expected, got] = state.both (expression);
        EXPECT_EQ (got, expected) << expression;
    }
}

// Builds calls from random pieces and compares both sets as the table test does. Valid and
// malformed patterns are both wanted: for a malformed one the error text has to agree.
TEST (TreskLuaPatternsTest, RandomSubjectsAndPatternsGiveWhatLua51Gives)
{
    using namespace treskPatternsTest;

    // Short subjects and patterns of few items, which 5.1 finishes at once
    // however it backtracks; the bytes include those of the items.
    const char* const subjectBytes[] = { "a", "a", "b", "b", "c", "(", ")", "1", " ", ".", "%", "]", "-", "^", "$" };
    // Each of these can stand for one byte of the subject, so a repetition may follow it. In []a]
    // the ] comes first and so is a member of the set, and in [a-] the last - is one.
    const char* const items[] = { "a", "b", "c", ".", "%a", "%d", "%s", "%w", "%p", "%A", "%S", "%z", "[ab]", "[^a]", "[a-c]",
                                  "[%a%d]", "[]a]", "[^]b]", "[a-]", "%(", "%)", "%%", "%.", "%]", " ", "1", "-", "^" };
    // Pieces added without a repetition, among them unfinished ones. What follows may complete
    // them: [ and then [ab] gives [[ab], a valid set of [, a and b, while a ( that no ) closes can
    // raise the error for an unfinished capture.
    const char* const specialItems[] = { "(", ")", "()", "%b()", "%bab", "%f[%a]", "%f[^b]", "%f[%z]", "%1", "%2",
                                         "$", "[", "%", "%b", "%f", "%fa", "%0", "[^", "[%" };
    const char* const repetitions[] = { "", "", "", "*", "+", "-", "?" };
    // Lua source put into the call unchanged, so the texts bring their own quotes. 7 is passed as
    // a number, and the last two name globals that the harness defines. %2 asks for a second
    // capture, which a pattern may not have.
    const char* const replacements[] = { "'x'", "'%0'", "'%1'", "'<%1>'", "'%2'", "'%%'", "'%'", "'%a'", "''", "'%1%0'", "7",
                                          "replaceFunction", "replaceTable" };

    // The cases follow from the seed and the sequence of draws. Adding or removing a draw, or an
    // entry in a table above, changes the cases that come after.
    Random random { 20260101 };
    State state;
    int compared = 0;

    for (int i = 0; i < 25000; ++i)
    {
        std::string subject;
        // 0 to 10 pieces of one byte each. One draw in 40 gives a zero byte, built with the count
        // constructor because a literal holding only \0 would convert to an empty string.
        for (int n = random.below (11); n > 0; --n)
            subject += random.below (40) == 0 ? std::string (1, '\0') : std::string (random.pick (subjectBytes));

        std::string pattern;
        // About one pattern in six gets a leading ^. In 5.1 gmatch takes that byte literally,
        // where find, match and gsub treat it as an anchor.
        if (random.below (6) == 0)
            pattern += "^";

        for (int n = random.below (6); n > 0; --n)
        {
            if (random.below (4) == 0)
                pattern += random.pick (specialItems);
            else
                pattern += std::string (random.pick (items)) + random.pick (repetitions);
        }

        if (random.below (8) == 0)
            pattern += "$";

        std::string init;
        switch (random.below (6))
        {
            // -12 to 12 for subjects of at most 10 bytes, so positions before the start, 0 and
            // positions past the end all occur.
            case 0: init = std::to_string (random.below (25) - 12); break;
            // An explicit nil has to act like a missing argument. For the remaining four values of
            // six, init stays empty and is left out.
            case 1: init = "nil"; break;
            default: break;
        }

        const auto s = luaLiteral (subject), p = luaLiteral (pattern);
        std::string expression;

        // 0, 1 and 2 choose find, match and gmatch; 3 and 4 both fall to the default, so gsub gets
        // about two fifths of the cases.
        switch (random.below (5))
        {
            case 0:
            {
                const char* plain[] = { "", "", "", ", true", ", false" };
                const std::string flag = random.pick (plain);
                // The flag is the fourth argument, so when init is empty and a flag is given, a 1
                // has to fill the third place: the flag , true gives (s, p, 1, true). With init
                // nil and no flag it is (s, p, nil), and with both empty (s, p).
                expression = "string.find (" + s + ", " + p + (init.empty() && flag.empty() ? "" : ", " + (init.empty() ? "1" : init))
                             + flag + ")";
                break;
            }
            case 1:
                expression = "string.match (" + s + ", " + p + (init.empty() ? "" : ", " + init) + ")";
                break;
            case 2:
                // show would print only the type of an iterator, so collect calls it and lists the
                // steps. Its bound of 300 steps is far more than a subject of 10 bytes can give.
                // init is not used, as 5.1's gmatch takes no start position.
                expression = "collect (string.gmatch (" + s + ", " + p + "))";
                break;
            default:
            {
                std::string limit;
                // About one gsub in four is given a limit, from -1 to 3. With -1 or 0 nothing is
                // replaced and the count is 0.
                if (random.below (4) == 0)
                    limit = ", " + std::to_string (random.below (5) - 1);

                expression = "string.gsub (" + s + ", " + p + ", " + random.pick (replacements) + limit + ")";
                break;
            }
        }

        const auto [expected, got] = state.both (expression);
        EXPECT_EQ (got, expected) << expression;
        ++compared;

        // Stops at the first mismatch, since one cause could show up in thousands of cases.
        // HasFailure also sees a failure reported by State's constructor, which then ends the loop
        // after one case.
        if (HasFailure())
            break;
    }

    // Shows that the loop was not cut short: a mismatch at i = 99 would leave 100 here.
    EXPECT_EQ (compared, 25000);
}

// Holds the matcher to a Lua error, and not an overflow of the C stack, when a pattern nests
// deeply. It fixes where the bound lies by one pattern just within it and one just beyond.
TEST (TreskLuaPatternsTest, AHugePatternIsTooComplexAndDoesNotCrash)
{
    using namespace treskPatternsTest;

    State state;
    const std::string tooComplex = "2:false,\"case:1: pattern too complex\"";
    const auto depth = std::to_string (TreskLuaPatterns::maxDepth);

    // Each repeated item, each capture is a level; plain items in a row are not.
    EXPECT_EQ (state.eval ("string.match (('a'):rep (100000), ('a?'):rep (100000))"), tooComplex);
    EXPECT_EQ (state.eval ("string.find (('a'):rep (100000), ('.-'):rep (100000) .. 'b')"), tooComplex);
    EXPECT_EQ (state.eval ("string.gsub (('x'):rep (50000), ('x?'):rep (50000), '')"), tooComplex);
    // Here pcall calls the iterator directly, so no Lua code is the caller and the message has no
    // case:1: in front. The error has to come with the first step, not from gmatch itself. select
    // drops the inner pcall's false; the true shown is from the harness's own pcall.
    EXPECT_EQ (state.eval ("select (2, pcall (string.gmatch ('aaa', ('a*'):rep (50000))))"), "2:true,\"pattern too complex\"");
    // maxDepth levels, the first try included.
    EXPECT_EQ (state.eval ("string.match (('a'):rep (" + depth + "), ('a?'):rep (" + depth + " - 1))"),
               "2:true,\"" + std::string ((size_t) TreskLuaPatterns::maxDepth - 1, 'a') + "\"");
    // One item more than above: with the first try it needs maxDepth + 1 levels. The subject is
    // the same in both, so only the pattern makes the difference.
    EXPECT_EQ (state.eval ("string.match (('a'):rep (" + depth + "), ('a?'):rep (" + depth + "))"), tooComplex);
    // As many items as in the first pattern above, but unrepeated: length alone must not reach the
    // bound. The # keeps 100000 bytes out of the result.
    EXPECT_EQ (state.eval ("#string.match (('a'):rep (100000), ('a'):rep (100000))"), "2:true,100000");
    EXPECT_EQ (state.eval ("#string.match (('a'):rep (100000), '^' .. ('%a'):rep (100000) .. '$')"), "2:true,100000");

    // The state goes on.
    EXPECT_EQ (state.eval ("string.find ('abc', 'b+')"), "3:true,2,2");
}

// Uses a hard subject for a naive search: at nearly each place 20000 bytes agree before the b
// fails. Results are checked along with the time, so a quick but wrong search fails too.
TEST (TreskLuaPatternsTest, PlainSearchesTakeLinearTime)
{
    using namespace treskPatternsTest;

    // 5.1 compares the needle at every place its first byte stands: about
    // 10^11 byte compares here, minutes.
    State state;
    // No local here: subject and needle become globals that the cases below share. The function
    // returns nothing, hence 1:true. ASSERT is used because the later cases depend on both, and
    // the clock starts afterwards so that building them is not timed.
    ASSERT_EQ (state.eval ("(function () subject = ('a'):rep (5000000) needle = ('a'):rep (20000) .. 'b' end) ()"), "1:true");

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ (state.eval ("string.find (subject, needle)"), "2:true,nil");
    // With its b the subject has 5000001 bytes and the needle has 20001, so the only match starts
    // at 5000001 - 20001 + 1 = 4980001. The fourth argument asks for a plain search, which the
    // other cases do not.
    EXPECT_EQ (state.eval ("string.find (subject .. 'b', needle, 1, true)"), "3:true,4980001,5000001");
    EXPECT_EQ (state.eval ("#string.match (subject .. 'b', needle)"), "2:true,20001");
    EXPECT_EQ (state.eval ("select (2, string.gsub (subject .. 'b', needle, ''))"), "2:true,1");
    EXPECT_EQ (state.eval ("collect (string.gmatch (subject, needle))"), "2:true,\"0:\"");
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    EXPECT_LT (seconds, 5.0);
}

// Checks the two ends of string.rep: an empty text must come back without going through the
// repetitions, and a result over the limit must be refused with the count in the message.
TEST (TreskLuaPatternsTest, RepGivesAnEmptyTextAtOnceAndRefusesWhatIsTooLarge)
{
    using namespace treskPatternsTest;

    State state;
    const auto limit = std::to_string (TreskLuaLimits::maxBytes());

    const auto start = std::chrono::steady_clock::now();
    // 2^31 - 1 is the largest count a signed 32-bit integer holds, and the 1e15 below lies beyond
    // it. Going through that many rounds would overrun the one second allowed for both.
    EXPECT_EQ (state.eval ("string.rep ('', 2^31 - 1)"), "2:true,\"\"");
    EXPECT_EQ (state.eval ("string.rep ('', 1e15)"), "2:true,\"\"");
    EXPECT_LT (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count(), 1.0);

    // The count is printed in full digits, not as 1e+10, and the message has no case:1: in front,
    // unlike the pattern errors.
    EXPECT_EQ (state.eval ("string.rep ('x', 1e10)"), "2:false,\"string.rep: count out of range (10000000000)\"");
    EXPECT_EQ (state.eval ("string.rep ('x', " + limit + " + 1)"),
               "2:false,\"string.rep: count out of range (" + std::to_string (TreskLuaLimits::maxBytes() + 1) + ")\"");
    // Half the limit plus one is a count below the limit, but at two bytes each the result would
    // be over it. So the size has to be checked and not the count alone.
    EXPECT_EQ (state.eval ("('xy'):rep (" + limit + " / 2 + 1)"),
               "2:false,\"string.rep: count out of range (" + std::to_string (TreskLuaLimits::maxBytes() / 2 + 1) + ")\"");
    // 1000 times 2^31 - 1 is about 2.1 * 10^12, more than 32 bits hold; a product kept in 32 bits
    // would wrap and could fall under the limit.
    EXPECT_EQ (state.eval ("string.rep (('x'):rep (1000), 2^31 - 1)"),
               "2:false,\"string.rep: count out of range (2147483647)\"");

   #if TRESK_TEST_HOOKS
    // Up to the limit it is made.
    TreskLuaLimits::setMaxBytesForTests (1000000);
    // 250000 times 4 bytes is exactly 1000000, so a result as large as the limit is still allowed;
    // one repetition more makes 1000004.
    EXPECT_EQ (state.eval ("#string.rep ('abcd', 250000)"), "2:true,1000000");
    EXPECT_EQ (state.eval ("string.rep ('abcd', 250001)"), "2:false,\"string.rep: count out of range (250001)\"");
    // The limit is set without reference to this State and can outlast it; left at 1000000, it
    // could reach tests that run later in the process.
    TreskLuaLimits::setMaxBytesForTests (0);
   #endif
}
