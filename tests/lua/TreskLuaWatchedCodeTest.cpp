// Metatables of userdata as scripts see them, now that finalizers run where
// the run watch reaches them: everything a script does with them works as
// before, and a finalizer's failure stays out of the code that collected.

#include "TreskLuaTestSupport.h"

// Runs short Lua bodies in the Lua state of one panel and compares the text that comes back. SetUp
// makes the panel and borrows its Lua manager; run() wraps a body in a function called on the
// spot, so its locals end with it while its globals stay for later bodies of the same test. One
// test walks a table of bodies and expected texts. The other raises an error inside a finalizer
// and then reads the captured log, which has to be pumped before it is looked at.
class TreskLuaWatchedCodeTest : public TreskPanelTest
{
protected:
    void SetUp() override
    {
        TreskPanelTest::SetUp();
        lua = makePanel ("Watched").getLuaManager();
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so run() can use
        // the pointer without a check of its own.
        ASSERT_NE (lua, nullptr);
    }

    /** The result of the statements (a function's body) as evalLua gives it. */
    std::string run (const std::string& body) { return evalLua (*lua, "(function () " + body + " end) ()"); }

    TreskLog log;
    // Declared after the log it listens to: members are destroyed in reverse order, so the capture
    // goes first.
    TreskLogCapture capture { log };
    TreskLuaManager* lua = nullptr;
};

TEST_F (TreskLuaWatchedCodeTest, MetatablesOfUserdataWorkAsBefore)
{
    // The name only labels a failure. The result is the text form of the value, so numbers,
    // booleans and nil are compared as "1", "true" and "nil".
    struct Case { const char* name; const char* body; const char* result; };
    // The first body joins four metamethod results: "x!" from the index, "proxy", the length 7 and
    // 21 * 2 = 42. Where a body collects garbage, it first sets its only reference to nil, or
    // nothing could be finalized. The case counting finalizer runs collects twice, so a second run
    // would show as 2. select (2, pcall (...)) drops the false and keeps the message, which says
    // '?' because pcall calls the function without a name.
    const Case cases[] =
    {
        { "a proxy's metamethods",
          "local p = newproxy (true) local mt = getmetatable (p) "
          "mt.__index = function (_, k) return k .. '!' end mt.__tostring = function () return 'proxy' end "
          "mt.__len = function () return 7 end mt.__call = function (_, a) return a * 2 end "
          "return p.x .. tostring (p) .. #p .. p (21)",                                          "x!proxy742" },
        { "a proxy's __index table", "local p = newproxy (true) getmetatable (p).__index = { a = 1 } return p.a", "1" },
        { "one metatable, shared",   "local p = newproxy (true) local q = newproxy (p) "
                                     "return getmetatable (p) == getmetatable (q) and debug.getmetatable (q) == getmetatable (p)",
                                                                                                  "true" },
        { "a proxy of a non-proxy",  "return select (2, pcall (newproxy, io.stdout))",
                                     "bad argument #1 to '?' (boolean or proxy expected)" },
        { "no metatable",            "return getmetatable (newproxy (false))",                    "nil" },
        { "__gc reads back",         "local p = newproxy (true) local f = function () end getmetatable (p).__gc = f "
                                     "return getmetatable (p).__gc == f and rawequal (debug.getmetatable (p).__gc, f)",
                                                                                                  "true" },
        { "a finalizer runs once",   "collected = 0 local p = newproxy (true) "
                                     "getmetatable (p).__gc = function (u) collected = collected + 1 seen = type (u) end "
                                     "p = nil collectgarbage () collectgarbage () return collected .. seen",
                                                                                                  "1userdata" },
        { "a hidden metatable",      "local p = newproxy (true) getmetatable (p).__metatable = 'locked' "
                                     "return getmetatable (p) .. type (debug.getmetatable (p))", "lockedtable" },
        { "a class's metatable",     "return getmetatable (Thread)",                              "true" },
        { "a file's own __gc",       "return type (getmetatable (io.stdout).__gc) .. tostring (getmetatable (io.stdout).__index == "
                                     "debug.getmetatable (io.stderr).__index)",                   "functiontrue" },
        { "files close when collected", "local f = io.tmpfile () f:write ('x') f = nil collectgarbage () return io.type (io.stdout)",
                                                                                                  "file" },
        { "set by the debug library", "local p = newproxy (false) "
                                     "debug.setmetatable (p, { __index = function () return 5 end }) local a = p.anything "
                                     "debug.setmetatable (p, nil) return a .. tostring (getmetatable (p))", "5nil" },
        { "its finalizer too",       "gone = false local p = newproxy (false) "
                                     "debug.setmetatable (p, { __gc = function () gone = true end }) "
                                     "p = nil collectgarbage () return gone",                     "true" },
        { "tables and strings",      "local t = setmetatable ({}, { x = 1 }) "
                                     "return getmetatable (t).x .. tostring (getmetatable ('').__index == string) "
                                     ".. tostring (debug.getmetatable ({}))",                     "1truenil" },
        { "a class's __finalize",    "class 'Ending' function Ending:__init () end "
                                     "function Ending:__finalize () ended = (ended or 0) + 1 end "
                                     "local e = Ending () e = nil collectgarbage () return ended", "1" },
        { "getmetatable's errors",   "return select (2, pcall (getmetatable))",
                                     "bad argument #1 to '?' (value expected)" },
        { "setmetatable's errors",   "return select (2, pcall (debug.setmetatable, newproxy (false), 1))",
                                     "bad argument #2 to '?' (nil or table expected)" },
        { "a handler's result",      "return select (2, xpcall (function () error ('x', 0) end, function (e) return e .. '!' end))",
                                                                                                  "x!" },
    };

    // The cases share one Lua state and run in order. EXPECT lets the rest go on after a failure.
    for (auto& c : cases)
        EXPECT_EQ (run (c.body), c.result) << c.name;
}

TEST_F (TreskLuaWatchedCodeTest, AFailingFinalizerIsLoggedAndTheCollectionGoesOn)
{
    // 'went on' comes back only if collectgarbage () returns normally; an error leaving the
    // finalizer would end the body before its return.
    EXPECT_EQ (run ("local p = newproxy (true) getmetatable (p).__gc = function () error ('boom') end "
                    "p = nil collectgarbage () return 'went on'"), "went on");
    // The condition is never true, so the pump uses its whole limit and a second entry would have
    // time to arrive as well.
    pumpUntil ([] { return false; }, 20);   // the log delivers on the message loop
    // A count of exactly 1 rules out both a lost failure and one logged twice.
    EXPECT_EQ (countLogged (capture, TreskLog::LuaError, "TreskLuaWatchedCode: the __gc method of a collected object failed: "),
               1);
    // The count above matches only the fixed start of the message, so the script's own error text
    // is looked for separately.
    EXPECT_TRUE (capture.messages.back().message.contains ("boom"));
}
