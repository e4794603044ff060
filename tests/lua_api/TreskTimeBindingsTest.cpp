// Times, results, random numbers and the framework timer in real Lua on a
// loaded panel.

#include "TreskScriptBindingsFixture.h"
#include "TreskScriptCases.h"

#include "lua/TreskLuaMethodManager.h"
#include "lua_api/LTimer.h"

// Evaluates Lua snippets on a loaded panel and compares the text they give with expected text or
// part of an error message. Times, results and random numbers are checked by tables of snippets,
// and formatted times against what the framework gives for the same instant. The timer tests put
// an LTimer owned by C++ into the script as the global t, let Lua set its function, then fire it
// from the message loop or by calling timerCallback directly. What happened is read back from the
// Lua globals fired and arguments, and from a log capture that has to be in place before the timer
// fires.
TEST_F (TreskScriptBindingsTest, TimesResultsAndRandomNumbers)
{
    const auto evaluate = [this] (const std::string& e) { return eval (e); };

    // Time(-1500.9) has to give -1500, where rounding down would give -1501. The clamped maximum
    // is compared with 2^63 because the largest 64-bit integer, one less, has no double of its own
    // and rounds up to it. Time(1970, 0, 1, 0, 0, 1, 5, false) counts months from 0 and is not
    // local time, so one second and 5 ms make 1005 in any time zone. Rows that need several
    // statements wrap them in a function called at once, since each row is a single expression.
    expectScriptCases (evaluate, {
        // Milliseconds truncate toward zero and clamp to 64 bits.
        { "Time(0):toMilliseconds()",                                           "0" },
        { "Time(1500.9):toMilliseconds()",                                      "1500" },
        { "Time(-1500.9):toMilliseconds()",                                     "-1500" },
        { "Time(1e300):toMilliseconds() == 2^63",                               "true" },
        { "Time(-1e300):toMilliseconds() == -2^63",                             "true" },
        { "Time(0/0):toMilliseconds()",                                         "0" },
        { "type(Time(1e300):getYear())",                                        "number" },
        { "type(Time(-1e300):formatted('%Y'))",                                 "string" },
        { "Time(Time(1500)):toMilliseconds()",                                  "1500" },
        { "Time(1970, 0, 1, 0, 0, 1, 5, false):toMilliseconds()",               "1005" },
        { "type(Time(2^31 - 1, 2^31 - 1, 2^31 - 1, 2^31 - 1, 2^31 - 1, 2^31 - 1, 2^31 - 1, false):toMilliseconds())", "number" },
        { "type(Time(-2^31, -2^31, -2^31, -2^31, -2^31, -2^31, -2^31, true):getYear())", "number" },
        { "Time(0):getMonthName(true)",                                         "Jan" },

        // Ticks and seconds, through doubles.
        { "Time.highResolutionTicksToSeconds(Time.getHighResolutionTicksPerSecond())",  "1" },
        { "Time.secondsToHighResolutionTicks(0.5) == math.floor(Time.getHighResolutionTicksPerSecond() / 2)", "true" },
        { "Time.secondsToHighResolutionTicks(1e300) == 2^63",                   "true" },
        { "Time.secondsToHighResolutionTicks(0/0)",                             "0" },
        { "Time.highResolutionTicksToSeconds(0/0)",                             "0" },
        { "Time.getHighResolutionTicks() > 0",                                  "true" },
        { "Time.currentTimeMillis() > 1.6e12",                                 "true" },
        { "Time.getMillisecondCounterHiRes() > 0",                              "true" },

        // The current time is an "Ltime", which no Time member or parameter takes.
        { "class_info(Time.getCurrentTime()).name",                             "Ltime" },
        { "class_info(Time(0)).name",                                           "Time" },

        { "Result.ok():wasOk()",                                                "true" },
        { "Result.ok():failed()",                                               "false" },
        { "Result.ok():getErrorMessage()",                                      "" },
        { "Result.fail('x'):getErrorMessage()",                                 "x" },
        { "Result.fail('x'):failed()",                                          "true" },
        { "Result.fail('x'):wasOk()",                                           "false" },

        // The makers are the class's members too, called with a dot on an object.
        { "Result.fail('x').ok():wasOk()",                                      "true" },
        { "Result.ok().fail('y'):getErrorMessage()",                            "y" },
        { "(function() local r = Result.ok() return r.fail('z'):failed() end)()", "true" },
        { "TreskMidiMessage('xyz'):getInitializationResult():getErrorMessage()", "Initial string is not a valid HEX data string" },
        { "TreskMidiMessage('f0 f7'):getInitializationResult():wasOk()",        "true" },

        // The same seed gives the same numbers; no maximum above 0, no number.
        { "(function() local n = Random(1):nextInt(10) return n >= 0 and n <= 9 end)()", "true" },
        { "Random(1):nextInt(10) == Random(1):nextInt(10)",                     "true" },
        { "Random(1):nextInt64() == Random(1):nextInt64()",                     "true" },
        { "Random(1):nextInt(0)",                                               "0" },
        { "Random(1):nextInt(-5)",                                              "0" },
        { "(function() local r = Random(7) r:setSeed(1) return r:nextInt(1000) == Random(1):nextInt(1000) end)()", "true" },
        { "(function() local r = Random(1e300) r:combineSeed(0/0) return type(r:nextDouble()) end)()", "number" },
        { "Random():nextFloat() < 1",                                           "true" },
        { "type(Random.getSystemRandom():nextBool())",                          "boolean" },
        { "class_info(Random.getSystemRandom()).name",                          "Random" },
        { "Random(1):nextLargeNumber(BigInteger(0)):toInteger()",               "0" },
        { "Random(1):nextLargeNumber(BigInteger(-4)):toInteger()",              "0" },
        { "Random(1):nextLargeNumber(BigInteger(5)):toInteger() < 5",           "true" },
        { "class_info(Random(1):nextLargeNumber(BigInteger(5))).name",          "BigInteger" },

        // Bytes go only into a block, at most as many as it holds.
        { "(function() local m = MemoryBlock(4) Random(3):fillBitsRandomly(m:getData(), 4) return m:getSize() end)()", "4" },
        { "(function() local m = MemoryBlock(4) Random(3):fillBitsRandomly(m:getData(), 2) return m:getByte(2) + m:getByte(3) end)()", "0" },
        { "(function() local b = BigInteger(0) Random(3):fillBitsRandomly(b, 8, 0) return b:toInteger() end)()", "0" },
        { "(function() local b = BigInteger(0) Random(3):fillBitsRandomly(b, 0, 16) return b:getHighestBit() < 16 end)()", "true" },
    });

    // These rows sit just past what the table above accepts: a block of 4 bytes takes 4 but
    // refuses 5 and -1. Two bits from bit 16777215 would end one past 2^24, and the error names
    // the count; a start of -1 is named itself. 2^31 is one more than a 32-bit int holds, and
    // nextInt refuses it, although the Time constructor clamps numbers far too large for it.
    expectScriptErrors (evaluate, {
        { "Time.getCurrentTime():getYear()",                               "" },
        { "Time(Time.getCurrentTime())",                                   "No matching overload" },
        { "Time('x')",                                                     "No matching overload" },
        { "Result()",                                                      "no constructor" },
        { "Random(1):fillBitsRandomly(MemoryBlock(4):getData(), 5)",      "size out of range (5)" },
        { "Random(1):fillBitsRandomly(MemoryBlock(4):getData(), -1)",     "size out of range (-1)" },
        { "Random(1):fillBitsRandomly(BigInteger(0), 16777215, 2)",        "number of bits out of range (2)" },
        { "Random(1):fillBitsRandomly(BigInteger(0), -1, 2)",              "start bit out of range (-1)" },
        { "Random(1):nextInt(2^31)",                                       "out of range" },
    });
}

