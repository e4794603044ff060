/*
 * Checks how C++ code calls script methods through the method manager: which arguments arrive,
 * what is answered when a method cannot run or fails, and how a failure is reported. The first
 * fixture compiles small methods that record their arguments in Lua globals, which the tests read
 * back with eval(). The second fixture adds the pause of the script debugger, during which calls
 * without a result are held and run later from the message queue. Tests therefore pump that queue
 * before they look at the outcome of a held call.
 */
#include "../panel/TreskModulatorFixture.h"
#include "TreskLuaTestSupport.h"
#include "TreskOutputPane.h"
#include "TreskScriptedDialogs.h"
#include "TreskSyntheticMouse.h"

#include "lua/TreskLuaMethodCall.h"
#include "lua_editor/TreskLuaMethodEditor.h"
#include "modulators/TreskMidiMessage.h"

#include <luabind/luabind.hpp>

namespace
{
    /** Every argument as a script sees it: a bound object by its class name,
        anything else as type:value. */
    const char* describeCode = R"(
function describe(...)
    local parts = {}
    for i = 1, select('#', ...) do
        local v = select(i, ...)
        if type(v) == "userdata" then
            parts[i] = class_info(v).name
        else
            parts[i] = type(v) .. ":" .. tostring(v)
        end
    end
    return table.concat(parts, " ")
end
)";

    // Bound to Lua by the test that keeps a message; reading the value from C++ proves that the
    // object the script holds is still alive.
    int keptMessageValue (TreskMidiMessage& message) { return message.getValue(); }

    /** What a script's value setter does, for tests. */
    void setValueForTest (TreskModulator* modulator, double value)
    {
        modulator->getProcessor().setValueGeneric ({ value, changedByLua });
    }
}

/** A loaded panel with one modulator, a script editor, the log and the
    recorded dialogs. */
class TreskLuaMethodCallTest : public TreskModulatorTest
{
protected:
    void SetUp() override
    {
        TreskModulatorTest::SetUp();
        // The recorder is reached through a static get(), so boxes recorded by an earlier test
        // would otherwise be counted in this one.
        dialogs().records.clear();
        modulator = &add();
        editor = std::make_unique<TreskLuaMethodEditor> (*panel);
        ASSERT_TRUE (lua().runCode (describeCode));
    }

    void TearDown() override
    {
        // The editor was built on the panel, so it has to go before the base class takes the panel
        // down.
        editor.reset();
        TreskModulatorTest::TearDown();
    }

    static TreskScriptedDialogs& dialogs() { return TreskScriptedDialogs::get(); }
    TreskLuaManager& lua() { return *panel->getLuaManager(); }
    TreskLuaMethodManager& methods() { return lua().getMethodManager(); }
    std::string eval (const std::string& expression) { return evalLua (lua(), expression); }

    /** A compiled method of that name and code. */
    TreskLuaMethod* method (const juce::String& name, const juce::String& code)
    {
        // The method is fetched again by its name, so names must differ within a test unless the
        // earlier method has been removed.
        methods().addMethod ({}, name, code, {}, juce::Uuid(), false);
        auto* m = methods().getMethod (name);
        EXPECT_TRUE (m != nullptr && m->isValid()) << name;
        return m;
    }

    /** The modulator sends CC 7, so that its value is turned into MIDI. */
    void makeCC (TreskModulator& m)
    {
        m.setProperty (TreskIds::modulatorMin, 0);
        m.setProperty (TreskIds::modulatorMax, 127);
        m.getPrimaryMidiMessage()->setProperty (TreskIds::midiMessageType, CC);
        m.getPrimaryMidiMessage()->setProperty (TreskIds::midiMessageTreskNumber, 7);
    }

    void bindValueSetter()
    {
        // Registering a function changes the Lua state, so it is done under the same lock that
        // guards script runs.
        const TreskScriptLock::ScopedLockType sl (lua().getLock());
        luabind::module (lua().getLuaState()) [ luabind::def ("setValueForTest", &setValueForTest) ];
    }

    void setLuaDisabled (bool disabled)
    {
        manager->getManagerTree().setProperty (TreskIds::treskLuaDisabled, disabled, nullptr);
    }

    /** The LUA ERR lines delivered so far (waits for the first). */
    std::vector<juce::String> luaErrors()
    {
        // Waits for the first line only and does not clear the capture; a test that calls this for
        // several rows has to clear the messages itself.
        pumpUntil ([this] { return countLogged (capture, TreskLog::LuaError) > 0; }, 2000);
        std::vector<juce::String> lines;
        for (auto& m : capture.messages)
            if (m.level == TreskLog::LuaError)
                lines.push_back (m.message);
        return lines;
    }

    TreskLog log;
    // Built on the log above, so the order of these two members matters.
    TreskLogCapture capture { log };
    TreskModulator* modulator = nullptr;
    std::unique_ptr<TreskLuaMethodEditor> editor;
};

