// A plug-in host's threads while a panel's script waits on the message
// thread, paused in the debugger or in a modal loop: the host's calls
// return, the audio thread never waits, and nothing the paused script stands
// on is freed under it.

#include "TreskProcessorFixture.h"
#include "../lua/TreskLuaTestSupport.h"

#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "lua_editor/TreskLuaDebugger.h"
#include "lua_editor/TreskLuaMethodDebuggerPrompt.h"
#include "lua_editor/TreskLuaMethodEditArea.h"
#include "lua_editor/TreskLuaMethodEditor.h"
#include "modulators/TreskMidiMessage.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"

#include <luabind/luabind.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>

namespace
{
    /** Ends the test program with a message when what it guards does not
        return in time: a deadlock would otherwise hang the suite. */
    class Watchdog
    {
    public:
        Watchdog (int seconds, std::string what)
            : thread ([this, seconds, what = std::move (what)]
              {
                  std::unique_lock<std::mutex> l (mutex);
                  if (! done.wait_for (l, std::chrono::seconds (seconds), [this] { return disarmed; }))
                  {
                      std::cerr << "FAILED: " << what << " did not return within " << seconds << " s\n";
                      std::_Exit (1);
                  }
              })
        {
        }

        ~Watchdog()
        {
            {
                const std::lock_guard<std::mutex> l (mutex);
                disarmed = true;
            }
            done.notify_all();
            thread.join();
        }

    private:
        std::mutex mutex;
        std::condition_variable done;
        bool disarmed = false;
        std::thread thread;
    };

    /** Runs the step on the message thread once the condition holds, from a
        timer, so that it runs inside whatever loop waits there. */
    class WhenReady : private juce::Timer
    {
    public:
        WhenReady (std::function<bool()> c, std::function<void()> s) : condition (std::move (c)), step (std::move (s))
        {
            startTimer (1);
        }

        ~WhenReady() override { stopTimer(); }

    private:
        void timerCallback() override
        {
            if (step != nullptr && condition())
                std::exchange (step, nullptr)();
        }

        std::function<bool()> condition;
        std::function<void()> step;
    };

    /** Calls the function from the message loop, nested loops included,
        every few milliseconds while it lives. */
    class Repeatedly : private juce::Timer
    {
    public:
        explicit Repeatedly (std::function<void()> f) : function (std::move (f)) { startTimer (2); }
        ~Repeatedly() override { stopTimer(); }

    private:
        void timerCallback() override { function(); }
        std::function<void()> function;
    };

    /** Waits on another thread until the condition holds; false after the time. */
    bool waitFor (const std::function<bool()>& condition, int timeoutMs = 20000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    juce::ValueTree panelNamed (const juce::String& name)
    {
        juce::ValueTree tree (TreskIds::panel);
        tree.setProperty (TreskIds::name, name, nullptr);
        return tree;
    }
}

/** A plug-in instance with the panel "Drums", whose debugger link waits in
    a script editor of the test's own (headless, in a holder). */
class TreskProcessorPauseTest : public TreskProcessorTestBase
{
protected:
    void SetUp() override
    {
        TreskProcessorTestBase::SetUp();
        holder.setSize (900, 600);
        openInstance();
    }

    /** A new instance with the panel, its script editor and the two steps. */
    void openInstance()
    {
        processor = makeProcessor();
        panel = processor->getManager()->addPanel (panelNamed ("Drums"));
        ASSERT_NE (panel.get(), nullptr);

        editor = std::make_unique<TreskLuaMethodEditor> (*panel);
        holder.addAndMakeVisible (*editor);
        link().setEditorSource ([this] { return editor.get(); });

        registerTestStep (*panel->getLuaManager(), "reached", &onReached);
        registerTestStep (*panel->getLuaManager(), "modalWait", &onModalWait);
    }

    void TearDown() override
    {
        onReached = nullptr;
        onModalWait = nullptr;
        closeEditor();
        processor.reset();
        TreskProcessorTestBase::TearDown();
    }

