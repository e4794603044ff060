/*
 * Drives a loaded panel over loopback ports and a host queue and checks what leaves it, which
 * options and channels it holds, and how received messages reach the script and the listeners. A
 * test sets panel properties, calls a send or queue method and compares the recorded bytes as hex
 * text. Sends can be checked as soon as the call returns. Queued messages are delivered later by
 * the message loop, so those tests pump until a count is reached and only then compare. Script
 * calls are observed through the method manager's callObserver, and told processors through
 * onMidiProcessorTold.
 */
#include "TreskPanelMidiFixture.h"

#include "panel/TreskPanelProcessor.h"

#include <thread>

namespace
{
    // Its raw bytes are b0 07 64: controller 7, value 100, channel 1. The host stamp test compares
    // against exactly these bytes.
    const juce::MidiMessage cc7 = juce::MidiMessage::controllerEvent (1, 7, 100);
}

//==============================================================================
// The send forms

TEST_F (TreskPanelMidiTest, SendFormsHonourPausesHostRoutingAndTheDevice)
{
    struct Row
    {
        // The first four fields are set on the panel, the last two are the routes expected to
        // carry the message.
        bool pauseOut, pauseIn, toHost, device;
        bool reachesDevice, reachesHost;
    };

    // The first two rows show that pauseOut stops both routes. The third shows that pauseIn holds
    // back only the host copy while the device still gets its block. The other rows show that each
    // route depends on its own setting alone.
    const Row rows[] = {
        { true,  false, true,  true,  false, false },
        { true,  true,  true,  false, false, false },
        { false, true,  true,  true,  true,  false },
        { false, false, true,  false, false, true  },
        { false, false, false, true,  true,  false },
        { false, false, true,  true,  true,  true  },
        { false, false, false, false, false, false },
    };

    // The overloads of sendMidi take a message, a single event or a buffer, and all must follow
    // the same routing, so every row runs once per form.
    const char* forms[] = { "message", "single", "buffer" };

    for (auto& row : rows)
    {
        // Choosing "-- None" leaves the panel without an output device, which is how a row
        // switches the device route off.
        panel->setProperty (TreskIds::panelMidiOutputDevice, row.device ? "Loop A" : "-- None");
        panel->setProperty (TreskIds::panelMidiPauseOut, row.pauseOut);
        panel->setProperty (TreskIds::panelMidiPauseIn, row.pauseIn);
        panel->setProperty (TreskIds::panelMidiOutputToHost, row.toHost);
        adoptEditor (*panel);

        for (auto* form : forms)
        {
            SCOPED_TRACE (juce::String (form) + " pauseOut " + juce::String ((int) row.pauseOut) + " pauseIn "
                          + juce::String ((int) row.pauseIn) + " host " + juce::String ((int) row.toHost)
                          + " device " + juce::String ((int) row.device));
            // Both records accumulate, so they are emptied before each form. Otherwise the block
            // of the previous form would be counted again.
            backend->clearSentBlocks();
            takeHostQueue();

            if (juce::String (form) == "message")
            {
                TreskMidiMessage message (cc7);
                panel->sendMidi (message, 0.0);
            }
            else if (juce::String (form) == "single")
            {
                panel->sendMidi (cc7, 0.0);
            }
            else
            {
                panel->sendMidi (juce::MidiBuffer (cc7), 0.0);
            }

            // sentOn gives one entry per block, while the host queue gives one item per event. The
            // counts agree here only because each form carries a single event.
            EXPECT_EQ (sentOn ("out-a").size(), row.reachesDevice ? 1u : 0u);
            EXPECT_EQ (takeHostQueue().size(), row.reachesHost ? 1 : 0);
        }
    }
}

