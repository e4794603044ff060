/*
 * Calls stored Lua methods on worker threads of a loaded panel and checks the results, the absence
 * of deadlocks and the reports that a failure leaves behind. Each case starts a thread, keeps the
 * message thread busy, pumping or paused, and watches an atomic flag that the thread sets last.
 * The thread is joined before its plain result is read. A deadlock shows up as an expired time
 * limit instead of a hang. Failures are observed through the recorded dialogs, the editor's output
 * pane and the captured log, which need a pumping message thread.
 */
#include "../panel/TreskModulatorFixture.h"
#include "TreskLuaTestSupport.h"
#include "TreskOutputPane.h"
#include "TreskScriptedDialogs.h"

#include "lua_editor/TreskLuaMethodEditor.h"
#include "midi_devices/TreskMIDIDeviceManager.h"
#include "modulators/TreskMidiMessage.h"

#include <luabind/luabind.hpp>

#include <atomic>
#include <thread>

namespace
{
    /** What a script's value setter does, for tests. */
    void setValueForTest (TreskModulator* modulator, double value)
    {
        modulator->getProcessor().setValueGeneric ({ value, changedByLua });
    }

    /** The method a script removes from inside its own call. */
    TreskLuaMethodManager* removingManager = nullptr;
    // Filled in together with removingManager before the thread starts, so the thread sees both
    // values without further locking.
    juce::Uuid removedUuid;

    // Lua calls this from within the method that is to go, so removeMethod runs while that method
    // is still being executed. Without a manager set it does nothing.
    void removeRunningMethodForTest()
    {
        if (removingManager != nullptr)
            removingManager->removeMethod (removedUuid);
    }
}

/** A loaded panel whose stored methods are called from other threads. */
class TreskLuaMethodCallThreadTest : public TreskModulatorTest
{
protected:
    void SetUp() override
    {
        // The editor is built from *panel, so the base set-up runs first. Clearing the dialog
        // records lets a test count from zero.
        TreskModulatorTest::SetUp();
        TreskScriptedDialogs::get().records.clear();
        editor = std::make_unique<TreskLuaMethodEditor> (*panel);
    }

    void TearDown() override
    {
        // The editor was built on the panel, so it is destroyed before the base class takes its
        // part down.
        editor.reset();
        TreskModulatorTest::TearDown();
    }

    TreskLuaManager& lua() { return *panel->getLuaManager(); }
    TreskLuaMethodManager& methods() { return lua().getMethodManager(); }

    // Adds the method at the top level under a random uuid and finds it again by name, so a name
    // should be used once per test. The manager owns the result; the pointer ends with the
    // method's removal.
    TreskLuaMethod* method (const juce::String& name, const juce::String& code)
    {
        methods().addMethod ({}, name, code, {}, juce::Uuid(), false);
        return methods().getMethod (name);
    }

    TreskLog log;
    // Declared after log because it is constructed from it; members are also destroyed in reverse
    // order, so the capture goes first.
    TreskLogCapture capture { log };
    std::unique_ptr<TreskLuaMethodEditor> editor;
};

TEST_F (TreskLuaMethodCallThreadTest, FailingCallOnAnotherThreadNeverWaitsForTheMessageThread)
{
    auto* failing = method ("m", "function m() error('boom') end");
    auto* own = method ("own", "function own() ownCalls = (ownCalls or 0) + 1 end");

    std::atomic<bool> done { false };
    // Starts as true, so the false expected later can only come from the failed call.
    bool result = true;
    std::thread worker ([&]
    {
        result = methods().call (failing);
        done = true;
    });

    // The message thread keeps calling a method of its own and never pumps
    // its loop; the time limit only guards against a deadlock.
    int ownCalls = 0;
    const auto limit = juce::Time::getMillisecondCounter() + 10000;
    while (! done && juce::Time::getMillisecondCounter() < limit)
    {
        EXPECT_TRUE (methods().call (own));
        ++ownCalls;
    }

    ASSERT_TRUE (done.load());
    worker.join();

    EXPECT_FALSE (result);
    EXPECT_FALSE (failing->isValid());
    // If the worker finishes before the first pass of the loop, the Lua global is still nil; "or
    // 0" then gives 0, which matches the C++ counter.
    EXPECT_EQ (evalLua (lua(), "ownCalls or 0"), std::to_string (ownCalls));

    // What belongs to the message thread arrives once it pumps.
    auto& dialogs = TreskScriptedDialogs::get();
    // Waits for all three reports, since one of them may arrive before the others.
    ASSERT_TRUE (pumpUntil ([&]
    {
        return ! dialogs.records.empty() && outputText (*editor).isNotEmpty()
            && countLogged (capture, TreskLog::LuaError) > 0;
    }));

    ASSERT_EQ (dialogs.records.size(), 1u);
    EXPECT_EQ (dialogs.records[0].kind, "async");
    EXPECT_EQ (dialogs.records[0].title, "Callback error: m");
    EXPECT_EQ (dialogs.records[0].message, methods().getLastError() + "\n\nMethod disabled");
    EXPECT_FALSE ((bool) failing->getMethodTree().getProperty (TreskIds::luaMethodValid));
    EXPECT_EQ (outputCount (*editor, methods().getLastError()), 1);
    EXPECT_EQ (countLogged (capture, TreskLog::LuaError, "Callback error: [m] "), 1);
}

