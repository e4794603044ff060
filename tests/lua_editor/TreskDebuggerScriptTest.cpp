// The compiled-in debugger script alone, in a bare Lua 5.1 state: its link
// is a Lua table that hands out scripted commands and records every write.

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include "BuiltInResources.h"

// The Lua library has C linkage, so without this the linker would look for C++ names.
extern "C"
{
#include <lua5.1/lauxlib.h>
#include <lua5.1/lualib.h>
}

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Lines 2-3 hold inner's body, pause() is on line 8, the call on line 9.
    const char* const fixture =
        "local function inner (a)\n"      // 1
        "    local r = a + 1\n"           // 2
        "    return r\n"                  // 3
        "end\n"                           // 4
        "local s = \"x\\\"q\"\n"          // 5
        "local t = { 1, 2, 3 }\n"         // 6
        "local flag = true\n"             // 7
        "pause ()\n"                      // 8
        "local n = inner (1)\n"           // 9
        "result = n\n";                   // 10

    // Once the commands are used up, read answers 'exit', so a run with too few commands ends
    // instead of waiting for ever. An empty string is true in Lua, so "" is handed out as a
    // command of its own. readCount includes the reads answered by the fallback.
    const char* const scriptedLink =
        "treskDebugger = { reads = {}, writes = {}, readCount = 0 }\n"
        "function treskDebugger:read ()\n"
        "    self.readCount = self.readCount + 1\n"
        "    return table.remove (self.reads, 1) or 'exit'\n"
        "end\n"
        "function treskDebugger:write (text) self.writes[#self.writes + 1] = text end\n";

    /** A bare state with the debugger script and the scripted link. */
    lua_State* newDebuggerState()
    {
        // The caller owns the state and has to close it. The scripted link is set after the
        // debugger script has run, so the script has to look up the global treskDebugger when it
        // pauses, not while it loads.
        lua_State* L = luaL_newstate();
        luaL_openlibs (L);

        int size = 0;
        const char* script = BuiltInResources::getNamedResource ("debugger_lua", size);
        EXPECT_NE (script, nullptr);
        // lua_pcall runs only if loading gave 0, so a total of 0 means that both succeeded.
        // Otherwise the error message is on top of the stack.
        EXPECT_EQ (luaL_loadbuffer (L, script, (size_t) size, "debugger.lua") || lua_pcall (L, 0, 0, 0), 0)
            << lua_tostring (L, -1);
        EXPECT_EQ (luaL_dostring (L, scriptedLink), 0) << lua_tostring (L, -1);
        return L;
    }

    std::vector<std::string> writesOf (lua_State* L)
    {
        // Copies the texts out of the state, so the result outlives lua_close. The first nil ends
        // the list, and the stack is emptied at the end whatever was on it.
        std::vector<std::string> writes;
        lua_getglobal (L, "treskDebugger");
        lua_getfield (L, -1, "writes");
        for (int i = 1; ; ++i)
        {
            lua_rawgeti (L, -1, i);
            if (lua_isnil (L, -1))
                break;
            writes.emplace_back (lua_tostring (L, -1));
            lua_pop (L, 1);
        }
        lua_settop (L, 0);
        return writes;
    }

    struct Run
    {
        std::vector<std::string> writes;
        int reads = 0;
        bool hookRemoved = false;
        double result = 0;
    };

    /** Runs the fixture under the debugger with the commands. */
    Run runFixture (const std::vector<std::string>& commands)
    {
        Run run;
        auto* L = newDebuggerState();

        lua_getglobal (L, "treskDebugger");
        lua_getfield (L, -1, "reads");
        for (size_t i = 0; i < commands.size(); ++i)
        {
            lua_pushstring (L, commands[i].c_str());
            // Lua lists start at 1, so command 0 goes to reads[1], the first one that read
            // removes.
            lua_rawseti (L, -2, (int) i + 1);
        }
        lua_settop (L, 0);

        // The name given to the chunk is what the pause reports and trace lines show as the file.
        EXPECT_EQ (luaL_loadbuffer (L, fixture, std::strlen (fixture), "fixtureMethod") || lua_pcall (L, 0, 0, 0), 0)
            << lua_tostring (L, -1);

        // Asked after the fixture has ended: nil means that the debugger has taken its line hook
        // away again.
        EXPECT_EQ (luaL_dostring (L, "hookRemoved = debug.gethook () == nil"), 0);
        lua_getglobal (L, "hookRemoved");
        run.hookRemoved = lua_toboolean (L, -1) != 0;
        lua_getglobal (L, "result");
        run.result = lua_tonumber (L, -1);
        lua_getglobal (L, "treskDebugger");
        lua_getfield (L, -1, "readCount");
        run.reads = (int) lua_tonumber (L, -1);
        lua_settop (L, 0);

        run.writes = writesOf (L);
        lua_close (L);
        return run;
    }

    std::vector<std::string> pauseReports (const Run& run)
    {
        std::vector<std::string> reports;
        for (const auto& w : run.writes)
            if (w.find ("Paused at") != std::string::npos)
                reports.push_back (w);
        return reports;
    }

    /** The pieces between a block's start piece and its "::end" piece. */
    std::vector<std::string> blockAfter (const std::vector<std::string>& writes, const std::string& start)
    {
        // Start and end must each be a whole write, not a part of one. A repeated start drops what
        // was gathered, and the first complete block is returned. Without one the test fails and
        // gets an empty list.
        std::vector<std::string> pieces;
        bool inside = false;
        for (const auto& w : writes)
        {
            if (w == start)
            {
                inside = true;
                pieces.clear();
            }
            else if (inside && w == "::end\n")
            {
                return pieces;
            }
            else if (inside)
            {
                pieces.push_back (w);
            }
        }
        ADD_FAILURE() << "no complete block " << start;
        return {};
    }

    /** Tokens split at every blank or tab; quotes protect and stay. */
    std::vector<juce::String> traceTokens (const juce::String& line)
    {
        // Starts with one empty token, and each blank outside quotes opens another, so two blanks
        // in a row give an empty token between them: a, two blanks, b yields "a", "", "b". A blank
        // inside quotes stays in its token.
        std::vector<juce::String> tokens (1);
        juce::juce_wchar quote = 0;
        for (auto c : line)
        {
            if (quote == 0 && (c == ' ' || c == '\t'))
            {
                tokens.emplace_back();
                continue;
            }
            if (quote == 0 && (c == '"' || c == '\''))
                quote = c;
            else if (c == quote)
                quote = 0;
            tokens.back() += juce::String::charToString (c);
        }
        // At least five tokens come back, so a caller may read tokens[4] even from a short line;
        // its check then fails on an empty text.
        tokens.resize (std::max<size_t> (tokens.size(), 5));
        return tokens;
    }
}