TEST_F (TreskLuaMethodCallTest, FallbacksWhenDisabledNotValidOrFailing)
{
    const TreskMidiMessage message (juce::MidiMessage::controllerEvent (1, 7, 100));

    // The three numbers are the expected answers while Lua is disabled, when the method is not
    // valid, and when the script raises an error.
    struct Row
    {
        const char* form;
        std::function<int (TreskLuaMethodManager&, TreskLuaMethod*)> call;
        int disabled, notValid, error;
    };

    // A call that computes a value answers 1 while Lua is disabled, hands back its input (57 or
    // 33) when the method is not valid, and gives 0 on an error. The inputs differ from 0 and 1,
    // so the answers cannot be confused.
    const std::vector<Row> rows {
        { "no arguments",         [] (auto& mm, auto* m) { return (int) mm.call (m); },                             1, 1, 0 },
        { "value for MIDI",       [&] (auto& mm, auto* m) { return mm.callWithResult (m, modulator, 57); },           1, 57, 0 },
        { "value from a message", [&] (auto& mm, auto* m) { return mm.callWithResult (m, modulator, message, 33); }, 1, 33, 0 },
    };

    int n = 0;
    for (auto& row : rows)
    {
        SCOPED_TRACE (row.form);
        // A new name for each row keeps getMethod() from finding the method that the row before
        // left disabled.
        const auto name = "fails" + juce::String (++n);
        auto* m = method (name, "function " + name + "() error('boom') end");

        // The disabled state is tried first because it must leave the method valid, and the
        // failing call comes last because it makes the method invalid.
        setLuaDisabled (true);
        EXPECT_EQ (row.call (methods(), m), row.disabled);
        setLuaDisabled (false);
        EXPECT_TRUE (m->isValid());

        m->setValid (false);
        EXPECT_EQ (row.call (methods(), m), row.notValid);

        // Marking the method valid again is enough to let it run; it does not have to be compiled
        // anew.
        m->setValid (true);
        EXPECT_EQ (row.call (methods(), m), row.error);
        EXPECT_FALSE (m->isValid());
    }

    // Only the failing calls reached the user.
    EXPECT_EQ (dialogs().count ("modal"), (int) rows.size());
}

TEST_F (TreskLuaMethodCallTest, NumberResultsAreTruncatedTowardZero)
{
    struct Row { const char* result; int expected; bool staysValid; };
    // 1e12 does not fit an int and is expected to stop at the largest one instead of wrapping. A
    // result of the wrong type counts as a failure: the answer is 0 and the method is disabled.
    const Row rows[] {
        { "12.9", 12, true },
        { "-12.9", -12, true },
        { "1e12", std::numeric_limits<int>::max(), true },
        { "'x'", 0, false },     // a text is the wrong type
        { "nil", 0, false },     // so is no result
    };

    int n = 0;
    for (auto& row : rows)
    {
        SCOPED_TRACE (row.result);
        const auto name = "value" + juce::String (++n);
        auto* m = method (name, "function " + name + "(mod, v) return " + row.result + " end");

        // The input 5 is what a method that is not valid would answer, and no row expects it, so a
        // method that never ran cannot pass.
        EXPECT_EQ (methods().callWithResult (m, modulator, 5), row.expected);
        EXPECT_EQ (m->isValid(), row.staysValid);
    }
}

TEST_F (TreskLuaMethodCallTest, TraceLogsEveryCallEvenOfInvalidMethods)
{
    auto* m = method ("m", "function m() ran = true end");
    m->setValid (false);

    // The manager's setting reaches the open panel's flag.
    manager->getManagerTree().setProperty (TreskIds::treskLuaDebug, true, nullptr);
    ASSERT_TRUE (methods().getTraceCalls());

    // True is the answer for a method that is not valid, not a sign that it ran; the global "ran"
    // staying nil shows that the body was skipped.
    EXPECT_TRUE (methods().call (m));
    EXPECT_EQ (eval ("ran"), "nil");

    ASSERT_TRUE (logged (capture, TreskLog::Info, "TreskLuaMethodManager::call m"));
    EXPECT_EQ (countLogged (capture, TreskLog::Info, "TreskLuaMethodManager::call"), 1);

    manager->getManagerTree().setProperty (TreskIds::treskLuaDebug, false, nullptr);
    EXPECT_FALSE (methods().getTraceCalls());
}