TEST_F (TreskScriptBindingsTest, FormattedTimesAreTheFrameworksWithinTheirBounds)
{
    // The same instant is made on both sides. As a Lua number it stays exact, because
    // 1700000000123 is far below 2^53.
    const juce::Time when ((juce::int64) 1700000000123);
    ASSERT_TRUE (run ("when = Time(1700000000123)"));

    // The framework's text, wherever it ends in good time: past its first
    // buffer, at the format's bound, with fields it does not know.
    const std::string longest (1024, 'x');
    // 512 fields of two characters make 1024, the same length as the run of x above. One field
    // more gives the 1026 refused below.
    std::string manyFields;
    for (int i = 0; i < 512; ++i) manyFields += "%c";

    // The expected text is computed here, so the test holds in any locale or time zone. Each
    // format is pasted between single quotes in Lua, so a new one must contain no quote or
    // backslash. The two long strings are passed by c_str() because the braced list needs a single
    // element type, const char*.
    for (const std::string format : { "%Y-%m-%d %H:%M:%S", "%c %Z %z %p", "", "no fields", "%%", "%300Y", "%_9d", "%E", "%",
                                      longest.c_str(), manyFields.c_str() })
        EXPECT_EQ (eval ("when:formatted('" + format + "')"), when.formatted (format).toStdString()) << format;

    // The framework's formatting is quadratic in the text, and a field width
    // makes a short format long.
    expectScriptErrors ([this] (const std::string& e) { return eval (e); }, {
        { "when:formatted(string.rep('%c', 513))",  "Time:formatted: format length out of range (1026)" },
        { "when:formatted(string.rep('x', 1025))",  "Time:formatted: format length out of range (1025)" },
        { "when:formatted('%65536Y')",              "Time:formatted: text length out of range" },
        { "when:formatted(string.rep('%999Y', 200))", "Time:formatted: text length out of range" },
        { "when:formatted('%99999999Y')",           "Time:formatted: text length out of range" },
    });
}