TEST_F (TreskPanelMidiTest, AMultiPartMessageLeavesAsOneBufferAndAsStampedHostMessages)
{
    panel->setProperty (TreskIds::panelMidiOutputDevice, "Loop A");
    panel->setProperty (TreskIds::panelMidiOutputToHost, true);
    adoptEditor (*panel);

    TreskMidiMessage message;
    // The parts are cleared first so that the message holds exactly the three added below.
    message.clearParts();
    message.addPart (juce::MidiMessage::controllerEvent (1, 99, 1));
    message.addPart (juce::MidiMessage::controllerEvent (1, 98, 2));
    message.addPart (juce::MidiMessage::controllerEvent (1, 6, 3));

    panel->sendMidi (message, 0.0);

    // The device gets a single block with the events at samples 1, 2 and 3, and the host gets
    // three items at the same positions. For example, controller 99 is hex 63, so the first part
    // reads b06301.
    EXPECT_EQ (sentOn ("out-a"), std::vector<juce::String> ({ "1:b06301 2:b06202 3:b00603" }));
    EXPECT_EQ (takeHostQueue(), juce::StringArray ({ "1:b06301", "2:b06202", "3:b00603" }));

    // Sending writes the stamps into the caller's own message: part i ends up with i + 1. A caller
    // that shares the message must therefore treat a send as a write.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (message.getParts()[i].midiMessage.getTimeStamp(), i + 1.0);
}

TEST_F (TreskPanelMidiTest, SendsAreSpacedByTheGlobalDelayPlusTheirTime)
{
    // The expected starts are measured from the clock value read at the top of each round.
    struct Row
    {
        double globalDelay, time;
        double firstStart, secondStart;   // after now
    };

    // The device clamps every delay to 0...5000 ms.
    const Row rows[] = {
        { 10.0, -1.0, 9.0, 18.0 },
        { 0.0,  -1.0, 0.0, 0.0 },
        { 0.0,   5.0, 5.0, 10.0 },
        { 2.5,   0.0, 2.5, 5.0 },
    };

    panel->setProperty (TreskIds::panelMidiOutputDevice, "Loop A");
    adoptEditor (*panel);

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.globalDelay);
        backend->advance (100000);   // the send clock lies behind now again
        const double now = backend->now();
        panel->setProperty (TreskIds::panelMidiGlobalDelay, row.globalDelay);
        backend->clearSentBlocks();

        // Each send starts the global delay plus its time after the previous one. With a delay of
        // 10 and a time of -1 the step is 9, giving 9 and 18. With a delay of 0 and a time of -1
        // the sum is negative and is held at 0, so both blocks start at once.
        panel->sendMidi (cc7, row.time);
        panel->sendMidi (cc7, row.time);

        const auto blocks = backend->getSentBlocks();
        ASSERT_EQ (blocks.size(), 2u);
        EXPECT_EQ (blocks[0].startMs - now, row.firstStart);
        EXPECT_EQ (blocks[1].startMs - now, row.secondStart);
    }
}

TEST_F (TreskPanelMidiTest, TheSingleFormStampsHostCopiesWithANonNegativeTime)
{
    struct Row
    {
        double time;
        int position;
    };

    // A time of 5 becomes position 5, and 0 becomes position 1. A negative time leaves the
    // message's own stamp in force, which is 7 here.
    const Row rows[] = { { 5.0, 5 }, { 0.0, 1 }, { -1.0, 7 } };

    panel->setProperty (TreskIds::panelMidiOutputToHost, true);

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.time);
        // The stamp is put on a copy because cc7 is const and shared. Its value differs from the
        // other expected positions, so it is clear which source was used.
        auto message = cc7;
        message.setTimeStamp (7.0);
        panel->sendMidi (message, row.time);
        EXPECT_EQ (takeHostQueue(), juce::StringArray ({ juce::String (row.position) + ":b00764" }));
    }
}

//==============================================================================
// Options and channels

