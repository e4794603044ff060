/*
 * Runs script text through a panel's Lua manager and checks what comes back: return value, last
 * error text, Lua stack height and log lines. The tests take a panel from makePanel() and reach
 * its manager through getLuaManager(). Log lines arrive later than the calls that cause them, so
 * tests drain the log before they count or clear messages. A setting in the manager tree turns Lua
 * off, and its effect depends on whether it is written before or after the panel is made.
 */
#include "TreskLuaTestSupport.h"

#include <luabind/luabind.hpp>

#include <thread>

// The condition drainLog() waits for is always false, so the pump runs to its limit of 50 instead
// of stopping at the first message. That makes it usable for checks that nothing more was logged.
class TreskLuaManagerTest : public TreskPanelTest
{
protected:
    /** Lets the log deliver what is pending. */
    static void drainLog() { pumpUntil ([] { return false; }, 50); }
};

TEST_F (TreskLuaManagerTest, RunCodeReportsFailuresOnceAndKeepsTheStack)
{
    // A null lastError marks a case where only the start of the text is compared, because the rest
    // is the parser's own wording.
    struct Case { const char* code; bool ok; const char* lastError; };
    // error({}) raises a table, which has no text to show, so the expected error is the bare
    // prefix with its trailing blank.
    const Case cases[] =
    {
        { "x = 1",          true,  "" },
        { "x = ",           false, nullptr },   // the parser's message
        { "error('boom')",  false, "ERROR: [string \"_runtime\"]:1: boom" },
        { "error({})",      false, "ERROR: " },
    };

    for (auto& c : cases)
    {
        TreskLog log;
        TreskLogCapture capture (log);
        auto& lua = *makePanel().getLuaManager();
        // Making the panel can log lines of its own. They are delivered and thrown away here, so
        // that the counts below belong to runCode alone.
        drainLog();
        capture.messages.clear();

        // The height must match after success and failure alike; an error value left behind by
        // each failing run would make the stack grow.
        const auto top = lua_gettop (lua.getLuaState());
        EXPECT_EQ (lua.runCode (c.code), c.ok) << c.code;
        EXPECT_EQ (lua_gettop (lua.getLuaState()), top) << c.code;
        drainLog();

        if (c.ok)
        {
            EXPECT_EQ (lua.getLastError(), "");
            EXPECT_EQ (countLogged (capture, TreskLog::LuaError), 0);
            continue;
        }

        if (c.lastError != nullptr)
        {
            EXPECT_EQ (lua.getLastError(), c.lastError);
        }
        else
        {
            EXPECT_TRUE (lua.getLastError().startsWith ("ERROR: [string \"_runtime\"]:1:")) << lua.getLastError();
        }

        // The log keeps its lines without trailing blanks.
        ASSERT_EQ (countLogged (capture, TreskLog::LuaError), 1) << c.code;
        // With the count of one above, this shows that the single line is the failure itself and
        // not some other Lua error.
        EXPECT_EQ (countLogged (capture, TreskLog::LuaError, "ERROR:"), 1);
        for (auto& m : capture.messages)
        {
            if (m.level == TreskLog::LuaError)
            {
                // For error({}) the stored text is "ERROR: " but the logged line is "ERROR:", so
                // the stored one is trimmed before comparing.
                EXPECT_EQ (m.message, lua.getLastError().trimEnd());
            }
        }
    }
}

TEST_F (TreskLuaManagerTest, ChunkNameNamesTheSource)
{
    auto& lua = *makePanel().getLuaManager();
    EXPECT_FALSE (lua.runCode ("\n\nerror('late')", "myMethod"));
    EXPECT_EQ (lua.getLastError(), "ERROR: [string \"myMethod\"]:3: late");
}