TEST_F (TreskLuaMethodCallTest, FailingMethodIsDisabledAndReportedInFull)
{
    // "failed" is the answer of the call that breaks, "notValid" that of the next call, once the
    // method has been disabled.
    struct Row
    {
        const char* kind;
        const char* code;
        std::function<int (TreskLuaMethodManager&, TreskLuaMethod*)> call;
        int failed, notValid;
        const char* errorStart;
    };

    const std::vector<Row> rows {
        { "error raised", "function m() calls = (calls or 0) + 1; error('boom') end",
          [] (auto& mm, auto* m) { return (int) mm.call (m); }, 0, 1, "\nAt line [" },
        { "wrong result type", "function m(mod, v) calls = (calls or 0) + 1; return 'x' end",
          [this] (auto& mm, auto* m) { return mm.callWithResult (m, modulator, 7); }, 0, 7, "unable to make cast" },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.kind);
        // All rows share one fixture, so boxes and log lines of the row before must go before new
        // ones are counted.
        dialogs().records.clear();
        capture.messages.clear();
        ASSERT_TRUE (lua().runCode ("calls = 0"));
        auto* m = method ("m", row.code);

        auto* L = lua().getLuaState();
        const int top = lua_gettop (L);
        // A failed call must also clean up after itself: the error value may not stay on the Lua
        // stack.
        EXPECT_EQ (row.call (methods(), m), row.failed);
        EXPECT_EQ (lua_gettop (L), top);

        EXPECT_FALSE (m->isValid());
        // The valid flag is also kept as a property in the method's tree, and the two have to
        // agree.
        EXPECT_FALSE ((bool) m->getMethodTree().getProperty (TreskIds::luaMethodValid));

        const auto error = methods().getLastError();
        EXPECT_TRUE (error.startsWith (row.errorStart)) << error;

        ASSERT_EQ (dialogs().records.size(), 1u);
        const auto& box = dialogs().records[0];
        EXPECT_EQ (box.kind, "modal");
        EXPECT_EQ (box.title, "Callback error: m");
        EXPECT_EQ (box.message, error + "\n\nMethod disabled");
        EXPECT_EQ (box.buttons, juce::StringArray ("OK"));

        const auto lines = luaErrors();
        ASSERT_EQ (lines.size(), 1u);
        // The log line carries the error text twice, while the box above shows it once; this
        // compares the exact format.
        EXPECT_EQ (lines[0], "Callback error: [m] " + error + " " + error + ".\nMethod disabled");

        // The editor's output pane shows the bare error, without the title or the "Method
        // disabled" note, in opaque red.
        EXPECT_EQ (outputText (*editor), error);
        EXPECT_TRUE (outputShowsColour (*editor, juce::Colour (0xffff0000)));
        // Emptied so that the next row finds only its own text in the pane.
        editor->clearOutput();

        // Disabled: the next call does not run.
        EXPECT_EQ (row.call (methods(), m), row.notValid);
        // The counter went up before the first call failed and stays at 1, so the second call did
        // not enter the script.
        EXPECT_EQ (eval ("calls"), "1");
        EXPECT_EQ (dialogs().records.size(), 1u);

        // Frees the name "m" for the next row.
        methods().removeMethod (m->getUuid());
    }
}

TEST_F (TreskLuaMethodCallTest, AFailureIsLocatedAfterAScriptOverwroteTheRegistry)
{
    // The calls keep their error handler in the registry, which scripts can
    // reach: one that replaces every C function kept under a number there
    // still has its errors located.
    auto* ok = method ("ok", "function ok() end");
    // This call comes before the registry is changed, so that a handler is already kept there for
    // the script to replace.
    EXPECT_TRUE (methods().call (ok));

    // The loop only assigns to keys that already exist, which Lua allows while pairs() is walking
    // the table; adding keys would not be.
    ASSERT_TRUE (lua().runCode ("replaced = 0\n"
                                "local r = debug.getregistry()\n"
                                "for k, v in pairs(r) do\n"
                                "  if type(k) == 'number' and type(v) == 'function' and debug.getinfo(v, 'S').what == 'C' then\n"
                                "    r[k] = 'not a handler'; replaced = replaced + 1\n"
                                "  end\n"
                                "end"));
    // If nothing had been replaced, the rest of the test would pass without proving anything.
    EXPECT_NE (eval ("replaced"), "0");

    auto* failing = method ("failing", "function failing() error('boom') end");
    EXPECT_FALSE (methods().call (failing));

    const auto error = methods().getLastError();
    // The "At line" start is added by the error handler; a plain Lua error would begin with the
    // chunk name instead.
    EXPECT_TRUE (error.startsWith ("\nAt line [")) << error;
    EXPECT_TRUE (error.endsWith ("boom")) << error;
    // Only the failing method is disabled, so the other one still runs.
    EXPECT_TRUE (methods().call (ok));
}

TEST_F (TreskLuaMethodCallTest, ResizeFailureIsReportedWithoutABox)
{
    auto* m = method ("resized", "function resized(p) error('bad size') end");

    // Passing just the panel selects the reduced report: no box and no stored last error, but the
    // method is still disabled and the output pane and the log still get the text.
    EXPECT_FALSE (methods().call (m, panel));

    EXPECT_FALSE (m->isValid());
    EXPECT_TRUE (dialogs().records.empty());
    EXPECT_EQ (methods().getLastError(), "");

    const auto whole = outputText (*editor);
    EXPECT_TRUE (outputShowsColour (*editor, juce::Colour (0xffff0000)));
    EXPECT_TRUE (whole.startsWith ("\nAt line [")) << whole;
    EXPECT_TRUE (whole.contains ("Error message: ")) << whole;
    EXPECT_TRUE (whole.contains ("bad size")) << whole;

    const auto lines = luaErrors();
    ASSERT_EQ (lines.size(), 1u);
    // Unlike the full report, this line has a line break after the name and holds the error text
    // once.
    EXPECT_EQ (lines[0], "Callback error: [resized]\n" + whole + ".\nMethod disabled");
}