TEST_F (TreskPanelMidiTest, OptionBitsMapToTheirProperties)
{
    // The single bits from 2 to 8192 each have a property. The last four values have none: 1 and
    // 16384 lie outside that range, 0 has no bit set and 3 has two, so all of them map to the null
    // identifier.
    const std::pair<int, juce::Identifier> rows[] = {
        { 2, TreskIds::panelMidiInputFromHost },         { 4, TreskIds::panelMidiInputFromHostCompare },
        { 8, TreskIds::panelMidiOutputToHost },          { 16, TreskIds::panelMidiThruH2H },
        { 32, TreskIds::panelMidiThruH2HChannelize },    { 64, TreskIds::panelMidiThruH2D },
        { 128, TreskIds::panelMidiThruH2DChannelize },   { 256, TreskIds::panelMidiThruD2D },
        { 512, TreskIds::panelMidiThruD2DChannelize },   { 1024, TreskIds::panelMidiThruD2H },
        { 2048, TreskIds::panelMidiThruD2HChannelize },  { 4096, TreskIds::panelMidiRealtimeIgnore },
        { 8192, TreskIds::panelMidiControllerToLua },
        { 1, TreskIds::null }, { 3, TreskIds::null }, { 0, TreskIds::null }, { 16384, TreskIds::null },
    };

    for (auto& [bit, property] : rows)
    {
        SCOPED_TRACE (bit);
        EXPECT_EQ (TreskPanel::getMidiOptionPropertyId (bit), property);

        // Each property drives its own bit, and only that one.
        if (property == TreskIds::null || bit == 8192)
            continue;

        // The whole mask is compared with its earlier value, so the check also covers the bits
        // that should stay as they were.
        const int before = panel->getMidiOptions();
        panel->setProperty (property, true);
        EXPECT_EQ (panel->getMidiOptions(), before | bit);
        panel->setProperty (property, false);
        EXPECT_EQ (panel->getMidiOptions(), before & ~bit);
    }

    // Bit 8192 has a property but does not join the option set when that property is set, which is
    // why the loop above leaves it out.
    panel->setProperty (TreskIds::panelMidiControllerToLua, true);
    EXPECT_FALSE (panel->isMidiOptionSet (8192));
}

TEST_F (TreskPanelMidiTest, AnOptionJoinsTheSetAndThePanelProcessorHearsFirst)
{
    // The set starts empty, so the 2 added next is the only bit present before the observed
    // change.
    ASSERT_EQ (panel->getMidiOptions(), 0);
    panel->setProperty (TreskIds::panelMidiInputFromHost, true);
    ASSERT_EQ (panel->getMidiOptions(), 2);

    std::vector<std::pair<TreskPanelMidiProcessor*, int>> told;
    panel->onMidiProcessorTold = [&] (TreskPanelMidiProcessor& p, bool channel, int value)
    {
        EXPECT_FALSE (channel);
        told.push_back ({ &p, value });
    };

    panel->setProperty (TreskIds::panelMidiThruD2H, true);

    EXPECT_EQ (panel->getMidiOptions(), 2 | 1024);
    EXPECT_TRUE (panel->isMidiOptionSet (1024));
    // A mask of several bits counts as set when one of them is. The set is 1026 and the mask 6,
    // which share only bit 2.
    EXPECT_TRUE (panel->isMidiOptionSet (2 | 4));

    // The panel processor comes first, then the input thread, then the controller thread. Each is
    // told the bit that changed, 1024, and not the whole set of 1026.
    const std::vector<std::pair<TreskPanelMidiProcessor*, int>> expected = {
        { &panel->getPanelProcessor(), 1024 },
        { &panel->getInputThread (false), 1024 },
        { &panel->getInputThread (true), 1024 },
    };
    EXPECT_EQ (told, expected);
}