//==============================================================================
/** A framework timer made here and handed to the panel's script. */
class TreskScriptTimerTest : public TreskScriptBindingsTest
{
protected:
    // The base goes first, since setGlobal and run need the panel's Lua. The script gets a bare
    // pointer and the fixture stays the owner. arguments starts at -1 so that a function that did
    // not run can be told from one called with 0 arguments.
    void SetUp() override
    {
        TreskScriptBindingsTest::SetUp();
        capture = std::make_unique<TreskLogCapture> (log);
        timer = std::make_unique<LTimer>();
        setGlobal ("t", timer.get());
        ASSERT_TRUE (run ("fired = 0 arguments = -1"));
    }

    // Undoes SetUp in reverse, so the timer is gone before the capture and the panel. A test may
    // already have reset the timer; resetting an empty pointer does nothing.
    void TearDown() override
    {
        timer.reset();
        capture.reset();
        TreskScriptBindingsTest::TearDown();
    }

    // Reads the counter through its text. If eval gives something that is not a number, std::stoi
    // throws and the test fails.
    int fired() { return std::stoi (eval ("fired")); }

    // Declared before the capture built on it, so it is destroyed after it.
    TreskLog log;
    std::unique_ptr<TreskLogCapture> capture;
    std::unique_ptr<LTimer> timer;
};

TEST_F (TreskScriptTimerTest, CallsItsFunctionOncePerFiringWithNoArguments)
{
    EXPECT_EQ (eval ("class_info(t).name"), "Timer");
    // select('#', ...) counts nil arguments too, so a nil passed by the timer would show as 1, not
    // 0.
    ASSERT_TRUE (run ("t:setCallback(function(...) fired = fired + 1 arguments = select('#', ...) end) t:startTimer(5)"));
    EXPECT_EQ (eval ("t:isTimerRunning()"), "true");
    EXPECT_EQ (eval ("t:getTimerInterval()"), "5");

    // Two firings show that the timer repeats. The test is for at least 2 because more may arrive
    // while messages are pumped.
    ASSERT_TRUE (pumpUntil ([this] { return fired() >= 2; }));
    EXPECT_EQ (eval ("arguments"), "0");

    // Each direct firing is one call.
    ASSERT_TRUE (run ("t:stopTimer() fired = 0"));
    // The timer was stopped and the counter cleared first, so the exact count of 2 can come only
    // from these two calls.
    timer->timerCallback();
    timer->timerCallback();
    EXPECT_EQ (fired(), 2);
}

