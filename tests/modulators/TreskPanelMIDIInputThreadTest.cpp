/*
 * Drives the panel's MIDI input by hand and checks what comes out at each stage. Messages from a
 * device or host block first wait in a pending buffer; a pass takes them, matches them against the
 * tables of modulators, stores the values and forwards the messages where a thru option asks for
 * it. Modulators, scripts and listeners are told later, by an update on the message thread. SetUp
 * holds the device-input thread back, so the tests can look at a buffer before a pass and at the
 * results after it. The processor tests at the end of the fixtures cover the host side, from a
 * block to the shared output.
 */
#include <gtest/gtest.h>
#include <functional>
#include <thread>

#include "../panel/TreskPanelMidiFixture.h"

#include "foundation/TreskLog.h"
#include "modulators/TreskMidiInputComparator.h"
#include "modulators/TreskMidiInputComparatorMulti.h"
#include "modulators/TreskModulatorProcessor.h"
#include "panel/TreskPanelProcessor.h"

namespace
{
    // Gives each event as position and bytes in hex: controller 1 with value 2 at sample 2 becomes
    // "2:b00102".
    juce::StringArray items (const juce::MidiBuffer& buffer)
    {
        juce::StringArray result;
        for (const auto metadata : buffer)
            result.add (juce::String (metadata.samplePosition) + ":"
                        + juce::String::toHexString (metadata.data, metadata.numBytes, 0));
        return result;
    }

    // Keeps each received message with the number passed beside it, as in "b00740:1".
    struct ReceivedMidiRecorder : public TreskPanel::Listener
    {
        void midiReceived (const juce::MidiMessage& m, int value) override
        {
            received.add (juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0) + ":" + juce::String (value));
        }

        juce::StringArray received;
    };
}

/** A panel over loopback ports whose device-input thread runs no passes of
    its own: the test runs them. */
class TreskPanelMIDIInputThreadTest : public TreskPanelMidiTest
{
protected:
    void SetUp() override
    {
        // The base must build the panel first, because thread() reaches through it.
        TreskPanelMidiTest::SetUp();
        thread().setHeldBack (true);
    }

    TreskPanelMIDIInputThread& thread (bool controller = false) { return panel->getInputThread (controller); }


    // Enters edit mode first so that leaving it is a real change even when the panel is already
    // outside. Leaving fills the matching tables, so call this after adding modulators.
    void leaveEditMode()
    {
        panel->setEditMode (true);
        panel->setEditMode (false);
    }
};

TEST_F (TreskPanelMIDIInputThreadTest, AControllerFromThePortSetsTheModulatorTheScriptAndTheListeners)
{
    // This test takes the whole road from the port, so the thread has to run its own passes again.
    thread().setHeldBack (false);
    auto& volume = addController ("Volume", 7);
    leaveEditMode();

    auto& methods = panel->getLuaManager()->getMethodManager();
    methods.addMethod ({}, "midiReceived", {}, {}, juce::Uuid(), false);
    // The method is added without a source and marked valid by hand; what matters here is the
    // call, which the observer below catches.
    methods.getMethod ("midiReceived")->setValid (true);
    panel->setProperty (TreskIds::luaPanelMidiReceived, "midiReceived");

    juce::StringArray scriptGot;
    methods.callObserver = [&] (TreskLuaMethod*, const juce::Array<juce::var>& args)
    {
        // The script argument is the address of the message as an integer. It is turned into hex
        // at once, so no pointer outlives the call.
        auto* message = reinterpret_cast<TreskMidiMessage*> ((juce::pointer_sized_int) (juce::int64) args[0]);
        scriptGot.add (hexOf (*message));
        return juce::var();
    };

    ReceivedMidiRecorder listener;
    panel->addPanelListener (&listener);
    panel->setProperty (TreskIds::panelMidiInputDevice, "Loop A");

    // Injected from another thread, as a port would do. The join means the message has been handed
    // over before the wait starts.
    std::thread ([this] { backend->injectMessage ("in-a", bytes ({ 0xb0, 0x07, 0x40 })); }).join();

    EXPECT_TRUE (pumpUntil ([&] { return listener.received.size() == 1 && scriptGot.size() == 1; }));
    // The third byte, 0x40, is 64.
    EXPECT_EQ (volume.getProcessor().getCurrent().value, 64.0);
    EXPECT_EQ (volume.getProcessor().getCurrent().source, changedByMidiIn);
    EXPECT_EQ (scriptGot, juce::StringArray ({ "b00740" }));
    EXPECT_EQ (listener.received, juce::StringArray ({ "b00740:1" }));

    // The listener lives on this function's stack and has to be taken off the panel before it
    // goes.
    panel->removePanelListener (&listener);
}