TEST_F (TreskPanelMidiTest, TheDeviceOutputChannelRechannelsTellsAndCallsTheScript)
{
    auto& slider = add (TreskIds::uiSlider, "volume");
    auto& other = add (TreskIds::uiSlider, "pan");
    auto& fixed = add (TreskIds::uiLabel, "title");
    makeController (slider, 7);
    makeController (other, 10);
    makeController (fixed, 11);
    // A static modulator keeps the channel of its message when the panel's output channel changes,
    // unlike the two sliders.
    fixed.setProperty (TreskIds::modulatorIsStatic, true);

    auto* method = scriptMethod ("channelChanged");
    panel->setProperty (TreskIds::luaPanelMidiChannelChanged, "channelChanged");
    auto& calls = recordScriptCalls();

    std::vector<std::pair<TreskPanelMidiProcessor*, int>> told;
    panel->onMidiProcessorTold = [&] (TreskPanelMidiProcessor& p, bool channel, int value)
    {
        EXPECT_TRUE (channel);
        told.push_back ({ &p, value });
    };

    // The value lies above the 16 MIDI channels on purpose, to show where it is limited and where
    // it is kept.
    panel->setProperty (TreskIds::panelMidiOutputChannelDevice, 20);

    // The panel stores and reports 20 unchanged. The modulators' messages are held to channel 16,
    // whose controller status byte is bf, and the static label stays on channel 1 with b0.
    EXPECT_EQ (panel->getMidiChannel (1), 20);
    EXPECT_EQ (panel->getOwnedMidiMessageChannel(), 20);
    EXPECT_EQ (hexOf (slider.getProcessor().getMainMessage()).substring (0, 2), "bf");
    EXPECT_EQ (hexOf (other.getProcessor().getMainMessage()).substring (0, 2), "bf");
    EXPECT_EQ (hexOf (fixed.getProcessor().getMainMessage()).substring (0, 2), "b0");

    // The value passed here is the kind of channel, 1 for the device output, and not the new
    // channel number.
    const std::vector<std::pair<TreskPanelMidiProcessor*, int>> expected = {
        { &panel->getPanelProcessor(), 1 },
        { &panel->getInputThread (false), 1 },
        { &panel->getInputThread (true), 1 },
    };
    EXPECT_EQ (told, expected);

    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].first, method);
    // The script gets the kind first and then the channel as it was set, so it sees 20 and not 16.
    EXPECT_EQ (calls[0].second, juce::Array<juce::var> ({ 1, 20 }));
}

TEST_F (TreskPanelMidiTest, ChannelsKeepTheirLowEightBitsAndOtherKindsStoreNothing)
{
    struct Row
    {
        const juce::Identifier* property;
        int kind, value, stored;
    };

    // The last row shows the cut to eight bits: 0x102 is 258, and its low byte is 2.
    const Row rows[] = {
        { &TreskIds::panelMidiInputChannelDevice, 0, 5, 5 },
        { &TreskIds::panelMidiOutputChannelDevice, 1, 16, 16 },
        { &TreskIds::panelMidiInputChannelHost, 2, 0, 0 },
        { &TreskIds::panelMidiOutputChannelHost, 3, 3, 3 },
        { &TreskIds::panelMidiControllerChannelDevice, 4, 0x102, 2 },
    };

    for (auto& row : rows)
    {
        panel->setProperty (*row.property, row.value);
        EXPECT_EQ (panel->getMidiChannel (row.kind), row.stored) << row.property->toString();
    }

    // A kind outside 0...4 stores nothing and is still told to all.
    scriptMethod ("channelChanged");
    panel->setProperty (TreskIds::luaPanelMidiChannelChanged, "channelChanged");
    auto& calls = recordScriptCalls();
    int toldCount = 0;
    panel->onMidiProcessorTold = [&] (TreskPanelMidiProcessor&, bool, int kind) { EXPECT_EQ (kind, 7); ++toldCount; };

    panel->setMidiChannel (7, 3);
    // An unknown kind reads as 0, both above and below the valid range.
    EXPECT_EQ (panel->getMidiChannel (7), 0);
    EXPECT_EQ (panel->getMidiChannel (-1), 0);
    // The three calls are the panel processor and the two input threads. The script is called as
    // well, with the unknown kind and the value that was not stored.
    EXPECT_EQ (toldCount, 3);
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].second, juce::Array<juce::var> ({ 7, 3 }));
}