TEST_F (TreskScriptTimerTest, NilOrFalseCallsNothing)
{
    timer->timerCallback();   // no function yet

    for (auto* value : { "nil", "false" })
    {
        ASSERT_TRUE (run (std::string ("t:setCallback(") + value + ")"));
        timer->timerCallback();
    }

    EXPECT_EQ (fired(), 0);
    // Log lines may still be waiting in the message queue; without emptying it, a count of 0 would
    // prove little.
    emptyMessageQueue();
    EXPECT_EQ (countLogged (*capture, TreskLog::LuaError), 0);
}

TEST_F (TreskScriptTimerTest, AnErrorIsLoggedOnceAndClearsTheFunction)
{
    // The counter goes up before the error is raised, so it counts calls that began, including the
    // one that fails.
    ASSERT_TRUE (run ("t:setCallback(function() fired = fired + 1 error('boom') end)"));

    timer->timerCallback();
    // The first firing has removed the function, so this one finds nothing to call. Otherwise
    // fired would be 2 and a second error would be logged.
    timer->timerCallback();

    EXPECT_EQ (fired(), 1);
    // Waiting ends at the first error line; emptying the queue then lets a second one arrive, so
    // the count of exactly 1 means something.
    ASSERT_TRUE (pumpUntil ([this] { return countLogged (*capture, TreskLog::LuaError) > 0; }));
    emptyMessageQueue();
    EXPECT_EQ (countLogged (*capture, TreskLog::LuaError), 1);
    EXPECT_EQ (countLogged (*capture, TreskLog::LuaError, "LTimer::timerCallback "), 1);

    const auto line = std::find_if (capture->messages.begin(), capture->messages.end(),
                                    [] (auto& m) { return m.level == TreskLog::LuaError; });
    // Checked before line is dereferenced, which is not allowed for the end iterator.
    ASSERT_NE (line, capture->messages.end());
    EXPECT_TRUE (line->message.contains ("boom")) << line->message;
}

TEST_F (TreskScriptTimerTest, FiresNothingWhileTheDebuggerWaits)
{
    ASSERT_TRUE (run ("t:setCallback(function() fired = fired + 1 end)"));

    auto& methods = lua->getMethodManager();
    methods.beginDebuggerWait();
    timer->timerCallback();
    methods.endDebuggerWait();
    // Still 0 after the wait has ended: the firing was dropped, not kept for later. The next
    // firing gives 1, so the function itself was kept.
    EXPECT_EQ (fired(), 0);

    timer->timerCallback();
    EXPECT_EQ (fired(), 1);
}

TEST_F (TreskScriptTimerTest, OutlivesItsStateAndIsSeenGoneByTheScript)
{
    // kept is a second Lua reference to the same timer. It outlives the C++ object, and a call
    // through it has to raise an error.
    ASSERT_TRUE (run ("t:setCallback(function() fired = fired + 1 end) kept = t"));
    timer.reset();
    EXPECT_TRUE (isScriptError (eval ("kept:isTimerRunning()"), "Timer: the object was deleted"));

    // A timer whose state closed calls nothing.
    auto other = std::make_unique<LTimer>();
    auto* otherLua = makePanel ("Other").getLuaManager();
    {
        // Writing a global through luabind touches the Lua state directly, so the state's lock is
        // held, and released before runCode.
        const TreskScriptLock::ScopedLockType sl (otherLua->getLock());
        luabind::globals (otherLua->getLuaState())["u"] = other.get();
    }
    // If this function ran, its error would be logged, which is what the count at the end looks
    // for.
    ASSERT_TRUE (otherLua->runCode ("u:setCallback(function() error('called') end)"));
    // Removes the panel just made, and its Lua state with it; otherLua must not be used after
    // this.
    panels.pop_back();
    other->timerCallback();
    other.reset();
    emptyMessageQueue();
    EXPECT_EQ (countLogged (*capture, TreskLog::LuaError), 0);
}