TEST_F (TreskLuaMethodCallTest, ScriptsReceiveTheArgumentsOfEachForm)
{
    // The method returns 9 every time. Calls without a result ignore it and answer true, seen as 1
    // in the table, while callWithResult passes it on.
    auto* f = method ("f", "function f(...) got = describe(...); return 9 end");
    const TreskMidiMessage message (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    juce::StringArray files ("a", "b");

    struct Row
    {
        const char* form;
        std::function<int()> call;
        const char* received;
        int result;
    };

    auto& mm = methods();
    // In the "value from message" row the 5 is only a fallback and does not reach the script. The
    // kind of change arrives as a plain number, 4 for changedByGUI.
    const std::vector<Row> rows {
        { "none",                [&] { return (int) mm.call (f); },                               "", 1 },
        { "number",              [&] { return (int) mm.call (f, 2.0); },                          "number:2", 1 },
        { "three numbers",       [&] { return (int) mm.call (f, 1, 2, 3); },                      "number:1 number:2 number:3", 1 },
        { "two numbers",         [&] { return (int) mm.call (f, 3, 12); },                        "number:3 number:12", 1 },
        { "text and kind",       [&] { return (int) mm.call (f, juce::String ("hi"), 3); },       "string:hi number:3", 1 },
        { "text",                [&] { return (int) mm.call (f, juce::String ("hi")); },          "string:hi", 1 },
        { "message",             [&] { return (int) mm.call (f, message); },                      "TreskMidiMessage", 1 },
        { "modulator, integer",  [&] { return (int) mm.call (f, modulator, 7); },                 "TreskModulator number:7", 1 },
        { "modulator, change",   [&] { return (int) mm.call (f, modulator, 64.5, (int) changedByGUI); },
                                 "TreskModulator number:64.5 number:4", 1 },
        { "value for MIDI",      [&] { return mm.callWithResult (f, modulator, 5); },             "TreskModulator number:5", 9 },
        { "value from message",  [&] { return mm.callWithResult (f, modulator, message, 5); },    "TreskModulator TreskMidiMessage", 9 },
        { "panel",               [&] { return (int) mm.call (f, panel); },                        "TreskPanel", 1 },
        { "files and position",  [&] { return (int) mm.call (f, files, 4, 5); },                  "StringArray number:4 number:5", 1 },
        { "files",               [&] { return (int) mm.call (f, files); },                        "StringArray", 1 },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.form);
        // Reset for each row, so that a call that never ran cannot pass on the text left by the
        // row before.
        ASSERT_TRUE (lua().runCode ("got = nil"));
        EXPECT_EQ (row.call(), row.result);
        EXPECT_EQ (eval ("got"), row.received);
    }

    EXPECT_TRUE (f->isValid());
    EXPECT_TRUE (dialogs().records.empty());
}

TEST_F (TreskLuaMethodCallTest, KeptMessageCopyOutlivesTheCall)
{
    {
        // The inner block releases the lock as soon as the function is registered, before any
        // method is called.
        const TreskScriptLock::ScopedLockType sl (lua().getLock());
        luabind::module (lua().getLuaState()) [ luabind::def ("keptMessageValue", &keptMessageValue) ];
    }

    auto* keep = method ("keep", "function keep(mod, msg) kept = msg; return 1 end");

    auto message = std::make_unique<TreskMidiMessage> (juce::MidiMessage::controllerEvent (1, 7, 42));
    EXPECT_EQ (methods().callWithResult (keep, modulator, *message, 0), 1);
    // The C++ message is destroyed while the script still holds "kept", so the read below works
    // only if the script was given its own copy.
    message.reset();

    EXPECT_EQ (eval ("keptMessageValue(kept)"), "42");
    // Dropping the last reference and collecting makes Lua destroy the copy here, inside the test,
    // where a failure would show.
    EXPECT_TRUE (lua().runCode ("kept = nil; collectgarbage()"));
}

namespace
{
    /** A class that no Lua state knows. */
    struct UnboundArgument { int x = 0; };
}

TEST_F (TreskLuaMethodCallTest, ArgumentOfAnUnregisteredClassIsAScriptError)
{
    auto* m = method ("m", "function m(x) ran = true end");
    auto* L = lua().getLuaState();
    const int top = lua_gettop (L);

    // Starts as true so that the false expected below must come from the call, whose third
    // fallback is the answer on an error.
    bool result = true;
    // The ordinary argument 1 stands before the one luabind cannot convert, so the stack check
    // also covers a call that breaks off partway through its arguments. The exception may not
    // leave callMethod.
    EXPECT_NO_THROW (result = methods().callMethod (m, TreskLuaMethodManager::Fallbacks<bool> { true, true, false },
                                                    TreskLuaMethodManager::Reporting::full, 1, UnboundArgument()));

    EXPECT_FALSE (result);
    EXPECT_EQ (lua_gettop (L), top);
    EXPECT_EQ (eval ("ran"), "nil");
    EXPECT_FALSE (m->isValid());
    EXPECT_EQ (methods().getLastError(), "Trying to use unregistered class");
    ASSERT_EQ (dialogs().records.size(), 1u);
    EXPECT_EQ (dialogs().records[0].title, "Callback error: m");
    EXPECT_EQ (luaErrors().size(), 1u);
}