TEST (TreskDebuggerScript, CommandsStopAtTheLinesTheyName)
{
    struct Case { std::vector<std::string> commands; std::vector<int> lines; int reads; };
    const Case cases[] =
    {
        { { "run" },                 { 9 },        1 },
        { { "exit" },                { 9 },        1 },
        { { "over", "run" },         { 9, 10 },    2 },
        { { "step", "out", "run" },  { 9, 2, 10 }, 3 },
        { { "step", "over", "run" }, { 9, 2, 3 },  3 },
        { { "", "", "run" },         { 9 },        3 },   // an empty line reads again
        { { "over", "over" },        { 9, 10 },    2 },   // stepping off the chunk's end leaves
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::PrintToString (c.commands));
        const auto run = runFixture (c.commands);
        const auto reports = pauseReports (run);

        // Must hold before the loop, which uses the report's index for c.lines as well.
        ASSERT_EQ (reports.size(), c.lines.size());
        for (size_t i = 0; i < reports.size(); ++i)
        {
            const juce::String report (reports[i]);
            EXPECT_TRUE (report.startsWith ("Paused at file fixtureMethod line " + juce::String (c.lines[i]) + " ("))
                << reports[i];
            EXPECT_TRUE (report.endsWith (")\n")) << reports[i];
        }

        EXPECT_EQ (run.reads, c.reads);
        EXPECT_TRUE (run.hookRemoved);
        EXPECT_EQ (run.result, 2.0);   // the chunk ran to its end
    }
}