//==============================================================================
// The asynchronous update

TEST_F (TreskPanelMidiTest, MatchedMultiPartMessagesArriveInOrderAsIndependentCopies)
{
    scriptMethod ("multiReceived");
    panel->setProperty (TreskIds::luaPanelMidiMultiReceived, "multiReceived");

    juce::StringArray delivered;
    panel->getLuaManager()->getMethodManager().callObserver = [&] (TreskLuaMethod*, const juce::Array<juce::var>& args)
    {
        // The script argument is the address of the message as an integer. The text is taken
        // inside the call, so the test does not depend on how long the message lives.
        auto* message = reinterpret_cast<TreskMidiMessage*> ((juce::pointer_sized_int) (juce::int64) args[0]);
        delivered.add (hexOf (*message));
        return juce::var();
    };

    TreskMidiMessage matched;
    juce::StringArray queued;

    for (int i = 0; i < 3; ++i)
    {
        // The same object is refilled for every round. If the queue kept references, all three
        // deliveries would show the contents it had last.
        matched.clearParts();
        matched.addPart (juce::MidiMessage::controllerEvent (1, 99, i));
        matched.addPart (juce::MidiMessage::controllerEvent (1, 6, 10 + i));
        queued.add (hexOf (matched));
        panel->queueMultiMidiMessage (matched);
    }

    // Changing the matched message afterwards does not reach the queued copies.
    matched.clearParts();
    matched.addPart (juce::MidiMessage::controllerEvent (2, 1, 1));
    // The message loop has not run since the messages were queued, so all three are still waiting.
    EXPECT_EQ (panel->getNumPendingMultiMidiMessages(), 3);

    EXPECT_TRUE (pumpUntil ([&] { return delivered.size() == 3; }));
    EXPECT_EQ (delivered, queued);
    EXPECT_EQ (panel->getNumPendingMultiMidiMessages(), 0);

    // Without the method they are dropped.
    panel->setProperty (TreskIds::luaPanelMidiMultiReceived, "-- None");
    panel->queueMultiMidiMessage (matched);
    // The queue is emptied even though no method is set, so messages do not pile up until one is
    // assigned. The delivered count stays at 3.
    EXPECT_TRUE (pumpUntil ([&] { return panel->getNumPendingMultiMidiMessages() == 0; }));
    EXPECT_EQ (delivered.size(), 3);
}

namespace
{
    // Writes its tag, the message bytes and the value into a log that it shares with the other
    // listener and the script observer. One list can then show the order across all of them.
    struct RecordingPanelListener : public TreskPanel::Listener
    {
        RecordingPanelListener (const juce::String& tagToUse, juce::StringArray& sharedLog) : tag (tagToUse), log (sharedLog) {}

        void midiReceived (const juce::MidiMessage& m, int value) override
        {
            log.add (tag + ":" + juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0) + ":" + juce::String (value));
        }

        juce::String tag;
        juce::StringArray& log;
    };
}