TEST_F (TreskLuaMethodCallTest, PanelCallersHandTheirValuesToScripts)
{
    auto* f = method ("f", "function f(...) got = describe(...) end");

    // setUp installs the callback and act triggers it from the C++ side, so each row tests a real
    // caller instead of the method manager alone.
    struct Row
    {
        const char* caller;
        std::function<void()> setUp, act;
        const char* received;
    };

    // The notify row opens the panel's editor first. Its second argument, 2, is not passed on: the
    // script receives the text alone.
    const std::vector<Row> rows {
        { "notify",
          [&] { editorOf (*panel); panel->luaPanelMessageHandlerCbk = f; },
          [&] { panel->notify ("hi", 2); },
          "string:hi" },
        { "setGlobalVariable",
          [&] { panel->luaPanelGlobalChangedCbk = f; },
          [&] { panel->setGlobalVariable (3, 12); },
          "number:3 number:12" },
        { "modulator value changed",
          [&] { panel->luaPanelModulatorValueChangedCbk = f; },
          [&] { modulator->getProcessor().setValueGeneric ({ 20.0, changedByGUI }); },
          "TreskModulator number:20" },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.caller);
        ASSERT_TRUE (lua().runCode ("got = nil"));
        row.setUp();
        row.act();
        // Some callers deliver their callback later through the message queue, so the result is
        // polled for, up to the limit, instead of read at once.
        EXPECT_TRUE (pumpUntil ([&] { return eval ("got") != "nil"; }, 2000));
        EXPECT_EQ (eval ("got"), row.received);
    }
}

TEST_F (TreskLuaMethodCallTest, GuiValueRunsTheForwardMethodThenTheValueHandlers)
{
    // The range of 0 to 127 has room for both the value 20 and the doubled 40 that the forward
    // method returns.
    makeCC (*modulator);
    method ("fwd", "function fwd(mod, v) order = order .. 'fwd ' .. describe(mod, v) .. ';' return v * 2 end");
    method ("vc", "function vc(mod, v, s) order = order .. 'vc ' .. describe(mod, v, s) .. ';' end");
    // Each of the three methods appends to the same global, so one string shows both the order and
    // the arguments of the calls.
    panel->luaPanelModulatorValueChangedCbk = method ("changed", "function changed(mod, v) order = order .. 'panel ' .. describe(mod, v) .. ';' end");
    modulator->setProperty (TreskIds::luaModulatorGetValueForMIDI, "fwd");
    modulator->setProperty (TreskIds::luaModulatorValueChange, "vc");
    ASSERT_TRUE (lua().runCode ("order = ''"));

    modulator->getProcessor().setValueGeneric ({ 20.0, changedByGUI });

    // The forward method has run by the time the setter returns: 20 * 2 = 40 is in the message.
    // The handlers have not run yet, and later they receive the modulator's own 20, not the 40.
    EXPECT_EQ (modulator->getPrimaryMidiMessage()->getValue(), 40);
    EXPECT_EQ (eval ("order"), "fwd TreskModulator number:20;");

    // The value-change method is the last to run, so waiting for its entry means the panel's entry
    // is there too.
    ASSERT_TRUE (pumpUntil ([this] { return juce::String (eval ("order")).contains ("vc "); }));
    EXPECT_EQ (eval ("order"), "fwd TreskModulator number:20;"
                               "panel TreskModulator number:20;"
                               "vc TreskModulator number:20 number:4;");
}

TEST_F (TreskLuaMethodCallTest, ValueSetByAScriptRunsItsForwardMethodNestedAndItsChangeMethodLater)
{
    bindValueSetter();
    auto& target = add();
    makeCC (target);
    method ("fwd", "function fwd(mod, v) order = order .. 'fwd' .. v .. ';' return v end");
    method ("vc", "function vc(mod, v, s) order = order .. 'vc' .. v .. ';' end");
    target.setProperty (TreskIds::luaModulatorGetValueForMIDI, "fwd");
    target.setProperty (TreskIds::luaModulatorValueChange, "vc");

    // The script sets the value between its two notes. The forward method has to finish before
    // "back;" because its result is needed for the MIDI message, while the change method must wait
    // until the outer script is done.
    auto* outer = method ("outer", "function outer(mod, v) order = 'outer;'; setValueForTest(mod, v); order = order .. 'back;' end");

    EXPECT_TRUE (methods().call (outer, &target, 7));
    EXPECT_EQ (eval ("order"), "outer;fwd7;back;");
    EXPECT_EQ (target.getPrimaryMidiMessage()->getValue(), 7);

    // The change method comes through the message queue, so its entry can only follow "back;".
    ASSERT_TRUE (pumpUntil ([this] { return juce::String (eval ("order")).contains ("vc"); }));
    EXPECT_EQ (eval ("order"), "outer;fwd7;back;vc7;");
    EXPECT_TRUE (outer->isValid());
}

//==============================================================================
namespace
{
    // The function bound below takes no arguments, so it finds the method manager here. The test
    // sets the pointer before the script runs and clears it afterwards.
    TreskLuaMethodManager* waitingMethods = nullptr;