TEST_F (TreskPanelMIDIInputThreadTest, ArrivalsTakePositionsByTypeAndRealTimeBytesCanBeDropped)
{
    // With n events waiting, the notes and clocks in these rows take position n + 1 and the other
    // messages n + 2. So a clock after one event lands at 2, and a start byte after one event at
    // 3.
    struct Case { const char* what; bool ignoreRealtime; std::vector<juce::MidiMessage> arriving; juce::StringArray expected; };
    const Case cases[] =
    {
        { "controller into an empty buffer", false, { bytes ({ 0xb0, 1, 2 }) }, { "2:b00102" } },
        { "note-on into an empty buffer", false, { bytes ({ 0x90, 60, 1 }) }, { "1:903c01" } },
        { "clock after one event", false, { bytes ({ 0xc0, 5 }), bytes ({ 0xf8 }) }, { "2:c005", "2:f8" } },
        { "real-time kept", false, { bytes ({ 0xf8 }), bytes ({ 0xfa }), bytes ({ 0xfb }), bytes ({ 0xfc }), bytes ({ 0xfe }) },
          { "1:f8", "3:fa", "4:fb", "5:fc", "6:fe" } },
        { "real-time dropped", true, { bytes ({ 0xf8 }), bytes ({ 0xfa }), bytes ({ 0xfb }), bytes ({ 0xfc }), bytes ({ 0xfe }), bytes ({ 0xc0, 5 }) },
          { "2:c005" } },
    };

    for (const auto& c : cases)
    {
        // Set before the messages arrive: the check below reads the buffer ahead of the pass, so
        // dropping has to happen on arrival.
        panel->setProperty (TreskIds::panelMidiRealtimeIgnore, c.ignoreRealtime);

        for (const auto& m : c.arriving)
            thread().handleMIDIFromDevice (m);

        EXPECT_EQ (items (thread().getPendingDeviceBuffer()), c.expected) << c.what;
        // Empties the buffer, which the next row needs because positions depend on how many events
        // are waiting.
        thread().runPass();
        EXPECT_TRUE (thread().getPendingDeviceBuffer().isEmpty());
    }

    // Partial SysEx chunks are not collected.
    const juce::uint8 chunk[] = { 0xf0, 0x43, 0x10 };
    thread().handlePartialSysexFromDevice (chunk, 3, 0.0);
    EXPECT_TRUE (thread().getPendingDeviceBuffer().isEmpty());
}