    /** The editor goes before its panel. */
    void closeEditor()
    {
        if (panel != nullptr)
            link().setEditorSource (nullptr);
        editor.reset();
    }

    TreskLuaDebugger& link()
    {
        auto& lua = *panel->getLuaManager();
        const TreskScriptLock::ScopedLockType sl (lua.getLock());
        return *luabind::object_cast<TreskLuaDebugger*> (luabind::globals (lua.getLuaState())["treskDebugger"]);
    }

    TreskLuaMethodManager& methods() { return panel->getLuaManager()->getMethodManager(); }

    TreskLuaMethod& method (const juce::String& name, const juce::String& code)
    {
        methods().addMethod ({}, name, code, {}, juce::Uuid(), false);
        auto* m = methods().getMethod (name);
        EXPECT_TRUE (m != nullptr && m->isValid()) << name;
        return *m;
    }

    /** The way a script waits on the message thread, and how the wait ends. */
    struct Wait
    {
        const char* name;
        const char* code;                                   // the method "waits"
        std::function<bool (TreskProcessorPauseTest&)> waiting;
        std::function<void (TreskProcessorPauseTest&)> end;
    };

    static std::vector<Wait> waits()
    {
        return {
            { "paused in the debugger", "function waits()\n  pause()\n  reached()\nend",
              [] (TreskProcessorPauseTest& t) { return t.methods().isDebuggerPaused(); },
              [] (TreskProcessorPauseTest& t) { t.methods().leaveDebuggerWaits(); } },
            { "in a modal box", "function waits() modalWait() reached() end",
              [] (TreskProcessorPauseTest& t) { return t.modalShown.load(); },
              [] (TreskProcessorPauseTest& t) { t.modal.exitModalState (0); } },
        };
    }

    void useModalBox()
    {
        onModalWait = [this]
        {
            modal.enterModalState (false);
            modalShown = true;   // other threads look at this, not at the modal state
            modal.runModalLoop();
            modalShown = false;
        };
    }

    /** Custom data of the panel in a state block, or an invalid tree. */
    static juce::ValueTree customDataIn (const juce::MemoryBlock& block)
    {
        auto xml = TreskProcessor::readStateXml (block.getData(), (int) block.getSize());
        if (xml == nullptr)
            return {};

        for (auto* p : xml->getChildWithTagNameIterator ("panel"))
            if (auto* data = p->getChildByName ("panelCustomData"))
                return juce::ValueTree::fromXml (*data);

        return {};
    }

