/*
 * Checks the panel's MIDI snapshot, which collects the messages of its modulators into a buffer
 * and sends them one by one with a delay in between. A trigger leads to the pre method, the
 * sending and then the post method; the fixture records what both methods are given and reads the
 * sent bytes back from the loopback port. The tests cover who takes part, timing, repeated
 * triggers, stopping, the progress window, deletion in mid-sending and snapshots under a flood of
 * input. Since the sending goes on while the test continues, they wait on isBusy() and the post
 * count instead of assuming an end.
 */
#include <chrono>
#include <atomic>
#include <thread>

#include "../panel/TreskPanelMidiFixture.h"

#include "app/TreskProgramShell.h"
#include "modulators/TreskPanelMIDISnapshot.h"

namespace
{
    /** A panel on "Loop A" (channel 1, system clock) whose snapshots are
        watched through its pre and post methods; the port's input can be
        played from a test thread. */
    class TreskPanelMIDISnapshotTest : public TreskPanelMidiTest
    {
    protected:
        std::unique_ptr<TreskManager> createManager() override
        {
            auto loopback = std::make_unique<LoopbackMidiPortBackend> (LoopbackMidiPortBackend::Clock::system);
            loopback->setInputPorts ({ { "Loop A", "in-a" } });
            loopback->setOutputPorts ({ { "Loop A", "out-a" } });
            // Taken before the move below, after which loopback is empty. The backend now belongs
            // to the manager, and this pointer merely watches it.
            backend = loopback.get();

            auto m = std::make_unique<TreskManager> (std::move (loopback), TreskProgramShell::create());
            m->setProcessor (&processor);
            return m;
        }

        void SetUp() override
        {
            TreskPanelMidiTest::SetUp();
            panel->setProperty (TreskIds::panelMidiOutputDevice, "Loop A");
            panel->setProperty (TreskIds::panelMidiOutputChannelDevice, 1);
            adoptEditor (*panel);

            pre = scriptMethod ("onPre");
            post = scriptMethod ("onPost");
            panel->setProperty (TreskIds::luaPanelMidiSnapshotPre, "onPre");
            panel->setProperty (TreskIds::luaPanelMidiSnapshotPost, "onPost");
            // Notes the buffer's address and its event count during the call, since the contents
            // may change by the time a test looks.
            panel->getLuaManager()->getMethodManager().callObserver = [this] (TreskLuaMethod* m, const juce::Array<juce::var>& args)
            {
                if (m != pre && m != post)
                    return juce::var();

                // The argument is the address of the buffer handed over.
                auto* buffer = (const juce::MidiBuffer*) (juce::pointer_sized_int) (juce::int64) args[0];
                (m == pre ? preBuffers : postBuffers).push_back ({ buffer, buffer->getNumEvents() });
                return juce::var();
            };
            snapshot().setDelay (0);
            // Setting up the port and channel may have sent something; the tests count from here.
            backend->clearSentBlocks();
        }

        TreskPanelMIDISnapshot& snapshot() { return panel->getMidiSnapshot(); }

        /** A widget-bearing slider sending CC number with value; what setting
            the value sent is forgotten. */
        TreskModulator& controller (int number, int value = 0, const juce::Identifier& type = TreskIds::uiSlider)
        {
            auto& m = add (type);
            makeController (m, number);
            m.getProcessor().setValueGeneric ({ (double) value, changedByGUI });
            // Handles the pending update now, so that whatever the value sends goes out before the
            // clearing below and not into a later snapshot.
            m.getProcessor().handleUpdateNowIfNeeded();
            backend->clearSentBlocks();
            return m;
        }

        struct Sent { juce::String hex; double ms; };

        std::vector<Sent> sent()
        {
            std::vector<Sent> result;
            for (auto& block : backend->getSentBlocks())
                if (block.identifier == "out-a")
                    for (auto& e : block.events)
                        result.push_back ({ juce::String::toHexString (e.bytes.data(), (int) e.bytes.size(), 0).toUpperCase(), block.startMs });
            return result;
        }

        juce::StringArray sentHex()
        {
            juce::StringArray hex;
            for (auto& s : sent())
                hex.add (s.hex);
            return hex;
        }

        /** Triggers and waits until that snapshot (and any it queued) ended. */
        void runSnapshot()
        {
            const auto posts = postBuffers.size();
            panel->triggerSnapshot();
            // Both conditions are needed: the post count shows that a new snapshot got to its end,
            // isBusy() that none is still queued. A failed ASSERT leaves this helper alone, so a
            // caller that loops has to ask HasFatalFailure().
            ASSERT_TRUE (pumpUntil ([&] { return postBuffers.size() > posts && ! snapshot().isBusy(); }, 10000));
        }