TEST_F (TreskPanelMIDIInputThreadTest, HostMidiIsShiftedByOneAndMatchedOnlyWhenCompared)
{
    juce::MidiBuffer host;
    host.addEvent (bytes ({ 0xb0, 7, 10 }), -3);
    host.addEvent (bytes ({ 0xb0, 7, 11 }), 0);
    host.addEvent (bytes ({ 0xb0, 7, 12 }), 5);
    host.addEvent (bytes ({ 0xb0, 7, 13 }), 9);
    thread().handleMIDIBuffer (host);
    // The event at -3 is left out, and the others move from 0, 5 and 9 to 1, 6 and 10. The last
    // byte tells them apart: 0b, 0c and 0d are 11, 12 and 13.
    EXPECT_EQ (items (thread().getPendingHostBuffer()), juce::StringArray ({ "1:b0070b", "6:b0070c", "10:b0070d" }));

    auto& volume = addController ("Volume", 7);
    leaveEditMode();

    // Without the compare option this pass uses the waiting events up and leaves the modulator
    // alone.
    thread().runPass();
    EXPECT_NE (volume.getProcessor().getCurrent().value, 13.0);

    panel->setProperty (TreskIds::panelMidiInputFromHostCompare, true);
    // The block is handed over again because the pass before took the first copy.
    thread().handleMIDIBuffer (host);
    thread().runPass();
    // All three events match controller 7 in order, so the last one, 13, is what remains.
    EXPECT_EQ (volume.getProcessor().getCurrent().value, 13.0);
}

// Host blocks keep arriving while no pass takes them (the pass waits for a
// paused script): the oldest events go, counted, and nothing grows past the
// room; a block that finds others waiting goes after them.
TEST_F (TreskPanelMIDIInputThreadTest, HostMidiWaitingForAPassIsCappedOldestFirst)
{
    TreskLog log;
    TreskLogCapture capture (log);
    constexpr int perBlock = 64;
    // Three blocks more than the room holds, so exactly three have to go.
    constexpr int blocks = TreskPanelMIDIInputThread::maxHostEvents / perBlock + 3;

    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer block;
        // The value byte carries the block number, which later shows which blocks survived.
        for (int i = 0; i < perBlock; ++i)
            block.addEvent (bytes ({ 0xb0, 7, (juce::uint8) (b % 128) }), i);
        thread().handleMIDIBuffer (block);
    }

    const auto pending = thread().getPendingHostBuffer();
    EXPECT_EQ (pending.getNumEvents(), TreskPanelMIDIInputThread::maxHostEvents);
    // Three blocks of 64 events make 192, the number the warning below has to quote.
    EXPECT_EQ (thread().getNumDroppedHostEvents(), 3 * perBlock);
    EXPECT_LE (pending.data.size(), TreskPanelMIDIInputThread::maxHostBytes);

    // In arrival order: the first three blocks went.
    int previous = -1;
    bool ordered = true;
    for (const auto metadata : pending)
    {
        // Equal positions are allowed, but a step back would mean that a later block was sorted in
        // among waiting events.
        ordered = ordered && metadata.samplePosition >= previous;
        previous = metadata.samplePosition;
    }
    EXPECT_TRUE (ordered);
    // Blocks 0, 1 and 2 were dropped, so the first event left belongs to block 3.
    EXPECT_EQ (pending.cbegin().operator*().data[2], 3);
    // previous holds the last position by now, so the search ends on the newest block.
    EXPECT_EQ (pending.findNextSamplePosition (previous).operator*().data[2], (juce::uint8) ((blocks - 1) % 128));

    // The next pass says so, off the audio thread.
    thread().runPass();
    EXPECT_TRUE (thread().getPendingHostBuffer().isEmpty());
    EXPECT_TRUE (pumpUntil ([&]
    {
        for (auto& m : capture.messages)
            if (m.level == TreskLog::Warn && m.message.contains ("the oldest events were dropped (192 so far)"))
                return true;
        return false;
    }));
}

