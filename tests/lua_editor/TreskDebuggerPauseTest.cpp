// A panel while its script debugger waits for a command: the wait is begun
// on the message thread inside a held script lock, as the debugger link does
// inside the paused script, and the message loop runs meanwhile.

#include "TreskWidgetFixture.h"
#include "../lua/TreskLuaTestSupport.h"

#include "lua/TreskLuaMethodManager.h"
#include "lua_editor/TreskLuaConsole.h"

namespace
{
    /** Counts its own ticks, to know that timers have fired. */
    struct TickProbe : juce::Timer
    {
        void timerCallback() override { ++ticks; }
        int ticks = 0;
    };
}

class TreskDebuggerPauseTest : public TreskWidgetTest
{
protected:
    void TearDown() override
    {
        // Ends every wait that is still open, however many were begun, before the base class tears
        // down, so a test that stops early does not leave the scripts paused.
        while (methods().isDebuggerPaused())
            methods().endDebuggerWait();

        TreskWidgetTest::TearDown();
    }

    TreskLuaManager& lua() { return *panel->getLuaManager(); }
    TreskLuaMethodManager& methods() { return lua().getMethodManager(); }
    std::string eval (const std::string& expression) { return evalLua (lua(), expression); }
    int number (const std::string& expression) { return std::stoi (eval (expression)); }

    /** Lets the message loop run until the probe has ticked n more times. */
    static bool letTimersFire (TickProbe& probe, int n = 5)
    {
        // The target counts from the present tick: with 12 ticks and n = 5 the loop runs until 17.
        const int target = probe.ticks + n;
        return pumpUntil ([&] { return probe.ticks >= target; });
    }

    /** Lines and boxes of failed or invalid calls. */
    int callReports()
    {
        // A box counts once even when both its title and its message match. The same failure can
        // still show up as a box and as a log line, so the sum is good for a check against 0, not
        // for counting failures.
        int boxes = 0;
        for (auto& r : TreskScriptedDialogs::get().records)
            if (r.title.startsWith ("Callback error") || r.message.contains ("Callback error"))
                ++boxes;

        int lines = 0;
        for (auto& m : capture.messages)
            if (m.message.contains ("Callback error"))
                ++lines;

        return boxes + lines;
    }

    // The log must be declared before the capture, which is constructed from it and has to be
    // destroyed first.
    TreskLog log;
    TreskLogCapture capture { log };
};

TEST_F (TreskDebuggerPauseTest, ValueChangesTimersAndConsoleRunsKeepOutUntilTheWaitEnds)
{
    auto& widget = makeSlider();
    auto& slider = *widget.getOwnedSlider();
    methods().addMethod ({}, "onVolume", "function onVolume(mod, value, source) "
                                         "changes = (changes or 0) + 1 lastValue = value end",
                         {}, juce::Uuid(), false);
    auto* onVolume = methods().getMethod ("onVolume");
    ASSERT_TRUE (onVolume != nullptr && onVolume->isValid());
    modulator->setProperty (TreskIds::luaModulatorValueChange, "onVolume");

    ASSERT_TRUE (lua().runCode ("ticks = 0 timer:setCallback(3, function() ticks = ticks + 1 end) timer:startTimer(3, 5)"));
    TickProbe probe;
    probe.startTimer (5);
    // Two ticks prove that the script's timer is running. Without that, its standstill during the
    // wait would prove nothing.
    ASSERT_TRUE (pumpUntil ([&] { return number ("ticks") >= 2; }));

    TreskLuaConsole console (*panel);
    int ticksWhilePaused = 0;

    // The names are noted before the pause, so that the end of the test can tell whether a held
    // call has made any of them invalid.
    juce::StringArray valid;
    for (int i = 0; i < methods().getNumMethods(); ++i)
        if (auto* m = methods().getMethodByIndex (i); m != nullptr && m->isValid())
            valid.add (m->getName());
    ASSERT_TRUE (valid.contains ("onVolume"));

    {
        // The lock comes first in the block and is thus released last, after endDebuggerWait.
        const TreskScriptLock::ScopedLockType pausedScript (lua().getLock());
        methods().beginDebuggerWait();

        slider.setValue (64, juce::sendNotificationSync);
        console.getInputDocument().replaceAllContent ("x = 5");
        EXPECT_TRUE (console.keyPressed (juce::KeyPress (juce::KeyPress::returnKey), &console.getInputEditor()));

        // Read after the wait has begun, so ticks from before the pause cannot upset the
        // comparison below.
        ticksWhilePaused = number ("ticks");
        EXPECT_TRUE (letTimersFire (probe));
        // The modulator's value itself does change during the pause; only the script callback is
        // held back.
        EXPECT_TRUE (pumpUntil ([&] { return (double) modulator->getProperty (TreskIds::modulatorValue) == 64.0; }));
        EXPECT_TRUE (pumpUntil ([&] { return console.getOutputDocument().getAllContent()
                                                 .contains ("Not run: the script debugger is paused"); }));

        EXPECT_EQ (number ("ticks"), ticksWhilePaused);
        EXPECT_EQ (eval ("changes"), "nil");
        EXPECT_EQ (eval ("x"), "nil");
        EXPECT_TRUE (console.getOutputDocument().getAllContent().contains (">>> x = 5"));

        methods().endDebuggerWait();
    }

    // The held value change runs once; the timer ticks again.
    EXPECT_TRUE (pumpUntil ([&] { return eval ("changes") != "nil"; }));
    // Two further ticks show that the timer goes on repeating and does not merely deliver one held
    // call.
    EXPECT_TRUE (pumpUntil ([&] { return number ("ticks") >= ticksWhilePaused + 2; }));
    // Gives a second, unwanted delivery of the value change time to appear before the count is
    // compared with 1.
    EXPECT_TRUE (letTimersFire (probe));
    EXPECT_EQ (eval ("changes"), "1");
    EXPECT_EQ (eval ("lastValue"), "64");
    // The console's line was refused and not queued, so it must not run after the wait either.
    EXPECT_EQ (eval ("x"), "nil");

    for (auto& name : valid)
        EXPECT_TRUE (methods().getMethod (name)->isValid()) << name;

    EXPECT_EQ (callReports(), 0);

    // The console runs again.
    console.runCode ("x = 6");
    EXPECT_EQ (eval ("x"), "6");
    probe.stopTimer();
}