        /** Runs everything already posted to the message thread. */
        static void drainMessages()
        {
            bool reached = false;
            // Posted messages are handled in order, so when this one runs, those posted before it
            // have run.
            juce::MessageManager::callAsync ([&] { reached = true; });
            pumpUntil ([&] { return reached; }, 5000);
        }

        TreskLuaMethod* pre = nullptr;
        TreskLuaMethod* post = nullptr;
        std::vector<std::pair<const juce::MidiBuffer*, int>> preBuffers, postBuffers;
    };
}

//==============================================================================
TEST_F (TreskPanelMIDISnapshotTest, OnlyTakingPartModulatorsAreSent)
{
    struct Row
    {
        const char* what;
        // Run when the row is reached and not when the table is made, so modulators of different
        // rows do not mix.
        std::function<void()> build;
        juce::StringArray sent;
    };

    const Row rows[] = {
        { "A static, B without widget, C ordinary",
          [this]
          {
              controller (1, 11).setProperty (TreskIds::modulatorIsStatic, true);
              // Created straight on the panel and not through add(), so it has no widget and is
              // left out. Just controller 3 with 33 (21 in hex) remains.
              auto* bare = panel->createNewModulator (TreskIds::uiSlider);
              makeController (*bare, 2);
              controller (3, 33);
          },
          { "B00321" } },
        { "radio group 3, the second on; a button of group 0 off",
          [this]
          {
              // Controllers 10, 11 and 12 hold 0, 1 and 2, and the one switched on gives B00B01.
              // Group 0 does not count as a group, so the loose button is sent although it is off:
              // 20 is 14 in hex.
              for (int i = 0; i < 3; ++i)
              {
                  auto& b = controller (10 + i, i, TreskIds::uiToggleButton);
                  b.getComponent()->setProperty (TreskIds::componentRadioGroupId, 3);
                  widgetOf (b).toggleState = i == 1;
              }
              auto& loose = controller (20, 5, TreskIds::uiToggleButton);
              loose.getComponent()->setProperty (TreskIds::componentRadioGroupId, 0);
              widgetOf (loose).toggleState = false;
          },
          { "B00B01", "B01405" } },
        { "excluded from snapshots",
          [this]
          {
              controller (4, 1).setProperty (TreskIds::modulatorExcludeFromSnapshot, true);
              controller (5, 2);
          },
          { "B00502" } },
        { "a message of two parts",
          [this]
          {
              // Adds a second controller, 38 (26 in hex) with 9, to the message, and both parts go
              // out in order.
              controller (6, 7).getProcessor().getMainMessage().addPart (juce::MidiMessage::controllerEvent (1, 38, 9));
          },
          { "B00607", "B02609" } },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        row.build();
        backend->clearSentBlocks();

        runSnapshot();
        EXPECT_EQ (sentHex(), row.sent);

        while (panel->getNumModulators() > 0)
            panel->removeModulator (panel->getModulatorByIndex (0));
    }
}

TEST_F (TreskPanelMIDISnapshotTest, EveryMessageIsFollowedByTheDelay)
{
    for (int i = 0; i < 5; ++i)
        controller (i + 1, i);

    for (const int delay : { 0, 10 })
    {
        SCOPED_TRACE (delay);
        snapshot().setDelay (delay);
        backend->clearSentBlocks();
        runSnapshot();

        const auto s = sent();
        ASSERT_EQ (s.size(), 5u);
        for (size_t i = 0; i < s.size(); ++i)
        {
            EXPECT_EQ (s[i].hex, juce::String::formatted ("B0%02X%02X", (int) i + 1, (int) i));
            // The first message has no predecessor to measure from. Half a millisecond is allowed
            // for the clock, so a delay of 10 asks for at least 9.5.
            if (i > 0 && delay > 0)
                EXPECT_GE (s[i].ms - s[i - 1].ms, delay - 0.5) << i << " " << s[i].ms << " " << s[i - 1].ms;
        }
    }
}