TEST_F (TreskPanelMIDIInputThreadTest, DeviceMidiGoesThroughToTheHostAndTheOutputPort)
{
    struct Case { bool channelize; juce::StringArray expected; };
    const Case cases[] =
    {
        { true, { "1:943c40", "1:f0431001f7" } },
        { false, { "1:903c40", "3:f0431001f7" } },
    };

    panel->setProperty (TreskIds::panelMidiThruD2H, true);
    panel->setProperty (TreskIds::panelMidiOutputChannelHost, 5);

    for (const auto& c : cases)
    {
        panel->setProperty (TreskIds::panelMidiThruD2HChannelize, c.channelize);
        thread().handleMIDIFromDevice (bytes ({ 0x90, 0x3c, 0x40 }));
        thread().handleMIDIFromDevice (bytes ({ 0xf0, 0x43, 0x10, 0x01, 0xf7 }));
        thread().runPass();
        EXPECT_EQ (takeHostQueue(), c.expected);

        // Each pass queues its messages once.
        thread().runPass();
        EXPECT_TRUE (takeHostQueue().isEmpty());
    }

    panel->setProperty (TreskIds::panelMidiThruD2H, false);
    panel->setProperty (TreskIds::panelMidiOutputDevice, "Loop A");
    // Forgets what has been sent so far, so that the emptiness check below speaks of this pass
    // alone.
    backend->clearSentBlocks();
    thread().handleMIDIFromDevice (bytes ({ 0xb0, 0x07, 0x40 }));
    thread().runPass();
    // An open output port is not enough: without the device-to-device option nothing is forwarded.
    EXPECT_TRUE (sentOn ("out-a").empty());

    panel->setProperty (TreskIds::panelMidiThruD2D, true);
    // The value differs from the message before, so a late copy of that one would show.
    thread().handleMIDIFromDevice (bytes ({ 0xb0, 0x07, 0x41 }));
    thread().runPass();
    EXPECT_EQ (sentOn ("out-a"), std::vector<juce::String> { "2:b00741" });
}

TEST_F (TreskPanelMIDIInputThreadTest, BothThreadsListenOnTheDeviceInputChannel)
{
    panel->setProperty (TreskIds::panelMidiInputChannelDevice, 3);
    // A different value for the controller channel shows that the second thread does not take its
    // listening channel from there.
    panel->setProperty (TreskIds::panelMidiControllerChannelDevice, 5);
    EXPECT_EQ (thread (false).getListenerInputMidiChannel(), 3);
    EXPECT_EQ (thread (true).getListenerInputMidiChannel(), 3);
}

TEST_F (TreskPanelMIDIInputThreadTest, TheTablesFollowEditModeAndTheOutputChannel)
{
    // Reads the dump for one controller index in the CC table; an index counts once however many
    // modulators share it.
    auto tableSize = [this] (bool controller)
    {
        return thread (controller).getInputComparator().dumpSingleMaps().contains ("MAP type: CC, size=1");
    };

    addController ("Volume", 7);
    panel->setEditMode (true);
    EXPECT_FALSE (tableSize (false));
    EXPECT_FALSE (tableSize (true));

    panel->setEditMode (false);
    EXPECT_TRUE (tableSize (false));

    // Seen only after a rebuild: another channel does not rebuild, the device
    // output channel does.
    addController ("Pan", 10);
    panel->setProperty (TreskIds::panelMidiInputChannelDevice, 4);
    EXPECT_TRUE (tableSize (false));
    panel->setProperty (TreskIds::panelMidiOutputChannelDevice, 2);
    EXPECT_TRUE (thread().getInputComparator().dumpSingleMaps().contains ("MAP type: CC, size=2"));

    // Status b1 is a controller on channel 2, the channel the modulators have just moved to.
    thread().handleMIDIFromDevice (bytes ({ 0xb1, 10, 99 }));
    thread().runPass();
    EXPECT_EQ (panel->getModulatorByName ("Pan")->getProcessor().getCurrent().value, 99.0);
}