TEST_F (TreskLuaManagerTest, DisabledBeforeCreationGivesNoState)
{
    TreskLog log;
    TreskLogCapture capture (log);
    // Must come before makePanel(), because the manager decides in its constructor whether to
    // create a state.
    manager->getManagerTree().setProperty (TreskIds::treskLuaDisabled, true, nullptr);

    auto& panel = makePanel();
    auto& lua = *panel.getLuaManager();
    EXPECT_EQ (lua.getLuaState(), nullptr);
    // The tree still gets its methods child without a state, so code that reads the tree need not
    // care whether Lua is on.
    EXPECT_TRUE (lua.getLuaManagerTree().getChildWithName (TreskIds::luaManagerMethods).isValid());
    EXPECT_EQ (lua.getLuaManagerTree().getNumChildren(), 1);

    EXPECT_FALSE (lua.runCode ("x = 1"));
    // Text that cannot be parsed is refused as quietly as good code: below, no Lua error is logged
    // and the last error stays empty.
    EXPECT_FALSE (lua.runCode ("x = "));
    drainLog();

    EXPECT_EQ (countLogged (capture, TreskLog::Info, "TreskLuaManager::ctor, lua is disabled"), 1);
    EXPECT_EQ (countLogged (capture, TreskLog::Info, "TreskLuaManager::ctor create debugger"), 0);
    EXPECT_EQ (countLogged (capture, TreskLog::LuaError), 0);
    EXPECT_EQ (lua.getLastError(), "");

    // Clearing the setting later does not make a state.
    manager->getManagerTree().setProperty (TreskIds::treskLuaDisabled, false, nullptr);
    EXPECT_FALSE (lua.runCode ("x = 1"));
}

TEST_F (TreskLuaManagerTest, DisablingLaterStopsScriptsUntilCleared)
{
    TreskLog log;
    TreskLogCapture capture (log);
    auto& lua = *makePanel().getLuaManager();
    drainLog();
    capture.messages.clear();

    // Here the state already exists, so the setting works as a switch that takes effect on the
    // next run, in both directions.
    manager->getManagerTree().setProperty (TreskIds::treskLuaDisabled, true, nullptr);
    EXPECT_TRUE (lua.isLuaDisabled());
    EXPECT_FALSE (lua.runCode ("n = 1"));
    EXPECT_FALSE (lua.runCode ("error('x')"));
    drainLog();
    EXPECT_TRUE (capture.messages.empty());
    EXPECT_EQ (lua.getLastError(), "");

    manager->getManagerTree().setProperty (TreskIds::treskLuaDisabled, false, nullptr);
    EXPECT_FALSE (lua.isLuaDisabled());
    // n is still nil here, so the result is 0 + 1 = 1; had the refused "n = 1" run, it would be 2.
    EXPECT_TRUE (lua.runCode ("n = (n or 0) + 1"));
    EXPECT_EQ (evalLua (lua, "n"), "1");   // the disabled run did nothing
}

TEST_F (TreskLuaManagerTest, ErrorsOfProgramCallsCarryLineSourceAndName)
{
    auto& lua = *makePanel().getLuaManager();
    ASSERT_TRUE (lua.runCode ("function f()\n"
                              "  local x\n"
                              "  return x + 1\n"
                              "end\n"
                              "function g() local v = f() return v end\n"
                              "function h() error({}) end\n",
                              "t"));

    // Calls a global Lua function by name and returns the error text it leaves on the stack, or
    // "<no error>". The lock is held throughout because the stack is read directly.
    const auto failureOf = [&] (const char* function)
    {
        const TreskScriptLock::ScopedLockType sl (lua.getLock());
        auto* L = lua.getLuaState();
        const auto top = lua_gettop (L);
        std::string text = "<no error>";

        try
        {
            luabind::call_function<void> (L, function);
        }
        catch (const luabind::error&)
        {
            // The text is copied into a std::string before the pop, since Lua may free its own
            // string once it is off the stack.
            text = lua_tostring (L, -1);
            lua_pop (L, 1);
        }

        EXPECT_EQ (lua_gettop (L), top);
        return text;
    };

    const std::string arithmetic = "[string \"t\"]:3: attempt to perform arithmetic on local 'x' (a nil value)";

    // An empty start or contains is found at position 0 of any text, so such a column checks
    // nothing for its row.
    struct Case { const char* function; const char* start; const char* contains; std::string end; };
    const Case cases[] =
    {
        { "f", "\nAt line [3]: [string \"t\"]\n", "",                                         "\nError message: " + arithmetic },
        { "g", "\nAt line [3]: [string \"t\"]\n", "What: Lua\nNamewhat: global\nName: f\n",  "\nError message: " + arithmetic },
        { "h", "",                                "",                                         "\nError message: " },   // raised by a C function
    };

    for (auto& c : cases)
    {
        const auto text = failureOf (c.function);
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // "starts with" test.
        EXPECT_EQ (text.rfind (c.start, 0), 0u) << c.function << ": " << text;
        EXPECT_NE (text.find (c.contains), std::string::npos) << c.function << ": " << text;
        // Stops the test if the text is too short, because the subtraction below would wrap around
        // and substr would throw.
        ASSERT_GE (text.size(), c.end.size()) << text;
        EXPECT_EQ (text.substr (text.size() - c.end.size()), c.end) << c.function << ": " << text;
    }
}

