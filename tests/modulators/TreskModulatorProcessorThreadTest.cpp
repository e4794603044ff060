/*
 * Runs the value paths of one or two modulators from a worker thread and the message thread at
 * once. The worker feeds in controller messages through receive(), and host values in one test,
 * while the message thread sets values, swaps script methods or just pumps. together() starts both
 * sides, waits for the worker and ends the process if it hangs. As the interleaving differs from
 * run to run, exact values are asserted only after both sides have stopped.
 */
#include "../panel/TreskModulatorFixture.h"

#include "midi_devices/TreskMIDIDeviceManager.h"
#include "modulators/TreskMidiMessage.h"

#include <atomic>
#include <thread>

/** Value roads of one panel used from the message thread and a second
    thread at once. A deadlock shows as a time-out. */
class TreskModulatorProcessorThreadTest : public TreskModulatorTest
{
protected:
    void SetUp() override
    {
        TreskModulatorTest::SetUp();
        panel->sendObserver = [this] (TreskMidiMessage&, double) { sent.fetch_add (1); };
    }

    TreskModulator& addCC (const juce::String& name)
    {
        auto& m = add (TreskIds::uiSlider, name);
        // The range 0 to 1000 is wider than the 0 to 127 of a controller value, so direct values
        // such as 200 or 799 lie inside it. The controller number 7 set below has to equal the one
        // receive() builds.
        m.setProperty (TreskIds::modulatorMin, 0);
        m.setProperty (TreskIds::modulatorMax, 1000);
        m.getPrimaryMidiMessage()->setProperty (TreskIds::midiMessageType, CC);
        m.getPrimaryMidiMessage()->setProperty (TreskIds::midiMessageTreskNumber, 7);
        return m;
    }

    /** Runs the work on a second thread while the message thread runs its own. */
    void together (std::function<void()> other, std::function<void()> onMessageThread)
    {
        std::atomic<bool> done { false };
        std::thread worker ([&] { other(); done = true; });
        onMessageThread();

        // Pumping instead of joining straight away keeps messages flowing, so a worker that waits
        // for the message thread can still finish.
        if (! pumpUntil ([&] { return done.load(); }, 60000))
        {
            ADD_FAILURE() << "the second thread did not finish";
            // The stuck worker still refers to locals of this call, and destroying a joinable
            // thread would terminate anyway, so the process stops here instead of returning.
            worker.detach();
            std::abort();
        }

        worker.join();
    }

    static void receive (TreskModulator& m, int value)
    {
        const TreskMidiMessage received (juce::MidiMessage::controllerEvent (1, 7, value));
        m.getProcessor().setValueFromMIDI (received, inputDevice);
    }

    static constexpr int rounds = 300;
    std::atomic<int> sent { 0 };
};

TEST_F (TreskModulatorProcessorThreadTest, MidiInputWhileTheMessageThreadSetsValues)
{
    auto& m = addCC ("M");
    m.setProperty (TreskIds::modulatorValueExpression, "modulatorValue + 1");

    // Neither side repeats its own previous value: the worker cycles through 0 to 127 and the
    // message thread alternates between 200 and 201.
    together ([&] { for (int i = 0; i < rounds; ++i) receive (m, i % 128); },
              [&] { for (int i = 0; i < rounds; ++i) m.getProcessor().setValueGeneric ({ (double) (200 + i % 2), changedByGUI }); });

    EXPECT_GT (sent.load(), 0);
    // Either thread may have set the last value, so once no update is pending the tree property is
    // compared with the processor's value, not with a fixed number.
    ASSERT_TRUE (pumpUntil ([&] { return ! m.getProcessor().isUpdatePending(); }));
    EXPECT_EQ ((double) m.getProperty (TreskIds::modulatorValue), m.getModulatorValue());
}