TEST_F (TreskPanelMIDIInputThreadTest, AChangedChannelAnswersAtTheNextArrival)
{
    // The channels on which controller 7 moves the modulator: a distinct
    // value on each channel, seen only where it matched.
    auto channelsMoving = [this] (TreskModulator& m)
    {
        std::vector<int> channels;
        for (int channel = 1; channel <= 16; ++channel)
        {
            // Steps aside by one if the modulator already holds the value, so that a match shows
            // as a change. On channel 5 it sends 15, or 16 when the value is 15 already. The
            // highest possible value is 27, well inside the 7-bit range.
            const int value = 10 + channel + (int) (m.getProcessor().getValue() == 10 + channel);
            thread().handleMIDIFromDevice (juce::MidiMessage::controllerEvent (channel, 7, value));
            thread().runPass();
            if (m.getProcessor().getValue() == value)
                channels.push_back (channel);
        }
        return channels;
    };

    // The channel is a double so that 1e12, which no int holds, can be given too. The returned
    // function captures it by value, because it is called after this one has returned.
    auto overrideWith = [] (double channel)
    {
        return [channel] (TreskPanel&, TreskModulator& m)
        {
            auto* message = m.getPrimaryMidiMessage();
            message->setProperty (TreskIds::midiMessageChannelOverride, true);
            message->setProperty (TreskIds::midiMessageChannel, channel);
        };
    };

    struct Row
    {
        const char* what;
        std::function<void (TreskPanel&, TreskModulator&)> change;
        std::vector<int> moving;
    };

    const Row rows[] = {
        { "its own channel 5", overrideWith (5), { 5 } },
        { "the panel's channel 5, followed",
          [] (TreskPanel& p, TreskModulator&) { p.setProperty (TreskIds::panelMidiOutputChannelDevice, 5); }, { 5 } },
        { "override 0", overrideWith (0), {} },
        { "override 17", overrideWith (17), {} },
        { "override 1e12", overrideWith (1.0e12), {} },
        { "its own channel 5, then the panel's again",
          [&channelsMoving, overrideWith] (TreskPanel& p, TreskModulator& m)
          {
              overrideWith (5) (p, m);
              EXPECT_EQ (channelsMoving (m), std::vector<int> ({ 5 }));
              m.getPrimaryMidiMessage()->setProperty (TreskIds::midiMessageChannelOverride, false);
          },
          { 1 } },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // The row that moves the panel to channel 5 leaves it there, so each row starts from
        // channel 1 again.
        panel->setProperty (TreskIds::panelMidiOutputChannelDevice, 1);
        auto& volume = addController ("Volume", 7);
        leaveEditMode();
        ASSERT_EQ (channelsMoving (volume), std::vector<int> ({ 1 }));

        // Outside edit mode, with no rebuild of the tables in between.
        row.change (*panel, volume);
        EXPECT_EQ (channelsMoving (volume), row.moving);

        // Filling the tables afresh must give the same answer as the change made without it.
        leaveEditMode();
        EXPECT_EQ (channelsMoving (volume), row.moving);

        // Leaves one modulator on controller 7 at a time, so the next row is not answered by this
        // one.
        panel->removeModulator (&volume);
    }
}

TEST_F (TreskPanelMIDIInputThreadTest, TheThreadIsNamedAndLogsItsEnd)
{
    TreskLog log;
    TreskLogCapture capture (log);

    EXPECT_EQ (thread().getThreadName(), "PANEL MIDI INPUT THREAD");
    EXPECT_EQ (thread (true).getThreadName(), "PANEL MIDI INPUT THREAD");
    // Ends the device thread alone, which is why a single message is expected although the panel
    // has two input threads.
    thread().stopAndJoin();

    EXPECT_TRUE (pumpUntil ([&] { return ! capture.messages.empty(); }));
    ASSERT_EQ (capture.messages.size(), 1u);
    EXPECT_EQ (capture.messages[0].message, "TreskPanelMIDIInputThread::run stopping");
    EXPECT_EQ (capture.messages[0].level, (int) TreskLog::Warn);
}