    /** A script that waits for the debugger itself: one more held call is
        made during its wait, and a message loop runs after it (as a box the
        script opens would). */
    void waitInsideForTest()
    {
        waitingMethods->beginDebuggerWait();
        // Made during the wait, so it joins the end of the held calls, and the pump that follows
        // must not run it.
        waitingMethods->call (waitingMethods->getMethod ("note"), juce::String ("inner"));
        emptyMessageQueue();
        waitingMethods->endDebuggerWait();
        // The wait is over, but the calling script is still running. Held calls must not start
        // inside it, even though messages are being delivered.
        emptyMessageQueue();
    }
}

/** The method manager while the script debugger waits for a command (the
    waits are begun and ended here as the debugger link does). */
class TreskLuaHeldCallTest : public TreskLuaMethodCallTest
{
protected:
    void SetUp() override
    {
        TreskLuaMethodCallTest::SetUp();
        // Appends one description per call, separated by semicolons. The global is nil until the
        // first call, so notes() giving "nil" means that nothing has run.
        note = method ("note", "function note(...) notes = (notes and notes .. ';' or '') .. describe(...) end");
    }

    void TearDown() override
    {
        // Waits nest, and a test that stopped early may have left several open, so they are ended
        // one by one before the panel goes.
        while (methods().isDebuggerPaused())
            methods().endDebuggerWait();

        TreskLuaMethodCallTest::TearDown();
    }

    std::string notes() { return eval ("notes"); }

    /** The boxes and log lines of failed calls so far. */
    int callReports()
    {
        // Reports may still be queued, so they are delivered before counting. One fully reported
        // failure counts twice, as a box and as a log line; the tests expect 0.
        emptyMessageQueue();
        int boxes = 0;
        for (auto& r : dialogs().records)
            if (r.title.startsWith ("Callback error"))
                ++boxes;

        return boxes + countLogged (capture, TreskLog::LuaError, "Callback error");
    }

    TreskLuaMethod* note = nullptr;
};

TEST_F (TreskLuaHeldCallTest, CallsWithoutAResultAreHeldAndRunInOrderWithTheirArgumentsAfterTheWait)
{
    juce::MidiBuffer buffer;
    buffer.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    const TreskMidiMessage message (juce::MidiMessage::controllerEvent (1, 7, 42));

    methods().beginDebuggerWait();
    EXPECT_TRUE (methods().isDebuggerPaused());

    // A held call answers true at once, so the caller cannot tell it from one that has run.
    EXPECT_TRUE (methods().call (note, 1.5));
    EXPECT_TRUE (methods().call (note, juce::String ("text"), 3));
    EXPECT_TRUE (methods().call (note, modulator, 64.0, (int) changedByGUI));
    EXPECT_TRUE (methods().call (note, message));
    EXPECT_TRUE (methods().call (note, buffer));
    buffer.clear();   // the held call has its own copy
    EXPECT_TRUE (methods().call (note, panel));

    // Pumping messages during the wait must not release anything; all six calls stay held.
    emptyMessageQueue();
    EXPECT_EQ (notes(), "nil");
    EXPECT_EQ (methods().getNumHeldCalls(), 6);

    // The wait's end is still inside the paused script: nothing runs there.
    methods().endDebuggerWait();
    EXPECT_FALSE (methods().isDebuggerPaused());
    EXPECT_EQ (notes(), "nil");

    // Only now, with the wait over and the queue pumped, do the calls run, in the order in which
    // they were made and with the arguments they had then.
    emptyMessageQueue();
    EXPECT_EQ (notes(), "number:1.5;string:text number:3;TreskModulator number:64 number:4;"
                        "TreskMidiMessage;MidiBuffer;TreskPanel");
    EXPECT_EQ (methods().getNumHeldCalls(), 0);
    EXPECT_TRUE (note->isValid());
    EXPECT_EQ (callReports(), 0);

    // Without a wait a call runs at once again.
    EXPECT_TRUE (methods().call (note, 2.0));
    EXPECT_EQ (notes(), "number:1.5;string:text number:3;TreskModulator number:64 number:4;"
                        "TreskMidiMessage;MidiBuffer;TreskPanel;number:2");
}