TEST_F (TreskModulatorProcessorThreadTest, ReverseMethodAttachedWhileAScriptSetsTheValue)
{
    auto& m = addCC ("M");
    scriptMethod ("fromMidi");
    std::atomic<int> reverseCalls { 0 };
    auto& methods = panel->getLuaManager()->getMethodManager();
    // Takes the place of the script: it counts the call and hands the third argument back as the
    // result.
    methods.callObserver = [&] (TreskLuaMethod*, const juce::Array<juce::var>& args)
    {
        reverseCalls.fetch_add (1);
        return args[2];
    };

    together ([&] { for (int i = 0; i < rounds; ++i) receive (m, i % 128); },
              [&]
              {
                  for (int i = 0; i < rounds; ++i)
                  {
                      // A running script holds the script-method lock and sets the value.
                      const TreskScriptLock::ScopedLockType script (methods.getLock());
                      m.setProperty (TreskIds::luaModulatorGetValueFromMIDI, i % 2 == 0 ? "fromMidi" : "-- None");
                      m.getProcessor().setValueGeneric ({ (double) (500 + i), changedByLua });
                  }
              });

    // The last round, i = 299, is odd and leaves "-- None" set. Attaching the method again
    // guarantees at least one call, whatever the interleaving was.
    m.setProperty (TreskIds::luaModulatorGetValueFromMIDI, "fromMidi");
    receive (m, 127);
    EXPECT_GT (reverseCalls.load(), 0);
}

TEST_F (TreskModulatorProcessorThreadTest, ReverseMethodDeletedWhileMidiArrives)
{
    auto& m = addCC ("M");
    auto& methods = panel->getLuaManager()->getMethodManager();
    std::atomic<int> reverseCalls { 0 };
    methods.callObserver = [&] (TreskLuaMethod*, const juce::Array<juce::var>& args)
    {
        reverseCalls.fetch_add (1);
        return args[2];
    };

    // 1200 messages run against 30 rounds of creating, attaching and deleting a method, each under
    // a new name.
    together ([&] { for (int i = 0; i < rounds * 4; ++i) receive (m, i % 128); },
              [&]
              {
                  for (int i = 0; i < rounds / 10; ++i)
                  {
                      const auto name = "fromMidi" + juce::String (i);
                      auto* method = scriptMethod (name);
                      m.setProperty (TreskIds::luaModulatorGetValueFromMIDI, name);
                      methods.removeMethod (method->getUuid());
                  }
              });

    // The last method is gone: the value comes from the bytes alone.
    reverseCalls = 0;
    receive (m, 99);
    EXPECT_EQ (reverseCalls.load(), 0);
    EXPECT_EQ (m.getProcessor().getValue(), 99.0);
}

// A's expression reads B and B's reverse expression reads A. If each thread held its own
// modulator's lock while asking for the other's, both would wait for ever.
TEST_F (TreskModulatorProcessorThreadTest, ExpressionsReadingEachOtherOnTwoThreads)
{
    auto& a = addCC ("A");
    auto& b = addCC ("B");
    a.setProperty (TreskIds::modulatorValueExpression, "panel.B + modulatorValue");
    b.setProperty (TreskIds::modulatorValueExpressionReverse, "panel.A + midiValue");
    a.getProcessor().setValueGeneric ({ 100, changedByGUI });

    together ([&] { for (int i = 0; i < rounds; ++i) receive (b, i % 2); },
              [&] { for (int i = 0; i < rounds; ++i) a.getProcessor().setValueGeneric ({ (double) (100 + i % 2), changedByGUI }); });

    // A is at rest now: its last round set 100 + 299 % 2 = 101, so B should become 101 + 1 = 102.
    // The repeated message must not add up, as B's expression does not read B itself.
    const double expected = a.getModulatorValue() + 1;
    receive (b, 1);
    receive (b, 1);
    EXPECT_EQ (b.getModulatorValue(), expected);
}

TEST_F (TreskModulatorProcessorThreadTest, TreeListenersHearChangesOnTheMessageThreadOnly)
{
    struct Listener : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
        {
            if (property == TreskIds::modulatorValue)
            {
                ++changes;
                offThread += juce::MessageManager::existsAndIsCurrentThread() ? 0 : 1;
            }
        }

        int changes = 0;
        int offThread = 0;
    };

    auto& m = addCC ("M");
    Listener listener;
    panel->getObjectTree().addListener (&listener);

    together ([&]
              {
                  for (int i = 0; i < rounds; ++i)
                  {
                      receive (m, i % 128);
                      m.getProcessor().setValueFromHost ((float) (i % 10) / 10.0f);
                  }
                  // A fixed last value, sent after the final host value, gives the wait below a
                  // definite end.
                  receive (m, 77);
              },
              [] {});

    ASSERT_TRUE (pumpUntil ([&] { return (int) m.getProperty (TreskIds::modulatorValue) == 77; }));
    panel->getObjectTree().removeListener (&listener);

    EXPECT_GT (listener.changes, 0);
    EXPECT_EQ (listener.offThread, 0);
}