TEST_F (TreskPanelMidiTest, ReceivedMidiReachesTheScriptAndTheListenersInArrivalOrder)
{
    scriptMethod ("midiReceived");
    panel->setProperty (TreskIds::luaPanelMidiReceived, "midiReceived");

    juce::StringArray log;
    panel->getLuaManager()->getMethodManager().callObserver = [&] (TreskLuaMethod*, const juce::Array<juce::var>& args)
    {
        auto* message = reinterpret_cast<TreskMidiMessage*> ((juce::pointer_sized_int) (juce::int64) args[0]);
        log.add ("script:" + hexOf (*message));
        return juce::var();
    };

    RecordingPanelListener first ("first", log), second ("second", log);
    panel->addPanelListener (&first);
    panel->addPanelListener (&second);

    // The sample positions are 5 and 9 in the first buffer and 1 in the second. The program change
    // must still arrive last, because buffers are delivered in the order they were queued and not
    // sorted together by position.
    juce::MidiBuffer fill1, fill2;
    fill1.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 5);
    fill1.addEvent (juce::MidiMessage::controllerEvent (1, 7, 1), 9);
    fill2.addEvent (juce::MidiMessage::programChange (2, 4), 1);

    // Queueing happens on another thread, while delivery runs on the message thread. Joining first
    // makes sure that both buffers are queued before the loop is pumped.
    std::thread ([&] { panel->queueReceivedMidi (fill1); panel->queueReceivedMidi (fill2); }).join();

    // Three events reach the script and two listeners each, which makes nine entries.
    EXPECT_TRUE (pumpUntil ([&] { return log.size() == 9; }));
    // Each event is finished before the next begins: the script hears it first, then the
    // listeners, with the last registered ahead of the first.
    EXPECT_EQ (log, juce::StringArray ({ "script:903c64", "second:903c64:1", "first:903c64:1",
                                         "script:b00701", "second:b00701:1", "first:b00701:1",
                                         "script:c104", "second:c104:1", "first:c104:1" }));

    // Paused input drops what arrived; it is not delivered later either.
    log.clear();
    panel->setProperty (TreskIds::panelMidiPauseIn, true);
    panel->queueReceivedMidi (fill1);
    // The pending update has to run while input is still paused. Resuming before that would let
    // the first buffer through.
    EXPECT_TRUE (pumpUntil ([&] { return ! panel->isUpdatePending(); }));

    panel->setProperty (TreskIds::panelMidiPauseIn, false);
    panel->queueReceivedMidi (fill2);
    EXPECT_TRUE (pumpUntil ([&] { return log.size() >= 3; }));
    // Had the first buffer been kept, its events would stand ahead of these entries.
    EXPECT_EQ (log, juce::StringArray ({ "script:c104", "second:c104:1", "first:c104:1" }));

    // The listeners are locals and the panel belongs to the fixture, so they must leave before
    // they go out of scope.
    panel->removePanelListener (&second);
    panel->removePanelListener (&first);
}

//==============================================================================
TEST_F (TreskPanelMidiTest, TheInputMapDumpIsFramedInOrder)
{
    TreskLog log;
    TreskLogCapture capture (log);

    panel->dumpMidiInputMaps();
    // A marker at Debug level closes the sequence. Once it arrives, the dump's earlier texts have
    // arrived too, and the filter on Info below keeps the marker out of the comparison.
    log.logMessage ("-- end", TreskLog::Debug);
    ASSERT_TRUE (pumpUntil ([&] { return ! capture.messages.empty() && capture.messages.back().message == "-- end"; }));

    juce::StringArray texts;
    for (auto& m : capture.messages)
        if (m.level == TreskLog::Info)
            texts.add (m.message);

    // The log hands its listeners each text trimmed.
    juce::StringArray expected;
    expected.add ("\n----------------- MIDI INPUT START");
    // The expected map text comes from the same dump method, so the test fixes the framing and the
    // order, not the contents of the maps.
    expected.add (panel->getInputThread (false).dumpInputMaps());
    expected.add ("\n----------------- MIDI INPUT END");
    expected.add (".");
    expected.add (".");
    expected.add ("\n----------------- MIDI CONTROLLER START");
    expected.add (panel->getInputThread (true).dumpInputMaps());
    expected.add ("\n----------------- MIDI CONTROLLER END");
    // Trims each entry, which removes the leading line breaks of the frame texts.
    expected.trim();
    EXPECT_EQ (texts.joinIntoString ("|"), expected.joinIntoString ("|"));
}