TEST_F (TreskPanelMIDIInputThreadTest, ASmallPanelDumpsItsTables)
{
    addController ("Volume", 7);
    // Shares controller 7 with the first, so the dump has one index with two targets.
    addController ("Volume2", 7);
    auto& change = add (TreskIds::uiSlider, "Program");
    change.getPrimaryMidiMessage()->setProperty (TreskIds::midiMessageType, (int) ProgramChange);
    leaveEditMode();

    // The dump is compared as a whole, so blank lines and tabs count. The tables come in a fixed
    // order, empty ones included.
    const juce::String star = "\n" + juce::String::repeatedString ("*", 77) + "\n";
    const juce::String end = "\n" + juce::String::repeatedString ("*", 77) + "\n\n";
    const juce::String mid = "\n*" + juce::String::repeatedString (" ", 75) + "*\n";

    juce::String expected;
    expected << star << "\t\tMAP type: CC, size=1" << star
             << "\n\tindex=7 targets=2\n\t\ttarget=Volume\n\t\ttarget=Volume2" << end;
    for (auto* name : { "Aftertouch", "ChannelPressure", "NoteOn", "NoteOff" })
        expected << star << "\t\tMAP type: " << name << ", size=0" << star << end;
    // A program change has no number to match on and is filed under index -1.
    expected << star << "\t\tMAP type: ProgramChange, size=1" << star
             << "\n\tindex=-1 targets=1\n\t\ttarget=Program" << end;
    expected << star << "\t\tMAP type: PitchWheel, size=0" << star << end;
    expected << star << "\t\tMAP SysEx size=0" << star << end;

    EXPECT_EQ (thread().getInputComparator().dumpSingleMaps(), expected);
    EXPECT_EQ (thread().getInputComparator().getMulti().dumpMaps(),
               star + "\t\tMAP Multi size=0" + star + mid + mid + end);
}

namespace
{
    /** What the panel tells, in order: "value Name=v" and "midi hex". */
    struct SequenceListener : public TreskPanel::Listener
    {
        void modulatorChanged (TreskModulator* m) override
        {
            // Reads the property at the moment of the call, so the text shows the value as
            // published and not as stored earlier.
            told.add ("value " + m->getName() + "=" + juce::String ((double) m->getProperty (TreskIds::modulatorValue)));
        }

        void midiReceived (const juce::MidiMessage& m, int) override
        {
            told.add ("midi " + juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0));
        }

        juce::StringArray told;
    };
}

TEST_F (TreskPanelMIDIInputThreadTest, TheValuesOfAPassArePublishedByThePanelsUpdateInTheOrderStoredBeforeItsMidi)
{
    auto& volume = addController ("Volume", 7);
    addController ("Pan", 10);
    addController ("Cutoff", 74);
    leaveEditMode();

    SequenceListener listener;
    panel->addPanelListener (&listener);

    // Controller 7 comes twice, with 32 and then 33, to show that its values merge into one while
    // its messages do not.
    for (auto m : { bytes ({ 0xb0, 10, 0x10 }), bytes ({ 0xb0, 7, 0x20 }), bytes ({ 0xb0, 74, 0x30 }), bytes ({ 0xb0, 7, 0x21 }) })
        thread().handleMIDIFromDevice (m);

    thread().runPass();
    // The pass stores the values but tells nobody: Volume already reads 33 and its update is still
    // pending.
    EXPECT_TRUE (listener.told.isEmpty());
    EXPECT_EQ (volume.getProcessor().getCurrent().value, 33.0);
    EXPECT_TRUE (volume.getProcessor().isUpdatePending());

    // One update of the panel publishes them all, each once with its latest value.
    panel->handleUpdateNowIfNeeded();
    // Volume keeps the second place it took with its first message and shows the later value. All
    // four messages follow in order of arrival.
    EXPECT_EQ (listener.told.joinIntoString (", "), "value Pan=16, value Volume=33, value Cutoff=48, "
                                                    "midi b00a10, midi b00720, midi b04a30, midi b00721");
    EXPECT_FALSE (volume.getProcessor().isUpdatePending());

    // Nothing is told twice.
    listener.told.clear();
    // Lets the message loop run, so an update posted by the pass and left over would show itself
    // here.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (listener.told.isEmpty());

    panel->removePanelListener (&listener);
}