//==============================================================================
TEST_F (TreskPanelMIDISnapshotTest, PreAndPostGetTheBufferAndTriggersBeforeTheUpdateGiveOne)
{
    controller (1, 1);
    controller (2, 2);

    panel->triggerSnapshot();
    // The message loop has not run since the first trigger, so both fall into one update.
    panel->triggerSnapshot();
    ASSERT_TRUE (pumpUntil ([&] { return ! postBuffers.empty() && ! snapshot().isBusy(); }, 10000));
    // A second snapshot, had one been posted, would start here and show in the counts below.
    drainMessages();

    EXPECT_FALSE (snapshot().isBusy());
    EXPECT_EQ (sentHex().size(), 2);
    // Pre and post get the snapshot's own buffer, already holding both messages when pre is
    // called.
    const std::vector<std::pair<const juce::MidiBuffer*, int>> expected { { &snapshot().getBuffer(), 2 } };
    EXPECT_EQ (preBuffers, expected);
    EXPECT_EQ (postBuffers, expected);
}

TEST_F (TreskPanelMIDISnapshotTest, ATriggerWhileSendingGivesExactlyOneMoreSnapshotAfterwards)
{
    for (int i = 0; i < 3; ++i)
        controller (i + 1, i);
    // Keeps the sending busy for a while, so the next triggers arrive in the middle of it.
    snapshot().setDelay (5);

    panel->triggerSnapshot();
    ASSERT_TRUE (pumpUntil ([&] { return snapshot().isBusy(); }, 5000));
    auto* firstBuffer = &snapshot().getBuffer();
    panel->triggerSnapshot();
    // Lets the second trigger be handled by itself, so the third is a separate request and not
    // merged with it before the update.
    drainMessages();
    panel->triggerSnapshot();

    ASSERT_TRUE (pumpUntil ([&] { return postBuffers.size() == 2 && ! snapshot().isBusy(); }, 10000));
    drainMessages();

    EXPECT_FALSE (snapshot().isBusy());
    EXPECT_EQ (preBuffers.size(), 2u);
    EXPECT_EQ (postBuffers.size(), 2u);
    // Two snapshots of three messages each: the two triggers during the sending gave one more, not
    // two.
    EXPECT_EQ (sentHex().size(), 6);
    EXPECT_EQ (postBuffers[0].first, firstBuffer);
    EXPECT_EQ (postBuffers[0].second, 3);
}

TEST_F (TreskPanelMIDISnapshotTest, StopEndsTheSendingAndTheSnapshotEndsAsUsual)
{
    for (int i = 0; i < 5; ++i)
        controller (i + 1, i);
    // Longer than the 10 seconds waited below, so the test passes only if Stop cuts the delay
    // short.
    snapshot().setDelay (20000);
    panel->setProperty (TreskIds::panelMidiSnapshotShowProgress, true);
    auto& dialogs = TreskScriptedDialogs::get();
    dialogs.records.clear();

    panel->triggerSnapshot();
    ASSERT_TRUE (pumpUntil ([&] { return sent().size() == 1; }, 5000));
    ASSERT_TRUE (dialogs.pressProgressButton());
    ASSERT_TRUE (pumpUntil ([&] { return ! snapshot().isBusy(); }, 10000));

    EXPECT_EQ (sent().size(), 1u);
    // A stopped snapshot still calls its post method, unlike one whose panel is deleted.
    EXPECT_EQ (postBuffers.size(), 1u);
    EXPECT_EQ (dialogs.count ("progressCreate"), 1);
    EXPECT_EQ (dialogs.count ("progressShow"), 1);
    EXPECT_EQ (dialogs.count ("progressHide"), 1);
    EXPECT_EQ (dialogs.records.front().title, "MIDI Snapshot");
    EXPECT_EQ (dialogs.records.front().message, "");
    EXPECT_EQ (dialogs.records.front().buttons, juce::StringArray ("Stop"));
}

TEST_F (TreskPanelMIDISnapshotTest, TheProgressWindowIsKeptWhileWantedAndDeletedOtherwise)
{
    controller (1, 1);
    auto& dialogs = TreskScriptedDialogs::get();
    dialogs.records.clear();

    panel->setProperty (TreskIds::panelMidiSnapshotShowProgress, true);
    runSnapshot();
    runSnapshot();
    // The second run shows the window of the first again instead of making another.
    EXPECT_EQ (dialogs.count ("progressCreate"), 1);
    EXPECT_EQ (dialogs.count ("progressShow"), 2);
    EXPECT_EQ (dialogs.count ("progressHide"), 2);
    EXPECT_EQ (dialogs.liveProgressWindows(), 1);

    panel->setProperty (TreskIds::panelMidiSnapshotShowProgress, false);
    // The window is not deleted by the property but is gone after the next snapshot, which shows
    // none.
    runSnapshot();
    EXPECT_EQ (dialogs.count ("progressDelete"), 1);
    EXPECT_EQ (dialogs.count ("progressShow"), 2);
    EXPECT_EQ (dialogs.liveProgressWindows(), 0);
}