TEST (TreskDebuggerScript, PromptPrecedesEveryRead)
{
    const auto run = runFixture ({ "", "run" });
    const auto prompts = std::count (run.writes.begin(), run.writes.end(), std::string ("[DEBUG]> "));
    // Two reads follow a single pause here, so the prompt has to be written again after the empty
    // command.
    EXPECT_EQ (prompts, run.reads);
}

TEST (TreskDebuggerScript, VariablesDumpParsesAsJson)
{
    const auto run = runFixture ({ "over", "vars", "run" });
    const auto dump = blockAfter (run.writes, "\n::start dumpvar\n");
    ASSERT_EQ (dump.size(), 1u);

    // The dump is a bare "variables" member, so it needs braces around it to be a JSON document.
    // The quote in s would break the parsing if it were not escaped.
    const auto parsed = juce::JSON::parse ("{" + juce::String (dump[0]) + "}");
    const auto variables = parsed["variables"];
    ASSERT_TRUE (variables.isObject()) << dump[0];

    EXPECT_EQ (variables["s"]["string"].toString(), "x\"q");
    EXPECT_EQ (variables["t"]["table"].toString(), "3");
    EXPECT_EQ (variables["n"]["number"].toString(), "2");
    EXPECT_EQ (variables["table"].toString(), "3");
    EXPECT_FALSE (variables.hasProperty ("flag"));    // booleans give no line
    EXPECT_FALSE (variables.hasProperty ("inner"));   // nor functions
}

TEST (TreskDebuggerScript, TraceLinesNameTheChunkAndLine)
{
    const auto run = runFixture ({ "step", "trace", "run" });
    const auto levels = blockAfter (run.writes, "\n::start trace\n");
    ASSERT_EQ (levels.size(), 2u);   // inner, then the chunk

    const int expectedLines[] = { 2, 9 };
    for (size_t i = 0; i < levels.size(); ++i)
    {
        const auto tokens = traceTokens (juce::String (levels[i]).trimEnd());
        auto script = tokens[4].upToFirstOccurrenceOf ("]", false, false);
        script = script.trimCharactersAtStart ("\"'").trimCharactersAtEnd ("\"'");

        EXPECT_EQ (script, "fixtureMethod") << levels[i];
        EXPECT_EQ (tokens[4].fromFirstOccurrenceOf (":", false, false).getIntValue(), expectedLines[i]) << levels[i];
        // The innermost level comes first, and it alone carries the star.
        EXPECT_EQ (tokens[0].contains ("*"), i == 0) << levels[i];
    }
}

TEST (TreskDebuggerScript, MarkersInsideValuesAreEscaped)
{
    // A value holding a block end or a pause report would cut the dump short
    // or make the program ask for the variables again and again.
    auto* L = newDebuggerState();
    // This chunk sets its own commands before it calls pause, as runFixture always runs the fixed
    // text. It stops at the line that sets w, goes over it, and dumps v while that is still in
    // scope.
    ASSERT_EQ (luaL_dostring (L, "treskDebugger.reads = { 'over', 'vars', 'run' }\n"
                                 "local v = '::end Paused at file x line 1'\n"
                                 "pause ()\n"
                                 "local w = v\n"
                                 "done = true\n"), 0) << lua_tostring (L, -1);
    const auto dump = blockAfter (writesOf (L), "\n::start dumpvar\n");
    lua_close (L);

    ASSERT_EQ (dump.size(), 1u);
    EXPECT_EQ (dump[0].find ("::"), std::string::npos) << dump[0];
    EXPECT_EQ (dump[0].find ("Paused at"), std::string::npos) << dump[0];

    const auto parsed = juce::JSON::parse ("{" + juce::String (dump[0]) + "}");
    // The escaping must be one that JSON undoes: the raw dump has no marker, but parsing gives the
    // original text back.
    EXPECT_EQ (parsed["variables"]["v"]["string"].toString(), "::end Paused at file x line 1");
}