TEST_F (TreskPanelMIDIInputThreadTest, AValueWaitingForThePanelIsPublishedByItsModulatorOrDroppedWithIt)
{
    auto& volume = addController ("Volume", 7);
    auto& pan = addController ("Pan", 10);
    leaveEditMode();

    SequenceListener listener;
    panel->addPanelListener (&listener);

    thread().handleMIDIFromDevice (bytes ({ 0xb0, 7, 0x40 }));
    thread().handleMIDIFromDevice (bytes ({ 0xb0, 10, 0x41 }));
    thread().runPass();

    // The modulator's own "now" takes its value out of the panel's queue.
    volume.getProcessor().handleUpdateNowIfNeeded();
    // Pan still waits, and so do both MIDI messages, as those belong to the panel's own update.
    EXPECT_EQ (listener.told.joinIntoString (", "), "value Volume=64");

    // A modulator removed while its value waits is left out.
    panel->removeModulator (&pan);
    listener.told.clear();
    panel->handleUpdateNowIfNeeded();
    // Volume is not told again and Pan is gone, yet the messages of both are passed on.
    EXPECT_EQ (listener.told.joinIntoString (", "), "midi b00740, midi b00a41");

    // Later values go the same way again.
    thread().handleMIDIFromDevice (bytes ({ 0xb0, 7, 0x42 }));
    thread().runPass();
    listener.told.clear();
    // This time the panel's update comes through the message loop instead of a direct call.
    EXPECT_TRUE (pumpUntil ([&] { return listener.told.size() == 2; }));
    EXPECT_EQ (listener.told.joinIntoString (", "), "value Volume=66, midi b00742");

    panel->removePanelListener (&listener);
}

//==============================================================================
class TreskPanelProcessorTest : public TreskPanelMIDIInputThreadTest
{
protected:
    juce::StringArray shared() { return items (processor.getSharedOutput()); }
};

TEST_F (TreskPanelProcessorTest, HostOptionsRegisterThePanel)
{
    EXPECT_EQ (processor.getNumPanelProcessors(), 0);
    panel->setProperty (TreskIds::panelMidiInputFromHostCompare, true);
    // Comparing host MIDI alone does not put the panel on the processor's list; each of the four
    // options below does.
    EXPECT_EQ (processor.getNumPanelProcessors(), 0);

    for (auto* option : { &TreskIds::panelMidiOutputToHost, &TreskIds::panelMidiInputFromHost,
                          &TreskIds::panelMidiThruH2H, &TreskIds::panelMidiThruH2D })
    {
        panel->setProperty (*option, true);
        EXPECT_EQ (processor.getNumPanelProcessors(), 1) << option->toString();
        panel->setProperty (*option, false);
        EXPECT_EQ (processor.getNumPanelProcessors(), 0) << option->toString();
    }

    // A deleted panel leaves the list.
    {
        // Lives until the closing brace, so its destructor has run before the last count is read.
        TreskPanel other (*manager, "Other");
        other.setProperty (TreskIds::panelMidiThruH2H, true);
        EXPECT_EQ (processor.getNumPanelProcessors(), 1);
    }
    EXPECT_EQ (processor.getNumPanelProcessors(), 0);
}