TEST_F (TreskLuaMethodCallThreadTest, MidiInputWithAReverseMethodWhileAScriptSetsTheValue)
{
    {
        // Registering a function changes the Lua state, so the script lock is held, and the scope
        // releases it before any method is called.
        const TreskScriptLock::ScopedLockType sl (lua().getLock());
        luabind::module (lua().getLuaState()) [ luabind::def ("setValueForTest", &setValueForTest) ];
    }

    auto& m = add();
    m.setProperty (TreskIds::modulatorMin, 0);
    m.setProperty (TreskIds::modulatorMax, 127);
    m.getPrimaryMidiMessage()->setProperty (TreskIds::midiMessageType, CC);
    m.getPrimaryMidiMessage()->setProperty (TreskIds::midiMessageTreskNumber, 7);

    ASSERT_TRUE (lua().runCode ("reverseRuns = 0; forwardRuns = 0"));
    // The results run from 1 to 99 and then to 0, while setter passes 100 to 119. Both sides stay
    // within the range of 0 to 127 and never deliver the same value.
    auto* reverse = method ("rev", "function rev(mod, msg) reverseRuns = reverseRuns + 1; return reverseRuns % 100 end");
    auto* forward = method ("fwd", "function fwd(mod, v) forwardRuns = forwardRuns + 1; return v end");
    auto* setter = method ("setter", "function setter(mod, v) setValueForTest(mod, v) end");
    m.setProperty (TreskIds::luaModulatorGetValueFromMIDI, "rev");
    m.setProperty (TreskIds::luaModulatorGetValueForMIDI, "fwd");

    constexpr int rounds = 1000;
    std::atomic<bool> done { false };
    std::thread input ([&]
    {
        for (int i = 0; i < rounds; ++i)
        {
            // Channel 1, controller 7, as set on the modulator above; the value wraps from 127 to
            // 0.
            const TreskMidiMessage received (juce::MidiMessage::controllerEvent (1, 7, i % 128));
            m.getProcessor().setValueFromMIDI (received, inputDevice);
        }

        done = true;
    });

    for (int i = 0; i < rounds; ++i)
        EXPECT_TRUE (methods().call (setter, &m, 100 + i % 20));

    // The time limit only guards against a deadlock.
    ASSERT_TRUE (pumpUntil ([&] { return done.load(); }, 60000));
    input.join();

    // Exactly one run per received message: a skipped call or a lost increment would leave fewer
    // than 1000.
    EXPECT_EQ (evalLua (lua(), "reverseRuns"), std::to_string (rounds));
    EXPECT_GT (std::stoi (evalLua (lua(), "forwardRuns")), 0);
    EXPECT_TRUE (reverse->isValid() && forward->isValid() && setter->isValid());
    EXPECT_TRUE (TreskScriptedDialogs::get().records.empty());
}

TEST_F (TreskLuaMethodCallThreadTest, CallsFromAnotherThreadWaitForThePausedScriptAndAreNotHeld)
{
    auto* counted = method ("counted", "function counted(v) calls = (calls or 0) + 1 last = v end");
    std::atomic<bool> started { false }, done { false };
    bool result = false;
    std::thread worker;

    {
        // The paused script holds the lock on the message thread.
        const TreskScriptLock::ScopedLockType pausedScript (lua().getLock());
        methods().beginDebuggerWait();

        worker = std::thread ([&]
        {
            started = true;
            result = methods().call (counted, 7.0);
            done = true;
        });

        // Shows only that the thread runs, not that it has reached the lock. Either way the call
        // cannot be done while the lock is held here.
        ASSERT_TRUE (pumpUntil ([&] { return started.load(); }));
        emptyMessageQueue();
        EXPECT_FALSE (done.load());
        EXPECT_EQ (methods().getNumHeldCalls(), 0);

        // Ended while the lock is still held, so the worker's call gets in only after the debugger
        // wait is over.
        methods().endDebuggerWait();
    }

    ASSERT_TRUE (pumpUntil ([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE (result);
    EXPECT_EQ (evalLua (lua(), "last"), "7");
    EXPECT_EQ (methods().getNumHeldCalls(), 0);
    EXPECT_TRUE (counted->isValid());
}

TEST_F (TreskLuaMethodCallThreadTest, AMethodRemovedInsideACallOfAThreadHoldingTheMessageLockLastsUntilTheCallEnds)
{
    // A host's thread that holds the message thread's lock calls a method
    // whose script has it removed and then fails: the report of the failure
    // still reads the method, which is deleted only afterwards.
    {
        const TreskScriptLock::ScopedLockType sl (lua().getLock());
        luabind::module (lua().getLuaState()) [ luabind::def ("removeRunningMethodForTest", &removeRunningMethodForTest) ];
    }

    auto* doomed = method ("doomed", "function doomed() removeRunningMethodForTest() error('removed') end");
    ASSERT_NE (doomed, nullptr);
    removingManager = &methods();
    removedUuid = doomed->getUuid();

    std::atomic<bool> done { false }, locked { false };
    bool result = true;
    std::thread host ([&]
    {
        // The constructor blocks until the message thread lets it in, which is why the test pumps
        // while it waits for done.
        const juce::MessageManagerLock messageLock;
        locked = messageLock.lockWasGained();
        if (locked)
            result = methods().call (doomed);
        done = true;
    });

    ASSERT_TRUE (pumpUntil ([&] { return done.load(); }, 60000));
    host.join();
    // The pointer is global and would outlive this test's manager.
    removingManager = nullptr;

    ASSERT_TRUE (locked.load());
    EXPECT_FALSE (result);
    EXPECT_EQ (methods().getMethodByUuid (removedUuid), nullptr);
    EXPECT_EQ (methods().getMethod ("doomed"), nullptr);

    // The entry still carries the method's name, although the method itself is gone by now.
    ASSERT_TRUE (pumpUntil ([&] { return countLogged (capture, TreskLog::LuaError, "Callback error: [doomed] ") > 0; }));
    EXPECT_EQ (countLogged (capture, TreskLog::LuaError, "Callback error: [doomed] "), 1);
}
