/*
 * Checks how a method manager calls script methods, without depending on what the scripts do. Each
 * test makes a panel, adds a method through the fixture helper and sets its validity by hand. In
 * the first two tests a callObserver takes the place of the script: it receives the method and its
 * arguments, and its return value becomes the answer. The last test leaves the observer unset and
 * reads the log instead.
 */
#include "../panel/TreskPanelFixture.h"

#include "lua/TreskLuaManager.h"
#include "modulators/TreskMidiMessage.h"

class TreskLuaMethodManagerTest : public TreskPanelTest
{
protected:
    /** A new top-level method with the default code. */
    static TreskLuaMethod* addMethod (TreskLuaMethodManager& methods, const juce::String& name)
    {
        // The new method is fetched as the last index, so this relies on addMethod appending to
        // the end of the list.
        methods.addMethod ({}, name, {}, {}, juce::Uuid(), false);
        return methods.getMethodByIndex (methods.getNumMethods() - 1);
    }
};

TEST_F (TreskLuaMethodManagerTest, CallsReachOnlyValidMethodsWithTheirArguments)
{
    auto& methods = makePanel().getLuaManager()->getMethodManager();
    auto* method = addMethod (methods, "m");
    EXPECT_EQ (methods.getMethod ("m"), method);
    EXPECT_EQ (methods.getMethod ("other"), nullptr);

    std::vector<juce::Array<juce::var>> calls;
    // The observer copies each argument list and answers with a void var, so calls holds one entry
    // for each call that got through.
    methods.callObserver = [&] (TreskLuaMethod*, const juce::Array<juce::var>& args) { calls.push_back (args); return juce::var(); };

    method->setValid (false);
    methods.call (method, 1.5);
    EXPECT_TRUE (calls.empty());   // not valid: not called

    method->setValid (true);
    EXPECT_TRUE ((bool) method->getMethodTree().getProperty (TreskIds::luaMethodValid));
    methods.call (method);
    methods.call (method, 1.5);
    methods.call (method, juce::String ("text"));
    methods.call (method, 1, 2);
    methods.call (method, 1, 2, 3);
    methods.call (nullptr, 4);

    // Five calls were made on the valid method; the earlier invalid call and the null call left no
    // entry.
    ASSERT_EQ (calls.size(), 5u);
    EXPECT_TRUE (calls[0].isEmpty());
    EXPECT_EQ (calls[1], juce::Array<juce::var> ({ 1.5 }));
    EXPECT_EQ (calls[2], juce::Array<juce::var> ({ "text" }));
    EXPECT_EQ (calls[4], juce::Array<juce::var> ({ 1, 2, 3 }));

    // A deleted method leaves its weak references empty.
    juce::WeakReference<TreskLuaMethod> weak (method);
    // From here method points to a deleted object, so only the weak reference may be looked at.
    methods.removeMethod (method->getUuid());
    EXPECT_EQ (weak.get(), nullptr);
}

TEST_F (TreskLuaMethodManagerTest, IntegerFormsAnswerAsScriptsWould)
{
    auto& enabled = makePanel().getLuaManager()->getMethodManager();
    auto* method = addMethod (enabled, "value");
    method->setValid (false);

    EXPECT_EQ (enabled.callWithResult (method, nullptr, 42), 42);    // not valid: the value passed
    method->setValid (true);
    enabled.callObserver = [] (TreskLuaMethod*, const juce::Array<juce::var>&) { return juce::var(); };
    EXPECT_EQ (enabled.callWithResult (method, nullptr, 42), 42);    // no answer
    // -7.9 becomes -7; rounding or flooring would give -8.
    enabled.callObserver = [] (TreskLuaMethod*, const juce::Array<juce::var>&) { return juce::var (-7.9); };
    EXPECT_EQ (enabled.callWithResult (method, nullptr, 42), -7);    // truncated toward zero
    const TreskMidiMessage message (juce::MidiMessage::controllerEvent (1, 7, 1));
    EXPECT_EQ (enabled.callWithResult (method, nullptr, message, 3), -7);

    // The flag is set before the second panel is made, and enabled still refers to the first
    // panel's manager.
    manager->getManagerTree().setProperty (TreskIds::treskLuaDisabled, true, nullptr);
    auto& disabled = makePanel().getLuaManager()->getMethodManager();
    auto* off = addMethod (disabled, "value");
    off->setValid (true);
    // With Lua disabled the answer is 1 even for a valid method, not the 42 passed in.
    EXPECT_EQ (disabled.callWithResult (off, nullptr, 42), 1);
}

TEST_F (TreskLuaMethodManagerTest, TraceFlagLogsEveryCall)
{
    TreskLog log;
    TreskLogCapture capture (log);

    auto& methods = makePanel().getLuaManager()->getMethodManager();
    auto* method = addMethod (methods, "traced");
    method->setValid (true);

    methods.call (method);
    methods.setTraceCalls (true);
    methods.call (method, 2, 3);

    // The engine's own start-up lines are not traces.
    auto traces = [&]
    {
        std::vector<TreskLogMessage> found;
        for (auto& m : capture.messages)
            if (m.message.startsWith ("TreskLuaMethodManager::call"))
                found.push_back (m);
        return found;
    };

    ASSERT_TRUE (pumpUntil ([&] { return ! traces().empty(); }));
    // The condition never holds, so this just runs the message loop for 30 ms, giving a wrong
    // second trace time to arrive before the count is checked.
    pumpUntil ([] { return false; }, 30);
    ASSERT_EQ (traces().size(), 1u);
    // The trace names the method but leaves out the arguments 2 and 3. The call made before
    // setTraceCalls left no line.
    EXPECT_EQ (traces()[0].message, "TreskLuaMethodManager::call traced");
    EXPECT_EQ (traces()[0].level, TreskLog::Info);
}