TEST_F (TreskPanelProcessorTest, HostMidiGoesThroughToTheDeviceAndBackToTheHost)
{
    panel->setProperty (TreskIds::panelMidiOutputDevice, "Loop A");
    panel->setProperty (TreskIds::panelMidiOutputChannelDevice, 3);
    panel->setProperty (TreskIds::panelMidiThruH2D, true);
    panel->setProperty (TreskIds::panelMidiThruH2DChannelize, true);
    backend->clearSentBlocks();

    juce::MidiBuffer block;
    block.addEvent (bytes ({ 0x90, 0x3c, 0x40 }), 4);
    block.addEvent (bytes ({ 0xf0, 0x43, 0x10, 0x01, 0xf7 }), 7);
    processor.processPanelMidi (block);

    // Channelized for channel 3, 90 becomes 92, and the block's positions 4 and 7 give way to 1.
    // The SysEx keeps its bytes.
    EXPECT_EQ (sentOn ("out-a"), std::vector<juce::String> ({ "1:923c40", "1:f0431001f7" }));

    panel->setProperty (TreskIds::panelMidiThruH2D, false);
    panel->setProperty (TreskIds::panelMidiThruH2H, true);
    processor.processPanelMidi (block);
    // On the way back to the host, positions and channel stay as they came.
    EXPECT_EQ (shared(), juce::StringArray ({ "4:903c40", "7:f0431001f7" }));

    // A second panel's messages join the same buffer.
    TreskPanel other (*manager, "Other");
    other.setProperty (TreskIds::panelMidiThruH2H, true);
    juce::MidiBuffer one;
    one.addEvent (bytes ({ 0xc0, 0x01 }), 2);
    processor.processPanelMidi (one);
    // Both panels copy the one event, hence the pair. The two events of the block before are gone.
    EXPECT_EQ (shared(), juce::StringArray ({ "2:c001", "2:c001" }));

    // An empty block reaches no panel: the last block's output stays.
    processor.processPanelMidi (juce::MidiBuffer());
    EXPECT_EQ (shared(), juce::StringArray ({ "2:c001", "2:c001" }));
}

TEST_F (TreskPanelProcessorTest, HostMidiIsLoggedAsVstInput)
{
    TreskLog log;
    log.setOptions (TreskLog::logMidiInput | 0x400 | 0x20);
    TreskLogCapture capture (log);
    // Puts the panel on the processor's list; without a host option the block would not reach it.
    panel->setProperty (TreskIds::panelMidiThruH2H, true);

    juce::MidiBuffer block;
    block.addEvent (bytes ({ 0xb0, 0x07, 0x40 }), 3);
    processor.processPanelMidi (block);

    EXPECT_TRUE (pumpUntil ([&] { return ! capture.messages.empty(); }));
    EXPECT_EQ (capture.messages[0].level, (int) TreskLog::MidiIn);
    EXPECT_TRUE (capture.messages[0].message.contains ("Dev:[VST INPUT]")) << capture.messages[0].message;
}

// A reverse expression that cannot be evaluated logs its error for every
// message, but a burst of them opens one warning box, not one per message.
TEST_F (TreskPanelMIDIInputThreadTest, AFailingReverseExpressionOpensOneWarningForABurst)
{
    TreskLog log;
    TreskLogCapture capture (log);
    auto& volume = addController ("Volume", 7);
    volume.setProperty (TreskIds::modulatorValueExpressionReverse, "panel.Volume.x + midiValue");
    leaveEditMode();
    panel->setProperty (TreskIds::panelMidiInputDevice, "Loop A");
    // Forgets dialogs from earlier, so the count at the end covers this burst alone.
    TreskScriptedDialogs::get().records.clear();

    // The burst arrives and is matched off the message thread, as on a port.
    std::thread ([this]
    {
        for (int i = 0; i < 100; ++i)
            backend->injectMessage ("in-a", bytes ({ 0xb0, 0x07, i }));
        // Run on this thread because the panel's own is held back; the errors therefore arise away
        // from the message thread.
        thread().runPass();
    }).join();

    auto errors = [&]
    {
        int n = 0;
        for (auto& m : capture.messages)
            n += m.level == TreskLog::Error && m.message.contains ("evaluateReverse") ? 1 : 0;
        return n;
    };

    // Logging arrives through the message loop, so the count is awaited; the dialogs are counted
    // once all 100 errors are in.
    EXPECT_TRUE (pumpUntil ([&] { return errors() == 100; })) << errors();
    EXPECT_LE (TreskScriptedDialogs::get().count ("modal"), 1);
}