TEST_F (TreskLuaManagerTest, MethodNameNone)
{
    struct Case { const char* name; bool none; };
    // Only the empty name and the exact text "-- None" count as none; another letter case or a
    // leading blank makes an ordinary name.
    const Case cases[] = { { "", true }, { "-- None", true }, { "-- none", false }, { " -- None", false }, { "m", false } };

    for (auto& c : cases)
        EXPECT_EQ (TreskLuaManager::isMethodNameNone (c.name), c.none) << c.name;
}

TEST_F (TreskLuaManagerTest, StateHasLibrariesModulesAndGlobalsFromTheStart)
{
    // The capture has to exist before the panel, because the line counted at the end is logged
    // while the manager is constructed.
    TreskLog log;
    TreskLogCapture capture (log);
    auto& lua = *makePanel().getLuaManager();

    struct Global { const char* name; const char* className; };
    const Global globals[] =
    {
        { "panel", "TreskPanel" },           { "utils", "TreskLuaUtils" },
        { "timer", "TreskLuaMultiTimer" },   { "afm", "AudioFormatManager" },
        { "atc", "AudtioThumbnailCache" },   { "converter", "TreskLuaAudioConverter" },
        { "resources", "TreskPanelResourceManager" },
        { "native", "TreskNative" },         { "devices", "TreskMIDIDeviceManager" },
        { "treskDebugger", "TreskLuaDebugger" },
    };

    for (auto& g : globals)
        EXPECT_EQ (evalLua (lua, std::string ("class_info(") + g.name + ").name"), g.className) << g.name;

    // The bit rows check that the global and the loaded package are the same table. The last two
    // rows read from the debugger with nothing paused, where the answer is "run" with or without a
    // prompt.
    const char* truths[] =
    {
        "bit.band(0xff, 0x0f) == 15",
        "package.loaded.bit == bit",
        "type(usb) == 'table'",
        "type(io.open) == 'function'",
        "type(os.time) == 'function'",
        "type(debug.getinfo) == 'function'",
        "type(class_names) == 'function'",
        "type(string.format) == 'function' and type(math.floor) == 'function' and type(table.insert) == 'function'",
        "treskDebugger:read() == 'run'",
        "treskDebugger:read('> ') == 'run'",
    };

    for (auto* t : truths)
        EXPECT_EQ (evalLua (lua, t), "true") << t;

    drainLog();
    EXPECT_EQ (countLogged (capture, TreskLog::Info, "TreskLuaManager::ctor create debugger"), 1);
}

TEST_F (TreskLuaManagerTest, DebuggerAsksForTraceAndVariablesAfterAPause)
{
    // Headless: the pause report queues its two questions, read last first;
    // then no window can show, and the script goes on.
    auto& lua = *makePanel().getLuaManager();
    // evalLua takes an expression, so the statements are wrapped in a function that is called at
    // once. All three reads happen in one run to show their order.
    EXPECT_EQ (evalLua (lua, "(function() treskDebugger:write('Paused at file t line 3') "
                             "return treskDebugger:read() .. ',' .. treskDebugger:read() .. ',' .. treskDebugger:read() end)()"),
               "vars,trace,run");
}

TEST_F (TreskLuaManagerTest, TwoThreadsRunCodeOneAtATime)
{
    auto& lua = *makePanel().getLuaManager();
    ASSERT_TRUE (lua.runCode ("n = 0"));

    constexpr int runs = 300;
    // Each run copies n, does some work and then writes the copy plus one. If two runs overlapped,
    // one increment would be lost and the total would fall short of 2 * 300 = 600.
    auto work = [&lua] (bool failing)
    {
        for (int i = 0; i < runs; ++i)
        {
            lua.runCode ("local before = n  for k = 1, 20 do local t = { k } end  n = before + 1");
            if (failing)
                lua.runCode ("error('thread')");
        }
    };

    std::thread first (work, false), second (work, true);
    first.join();
    second.join();

    EXPECT_EQ (evalLua (lua, "n"), std::to_string (2 * runs));
    // The first thread may finish last with successful runs, so this also expects a success to
    // leave the earlier error text in place.
    EXPECT_EQ (lua.getLastError(), "ERROR: [string \"_runtime\"]:1: thread");
}