TEST_F (TreskPanelMIDISnapshotTest, DeletingThePanelEndsTheSendingBeforeItsNextMessage)
{
    for (int i = 0; i < 5; ++i)
        controller (i + 1, i);
    snapshot().setDelay (20000);

    panel->triggerSnapshot();
    ASSERT_TRUE (pumpUntil ([&] { return sent().size() == 1; }, 5000));

    // Editors go before the panels they were made for, and the raw pointer is cleared so that
    // nothing uses the deleted panel.
    editors.clear();
    panels.clear();
    panel = nullptr;

    EXPECT_EQ (sent().size(), 1u);
    EXPECT_TRUE (postBuffers.empty());
}

TEST_F (TreskPanelMIDISnapshotTest, SnapshotsWhileInputSetsModulatorsThatReadOthersNeverFreeze)
{
    // 200 controllers on channels 1 and 2; every other one's reverse
    // expression reads its neighbour by name (four times, so the window is
    // wide), which takes the panel's list lock while the input thread holds
    // that modulator's own lock. A freeze ends the test by its time-out.
    constexpr int count = 200;
    for (int i = 0; i < count; ++i)
    {
        // Controller number and channel together are unique: modulator 150 has number 50 on
        // channel 2.
        auto& m = controller (i % 100, i % 100);
        m.setProperty (TreskIds::name, "m" + juce::String (i));

        auto* message = m.getPrimaryMidiMessage();
        message->setProperty (TreskIds::midiMessageChannelOverride, true);
        message->setProperty (TreskIds::midiMessageChannel, 1 + i / 100);

        if (i % 2 == 0)
        {
            const auto neighbour = "panel.m" + juce::String (i + 1);
            // The neighbour's value is multiplied by 0, so it is read without changing the result.
            // Readers are even and neighbours odd, so no neighbour has an expression of its own.
            m.setProperty (TreskIds::modulatorValueExpressionReverse,
                           "midiValue + (" + juce::StringArray { neighbour, neighbour, neighbour, neighbour }.joinIntoString (" + ") + ") * 0");
        }
    }

    panel->setProperty (TreskIds::panelMidiSnapshotShowProgress, false);
    panel->setProperty (TreskIds::panelMidiInputDevice, "Loop A");
    panel->setEditMode (true);
    // Fills the matching tables with the channel overrides and names set above.
    panel->setEditMode (false);
    backend->clearSentBlocks();

    // The input floods the panel until several snapshots have run under it;
    // a slow machine takes longer, it does not end the test early.
    std::atomic<bool> injecting { true };
    std::atomic<int> injected { 0 };
    std::thread injector ([&]
    {
        for (int i = 0; injecting; ++i)
        {
            // Walks the modulators in the same order: message 250 is number 50 on channel 1 with
            // value 122.
            backend->injectMessage ("in-a", juce::MidiMessage::controllerEvent (1 + (i / 100) % 2, i % 100, i % 128));
            ++injected;

            // Far above what a cable carries, yet the input thread keeps up.
            if (i % 100 == 99)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    int snapshots = 0;
    // Goes on until three snapshots have run and more than 400 messages have come in, twice the
    // number of modulators. A failed wait in runSnapshot() ends the loop too.
    while (! HasFatalFailure() && (snapshots < 3 || injected.load() <= 2 * count))
    {
        runSnapshot();
        ++snapshots;
    }

    // Joined before an ASSERT can leave the test, because destroying a joinable std::thread
    // terminates the program.
    injecting = false;
    injector.join();
    ASSERT_FALSE (HasFatalFailure());

    EXPECT_GE (snapshots, 3);
    EXPECT_GT (injected.load(), 2 * count);
    // Each snapshot sent all 200 messages, and the incoming controllers added nothing to the
    // output port.
    EXPECT_EQ (sent().size(), (size_t) (snapshots * count));

    // The input road went on: a reading modulator was set from MIDI.
    EXPECT_TRUE (pumpUntil ([&]
    {
        return panel->getModulatorByName ("m0")->getProcessor().getCurrent().source == changedByMidiIn;
    }));
}