    std::unique_ptr<TreskProcessor> processor;
    juce::WeakReference<TreskPanel> panel;
    juce::Component holder { "holder" };
    juce::Component modal { "modal" };
    std::unique_ptr<TreskLuaMethodEditor> editor;
    std::function<void()> onReached, onModalWait;
    std::atomic<bool> modalShown { false };
};

// The host saves (an autosave of an LV2 host, whose calls come from its own
// thread) while the script waits: the call returns at once with the custom
// data the save-state script gave last.
TEST_F (TreskProcessorPauseTest, AHostSaveDuringAWaitReturnsTheLastCustomData)
{
    method ("onSave", "function onSave(data) saves = (saves or 0) + 1 data:setProperty(\"saves\", saves, nil) end");
    panel->setProperty (TreskIds::luaPanelSaveState, "onSave");
    auto& waiting = method ("waits", "");
    TreskLogCapture capture (*TreskLog::getInstance());

    juce::MemoryBlock first;
    processor->getStateInformation (first);
    ASSERT_EQ ((int) customDataIn (first).getProperty ("saves"), 1);

    for (auto& wait : waits())
    {
        SCOPED_TRACE (wait.name);
        waiting.compile (wait.code);
        useModalBox();
        bool ranOn = false;
        onReached = [&] { ranOn = true; };

        std::atomic<bool> saved { false };
        juce::MemoryBlock during;
        std::thread host ([&]
        {
            if (waitFor ([&] { return wait.waiting (*this); }))
                processor->getStateInformation (during);
            saved = true;
        });

        {
            const WhenReady resume ([&] { return saved.load(); }, [&] { wait.end (*this); });
            const Watchdog dog (60, std::string ("getStateInformation while a script waits ") + wait.name);
            EXPECT_TRUE (methods().call (&waiting));
            host.join();
        }

        EXPECT_TRUE (ranOn);
        EXPECT_EQ ((int) customDataIn (during).getProperty ("saves"), 1) << during.toString();
        EXPECT_EQ (panel->getLuaManager()->getMethodManager().getMethod ("onSave")->isValid(), true);
    }

    // The script ran once, for the first save; the host's saves were told.
    juce::MemoryBlock after;
    processor->getStateInformation (after);
    EXPECT_EQ ((int) customDataIn (after).getProperty ("saves"), 2);

    int warnings = 0;
    for (auto& m : capture.messages)
        warnings += m.message.contains ("the last custom data is saved") ? 1 : 0;
    EXPECT_TRUE (pumpUntil ([&] { warnings = 0;
                                  for (auto& m : capture.messages)
                                      warnings += m.message.contains ("the last custom data is saved") ? 1 : 0;
                                  return warnings >= 2; }));
}

// A restore that replaces the panels, and the unload, from the host's
// thread while the script is paused: the wait is told to end ("exit"), the
// script returns, and only then is its panel deleted.
TEST_F (TreskProcessorPauseTest, AHostRestoreOrUnloadDuringAPauseEndsTheWaitFirst)
{
    juce::MemoryBlock otherPanels;
    {
        auto other = makeProcessor();
        other->getManager()->addPanel (panelNamed ("Bass"));
        other->getStateInformation (otherPanels);
    }

    struct Case { const char* name; bool unload; };
    const Case cases[] = { { "a restore with other panels", false }, { "deleting the instance", true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (processor == nullptr)
            openInstance();

        auto& waiting = method ("waits", "function waits()\n  pause()\n  reached()\nend");
        auto& paused = methods();

        bool ranOn = false;
        onReached = [&] { ranOn = true; };

        std::atomic<bool> returned { false };
        std::thread host ([&]
        {
            if (waitFor ([&] { return paused.isDebuggerPaused(); }))
            {
                if (c.unload)
                    processor.reset();
                else
                    processor->setStateInformation (otherPanels.getData(), (int) otherPanels.getSize());
            }
            returned = true;
        });

        const Watchdog dog (60, std::string ("the host's call during a pause, ") + c.name);
        paused.call (&waiting);

        // Back from the script, its panel still open: the host goes on once
        // the message loop runs.
        EXPECT_TRUE (ranOn);
        EXPECT_FALSE (paused.isDebuggerPaused());
        ASSERT_NE (panel.get(), nullptr);
        closeEditor();

        EXPECT_TRUE (pumpUntil ([&] { return returned.load(); }, 30000));
        host.join();
        EXPECT_EQ (panel.get(), nullptr);

        if (! c.unload)
        {
            ASSERT_EQ (processor->getManager()->getNumPanels(), 1);
            EXPECT_EQ (processor->getManager()->getPanel (0)->getProperty (TreskIds::name).toString(), "Bass");
            processor.reset();
        }
    }
}

// The host's audio thread automates a modulator whose forward script runs
// on the value's road, and runs blocks, while the script is paused: every
// call returns; the values reach the modulator once the script goes on.
TEST_F (TreskProcessorPauseTest, TheAudioThreadNeverWaitsForAPausedScript)
{
    for (auto* option : { &TreskIds::panelMidiInputFromHost, &TreskIds::panelMidiInputFromHostCompare,
                          &TreskIds::panelMidiOutputToHost, &TreskIds::panelMidiThruH2H })
        panel->setProperty (*option, true);

    method ("doubled", "function doubled(mod, value) return value * 2 end");
    auto* modulator = panel->createNewModulator (TreskIds::uiSlider);
    modulator->setProperty (TreskIds::modulatorMin, 0);
    modulator->setProperty (TreskIds::modulatorMax, 127);
    modulator->setProperty (TreskIds::modulatorVstExported, true);
    modulator->setProperty (TreskIds::vstIndex, 0);
    modulator->getPrimaryMidiMessage()->setProperty (TreskIds::midiMessageType, CC);
    modulator->getPrimaryMidiMessage()->setProperty (TreskIds::midiMessageTreskNumber, 20);
    modulator->setProperty (TreskIds::luaModulatorGetValueForMIDI, "doubled");
    ASSERT_NE (modulator->getProcessor().getMethod (TreskModulatorProcessor::forwardMethod), nullptr);

    auto& waiting = method ("waits", "function waits()\n  pause()\n  reached()\nend");
    processor->prepareToPlay (48000.0, 256);

    constexpr int blocks = 2000;
    std::atomic<int> played { 0 };
    std::thread audio ([&]
    {
        if (! waitFor ([&] { return methods().isDebuggerPaused(); }))
            return;

        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (8192);

        for (int b = 0; b < blocks; ++b)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, b % 128), 0);   // no modulator's
            processor->setParameter (0, (float) (b % 64) / 127.0f);
            processor->processBlock (buffer, midi);
            juce::ignoreUnused (processor->getParameter (0));
            ++played;
        }
    });

    {
        const WhenReady resume ([&] { return played.load() == blocks; }, [&] { methods().leaveDebuggerWaits(); });
        const Watchdog dog (120, "blocks and host parameter changes while the script is paused");
        methods().call (&waiting);
        audio.join();
    }

    EXPECT_EQ (played.load(), blocks);

    // The last host value, once the held changes have run.
    const double last = (double) ((blocks - 1) % 64);
    EXPECT_TRUE (pumpUntil ([&] { return modulator->getProcessor().getValue() == last; }))
        << modulator->getProcessor().getValue();
    EXPECT_EQ (processor->getNumDroppedParameterChanges(), 0);
}