TEST_F (TreskLuaHeldCallTest, CallsWithAResultAnswerTheirDisabledFallbackAndAreNotHeld)
{
    // Would return 7 and count its runs, so both an early run and a late one would be noticed.
    auto* counted = method ("counted", "function counted(...) runs = (runs or 0) + 1 return 7 end");
    const TreskMidiMessage message (juce::MidiMessage::controllerEvent (1, 7, 42));
    using Reporting = TreskLuaMethodManager::Reporting;
    auto& mm = methods();

    struct Row
    {
        const char* form;
        std::function<double()> call;
        double answer;
    };

    // The caller needs its answer now, so the call cannot be put off and the first fallback, the
    // one for disabled Lua, is used. The three fallbacks differ in each of the last two rows, so
    // 2.5 and 11 show which was taken.
    const std::vector<Row> rows {
        { "value for MIDI",     [&] { return mm.callWithResult (counted, modulator, 5); },           1.0 },
        { "value from message", [&] { return mm.callWithResult (counted, modulator, message, 9); }, 1.0 },
        { "number",             [&] { return mm.callMethod (counted, TreskLuaMethodManager::Fallbacks<double> { 2.5, 3.5, 4.5 },
                                                            Reporting::full, 1.0); },                2.5 },
        { "text",               [&] { return mm.callMethod (counted, TreskLuaMethodManager::Fallbacks<juce::String> { "11", "12", "13" },
                                                            Reporting::full).getDoubleValue(); },    11.0 },
    };

    mm.beginDebuggerWait();
    for (auto& row : rows)
        EXPECT_EQ (row.call(), row.answer) << row.form;

    EXPECT_EQ (mm.getNumHeldCalls(), 0);
    mm.endDebuggerWait();
    emptyMessageQueue();

    // Still nil after the queue was pumped: the calls were dropped, not run late.
    EXPECT_EQ (eval ("runs"), "nil");
    EXPECT_TRUE (counted->isValid());
    EXPECT_EQ (mm.callWithResult (counted, modulator, 5), 7);
    EXPECT_EQ (callReports(), 0);
}

TEST_F (TreskLuaHeldCallTest, HeldCallsWhoseMethodOrObjectIsGoneAreDropped)
{
    auto* doomed = method ("doomed", "function doomed(...) doomedRan = true end");
    auto& other = add();

    // Five calls are held. Two of them lose what they need before the wait ends: one its method,
    // the other the modulator passed as an argument.
    methods().beginDebuggerWait();
    EXPECT_TRUE (methods().call (note, juce::String ("first")));
    EXPECT_TRUE (methods().call (doomed));
    EXPECT_TRUE (methods().call (note, &other, 5));
    EXPECT_TRUE (methods().call (note, modulator, 6));
    EXPECT_TRUE (methods().call (note, juce::String ("last")));

    methods().removeMethod (doomed->getUuid());
    panel->removeModulator (&other);

    methods().endDebuggerWait();
    emptyMessageQueue();

    // The calls around the dropped ones keep their order, and dropping is silent: no box and no
    // log line.
    EXPECT_EQ (notes(), "string:first;TreskModulator number:6;string:last");
    EXPECT_EQ (eval ("doomedRan"), "nil");
    EXPECT_EQ (methods().getNumHeldCalls(), 0);
    EXPECT_EQ (callReports(), 0);
}

TEST_F (TreskLuaHeldCallTest, HeldCallsWaitForEveryWaitToEnd)
{
    // Waits nest; and a new wait begun before the held calls ran keeps them.
    methods().beginDebuggerWait();
    methods().beginDebuggerWait();
    methods().call (note, juce::String ("a"));
    // Two waits were begun and one has ended, so the call is still held.
    methods().endDebuggerWait();
    emptyMessageQueue();
    EXPECT_EQ (notes(), "nil");

    methods().endDebuggerWait();
    // The run of the held calls is already due at this point, but the new wait starts before the
    // queue is pumped, so it has to be put off again.
    methods().beginDebuggerWait();
    emptyMessageQueue();
    EXPECT_EQ (notes(), "nil");
    methods().call (note, juce::String ("b"));

    methods().endDebuggerWait();
    emptyMessageQueue();
    EXPECT_EQ (notes(), "string:a;string:b");
}

TEST_F (TreskLuaHeldCallTest, AHeldCallThatWaitsItselfKeepsTheOrderAndRunsEveryCallOnce)
{
    waitingMethods = &methods();
    {
        const TreskScriptLock::ScopedLockType sl (lua().getLock());
        luabind::module (lua().getLuaState()) [ luabind::def ("waitInsideForTest", &waitInsideForTest) ];
    }
    // The script calls note directly as a Lua function, not through the method manager, so
    // "waiting" and "back" are recorded at once and are never held.
    auto* waiting = method ("waiting", "function waiting() note('waiting') waitInsideForTest() note('back') end");

    methods().beginDebuggerWait();
    methods().call (waiting);
    methods().call (note, juce::String ("after"));
    methods().endDebuggerWait();
    emptyMessageQueue();

    // "after" was held before "inner" was, so it runs first, although "inner" was made while the
    // first held call was running. Each entry appears once.
    EXPECT_EQ (notes(), "string:waiting;string:back;string:after;string:inner");
    EXPECT_TRUE (waiting->isValid());
    EXPECT_EQ (callReports(), 0);
    waitingMethods = nullptr;
}