// A script in a modal box cannot be told to go on: a host's restore from its
// own thread meanwhile returns and restores nothing.
TEST_F (TreskProcessorPauseTest, AHostRestoreDuringAModalBoxReturnsAndRestoresNothing)
{
    juce::MemoryBlock otherPanels;
    {
        auto other = makeProcessor();
        other->getManager()->addPanel (panelNamed ("Bass"));
        other->getStateInformation (otherPanels);
    }

    auto& waiting = method ("waits", "function waits() modalWait() reached() end");
    useModalBox();
    TreskLogCapture capture (*TreskLog::getInstance());

    std::atomic<bool> returned { false };
    std::thread host ([&]
    {
        if (waitFor ([&] { return modalShown.load(); }))
            processor->setStateInformation (otherPanels.getData(), (int) otherPanels.getSize());
        returned = true;
    });

    {
        const WhenReady resume ([&] { return returned.load(); }, [&] { modal.exitModalState (0); });
        const Watchdog dog (60, "setStateInformation while a script waits in a modal box");
        EXPECT_TRUE (methods().call (&waiting));
        host.join();
    }

    ASSERT_NE (panel.get(), nullptr);
    ASSERT_EQ (processor->getManager()->getNumPanels(), 1);
    EXPECT_EQ (panel->getProperty (TreskIds::name).toString(), "Drums");
    EXPECT_TRUE (pumpUntil ([&]
    {
        for (auto& m : capture.messages)
            if (m.message.contains ("the host's state is not restored"))
                return true;
        return false;
    }));
}