TEST_F (TreskLuaHeldCallTest, AHeldMouseEventRunsWhileItsComponentLivesAndIsDroppedOnceItIsGone)
{
    // In order: the answer while disabled, when not valid, and on an error. A held call uses the
    // first, so it answers true.
    const TreskLuaMethodManager::Fallbacks<bool> noResult { true, true, false };
    auto kept = std::make_unique<juce::Component>();
    auto doomed = std::make_unique<juce::Component>();

    methods().beginDebuggerWait();
    {
        const auto onKept = treskMouseEvent (*kept, { 3.0f, 4.0f });
        const auto onDoomed = treskMouseEvent (*doomed, { 5.0f, 6.0f });
        // The three calls cover an event passed by reference, an event passed by pointer, and a
        // component passed with a plain number.
        EXPECT_TRUE (methods().callMethod (note, noResult, TreskLuaMethodManager::Reporting::full, kept.get(), onKept));
        EXPECT_TRUE (methods().callMethod (note, noResult, TreskLuaMethodManager::Reporting::full, &onDoomed));
        EXPECT_TRUE (methods().callMethod (note, noResult, TreskLuaMethodManager::Reporting::full, doomed.get(), 1));
    }   // the caller's events are gone: the held calls have copies

    // The component is destroyed while two held calls still refer to it, one through its event and
    // one directly. Both have to be dropped, as running them would use a dead object.
    doomed.reset();
    methods().endDebuggerWait();
    emptyMessageQueue();

    EXPECT_EQ (notes(), "Component MouseEvent");
    EXPECT_EQ (callReports(), 0);
}

TEST_F (TreskLuaHeldCallTest, PastTheLimitTheOldestHeldCallsAreDroppedWithOneWarning)
{
    std::vector<int> ran;
    // The observer notes the first argument of each call that runs, which here is the number the
    // call was made with.
    methods().callObserver = [&] (TreskLuaMethod*, const juce::Array<juce::var>& args)
    {
        ran.push_back ((int) args[0]);
        return juce::var();
    };

    const int limit = TreskLuaMethodManager::maxHeldCalls;
    methods().beginDebuggerWait();
    // Three calls more than fit. Numbers 0, 1 and 2 are pushed out, so the first to run is 3 and
    // the last is limit + 2.
    for (int i = 0; i < limit + 3; ++i)
        EXPECT_TRUE (methods().call (note, (double) i));

    EXPECT_EQ (methods().getNumHeldCalls(), limit);
    methods().endDebuggerWait();
    emptyMessageQueue();
    // The observer refers to the local vector, so it is removed before the vector goes out of
    // scope.
    methods().callObserver = nullptr;

    ASSERT_EQ ((int) ran.size(), limit);
    EXPECT_EQ (ran.front(), 3);
    EXPECT_EQ (ran.back(), limit + 2);
    EXPECT_EQ (countLogged (capture, TreskLog::Warn, "TreskLuaMethodManager::runWhenResumed"), 1);
}

TEST_F (TreskLuaHeldCallTest, APaintIsNotHeldButItsComponentIsRepaintedOnce)
{
    auto* painter = method ("painter", "function painter(c, g) painted = (painted or 0) + 1 end");
    juce::Component component;
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    // A Graphics object is valid only while its paint is going on, so a paint cannot be kept and
    // run later as other calls are.
    juce::Graphics g (image);
    const TreskLuaMethodManager::Fallbacks<bool> noResult { true, true, false };

    methods().beginDebuggerWait();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (methods().callMethod (painter, noResult, TreskLuaMethodManager::Reporting::reduced, &component, &g));

    // Three paints of the same component leave a single entry, its repaint, however often it was
    // asked to paint.
    EXPECT_EQ (methods().getNumHeldCalls(), 1);
    methods().endDebuggerWait();
    emptyMessageQueue();

    EXPECT_EQ (eval ("painted"), "nil");
    EXPECT_EQ (methods().getNumHeldCalls(), 0);
    EXPECT_TRUE (painter->isValid());
}

TEST_F (TreskLuaHeldCallTest, CodeRunsAndCompilesAreRefusedWithoutTouchingTheMethods)
{
    auto* f = method ("f", "function f() return 1 end");

    methods().beginDebuggerWait();
    EXPECT_FALSE (lua().runCode ("ran = true"));
    EXPECT_EQ (lua().getLastError(), "Not run: the script debugger is paused");

    // A refused compile must leave the method as it was: still valid and with its old code, which
    // returns 1 at the end of the test.
    EXPECT_FALSE (f->compile ("function f() return 2 end"));
    EXPECT_TRUE (f->isValid());
    EXPECT_TRUE (f->getCompileReport().getText().contains ("Not run: the script debugger is paused"))
        << f->getCompileReport().getText();

    // A method made meanwhile compiles once the wait is over.
    methods().addMethod ({}, "later", "function later() return 3 end", {}, juce::Uuid(), false);
    // Fetched by hand because the method() helper would record a failure for a method that is not
    // yet valid.
    auto* later = methods().getMethod ("later");
    ASSERT_NE (later, nullptr);
    EXPECT_FALSE (later->isValid());

    methods().endDebuggerWait();
    emptyMessageQueue();

    EXPECT_EQ (eval ("ran"), "nil");
    EXPECT_TRUE (later->isValid());
    EXPECT_EQ (methods().callWithResult (f, modulator, 0), 1);   // the old code stands
    EXPECT_EQ (methods().callWithResult (later, modulator, 0), 3);

    // Of the refusals only the one from runCode reaches the log. The refused compile appears in
    // the method's own report, and the method added during the wait is simply compiled later.
    const auto refusals = luaErrors();
    EXPECT_EQ (refusals, std::vector<juce::String> { "Not run: the script debugger is paused" });
    EXPECT_EQ (dialogs().records.size(), 0u);
}