// A script thread sets a value eight times while the message thread sits in
// that value's change method, paused in the debugger, and Continue is
// pressed at every stop: each value goes out once and in order, and none
// comes back to the method as a host's change. What the program tells the
// host is not a host's change.
TEST_F (TreskProcessorPauseTest, AScriptThreadsValuesGoOutOnceInOrderThroughDebuggerStops)
{
    auto* volume = panel->createNewModulator (TreskIds::uiSlider);
    volume->setProperty (TreskIds::name, "Volume");
    volume->setProperty (TreskIds::modulatorMin, 0);
    volume->setProperty (TreskIds::modulatorMax, 127);
    volume->setProperty (TreskIds::modulatorVstExported, true);
    volume->setProperty (TreskIds::vstIndex, 0);
    volume->getPrimaryMidiMessage()->setProperty (TreskIds::midiMessageType, CC);
    volume->getPrimaryMidiMessage()->setProperty (TreskIds::midiMessageTreskNumber, 7);
    ASSERT_EQ (processor->getManager()->getVstIndexMap().getModulator (0), volume);

    std::mutex sentLock;
    std::vector<int> sent;
    panel->sendObserver = [&] (TreskMidiMessage& message, double)
    {
        const std::lock_guard<std::mutex> l (sentLock);
        sent.push_back (message.getValue());
    };

    int stopsMade = 0, continued = 0;
    onReached = [&] { ++stopsMade; };
    method ("onVolume", "function onVolume(mod, value, source)\n"
                        "  seen[#seen + 1] = string.format ('%d:%d', value, source)\n"
                        "  stops = stops + 1\n"
                        "  reached()\n"
                        "  pause()\n"
                        "end");
    volume->setProperty (TreskIds::luaModulatorValueChange, "onVolume");

    // Continue once at every stop.
    const Repeatedly pressContinue ([&]
    {
        if (continued < stopsMade && methods().isDebuggerPaused())
            if (auto* prompt = editor->getEditArea().getDebuggerPrompt (false))
            {
                prompt->sendCommand (TreskLuaMethodDebuggerPrompt::getCommandFor (TreskLuaMethodDebuggerPrompt::continueButton));
                ++continued;
            }
    });

    // The first value stops the method; the other seven are set while it waits.
    auto& lua = *panel->getLuaManager();
    ASSERT_TRUE (lua.runCode ("seen = {} stops = 0 done = false\n"
                              "setter = Thread ('setter')\n"
                              "setter:setThreadFunction (function ()\n"
                              "  local m = panel:getModulatorByName ('Volume')\n"
                              "  m:setValue (1, false)\n"
                              "  while stops < 1 do setter:wait (5) end\n"
                              "  for i = 2, 8 do m:setValue (i, false) setter:wait (5) end\n"
                              "  done = true\n"
                              "end)\n"
                              "setter:startThread ()"));

    const auto settled = [&]
    {
        return ! methods().isDebuggerPaused() && methods().getNumHeldCalls() == 0
            && ! volume->getProcessor().isUpdatePending() && evalLua (lua, "done") == "true";
    };

    {
        const Watchdog dog (120, "a script thread's values through debugger stops");
        ASSERT_TRUE (pumpUntil ([&] { return settled(); }, 60000)) << evalLua (lua, "table.concat (seen, ' ')");

        // Whatever was posted by then has run, and the modulator is quiet.
        auto delivered = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([delivered] { *delivered = true; });
        ASSERT_TRUE (pumpUntil ([&] { return *delivered && settled(); }, 60000));
    }

    EXPECT_GE (continued, 2);
    EXPECT_EQ (continued, stopsMade);
    EXPECT_EQ (volume->getProcessor().getValue(), 8.0);

    const std::lock_guard<std::mutex> l (sentLock);
    EXPECT_EQ (sent, (std::vector<int> { 1, 2, 3, 4, 5, 6, 7, 8 }));

    const auto seen = evalLua (lua, "table.concat (seen, ' ')");
    EXPECT_EQ (seen.find (":1"), std::string::npos) << seen;   // changedByHost
    EXPECT_EQ (seen.find ("1:"), 0u) << seen;
    EXPECT_EQ (seen.substr (seen.size() - 3), "8:5") << seen;   // changedByLua, the last
}
