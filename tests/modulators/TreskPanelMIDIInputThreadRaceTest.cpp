/*
 * Feeds controllers into a panel's loopback input port from one thread while the test thread
 * changes what the panel's input thread reads. Player produces the messages and counts them in
 * atomics, and the fixture's wait helper tells when the input thread has dealt with what arrived.
 * The tests differ in what changes meanwhile: tables, devices and modulators, a linked message,
 * message rows with undo, or script methods. They judge the end state, not moments in between:
 * where exact bytes are compared, the player has finished and the input thread is idle before the
 * last write.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

#include "../panel/TreskPanelMidiFixture.h"

#include "../lua/TreskLuaTestSupport.h"

#include "modulators/TreskModulatorProcessor.h"
#include "panel/TreskPanelUndoManager.h"
#include "properties/TreskPropertyValueSource.h"

/** A panel's own input threads run while a test thread plays a device. */
class TreskPanelMIDIInputRaceTest : public TreskPanelMidiTest
{
protected:

    /** Injects controllers 0 to numbers - 1 on "in-a" until stopped, or
        until it has sent limit messages when a limit is given. */
    struct Player
    {
        explicit Player (LoopbackMidiPortBackend& b, int n = 8, int l = 0)
            : backend (b), numbers (n), limit (l), thread ([this] { run(); }) {}
        ~Player() { stop(); }

        // May run twice, from a test and then from the destructor: the second time the thread is
        // no longer joinable and the join is skipped.
        void stop()
        {
            running = false;
            if (thread.joinable())
                thread.join();
        }

        void run()
        {
            // The controller number cycles through 0 to numbers - 1 and the value through 0 to
            // 127: with 8 numbers, message 130 carries controller 2 with value 2.
            for (int i = 0; running && (limit == 0 || i < limit); ++i)
            {
                backend.injectMessage ("in-a", juce::MidiMessage::controllerEvent (1, i % numbers, i % 128));
                // Counted after injectMessage has returned, so a reader of this count sees
                // messages already handed to the port.
                ++sent;
                std::this_thread::yield();
            }

            finished = true;
        }

        LoopbackMidiPortBackend& backend;
        const int numbers, limit;
        std::atomic<bool> running { true }, finished { false };
        std::atomic<int> sent { 0 };
        // Declared last: members are initialised in order of declaration, and run() uses the
        // others as soon as this one starts.
        std::thread thread;
    };

    /** Waits until the device-input thread has matched all that arrived. */
    void waitForTheInputThread()
    {
        // An empty buffer shows that a pass has taken the messages, but that pass may still be
        // matching them, hence the lock below. Call this once injecting has ended, or the buffer
        // can fill again.
        auto& thread = panel->getInputThread (false);
        EXPECT_TRUE (pumpUntil ([&] { return thread.getPendingDeviceBuffer().isEmpty(); }, 60000));
        const juce::ScopedLock sl (thread.getLock());   // the last pass has ended
    }
};

TEST_F (TreskPanelMIDIInputRaceTest, TheInputRoadRunsWhileTheMessageThreadChangesTheTables)
{
    std::vector<TreskModulator*> controllers;
    for (int n = 0; n < 8; ++n)
        controllers.push_back (&addController ("CC" + juce::String (n), n));

    panel->setEditMode (false);
    panel->setProperty (TreskIds::panelMidiInputDevice, "Loop A");

    Player player (*backend);

    auto waitForMore = [&] (int count)
    {
        // The target counts from the moment of the call: with 120 sent and a count of 50 it waits
        // for 170, so fresh messages arrive between two changes.
        const int target = player.sent.load() + count;
        return pumpUntil ([&] { return player.sent.load() >= target; });
    };

    for (int round = 0; round < 4; ++round)
    {
        EXPECT_TRUE (waitForMore (50));
        panel->setEditMode (true);
        panel->setEditMode (false);
        // The channel goes 1, 2, 1, 2 over the rounds. Even rounds move the input to another port
        // and back, while odd rounds set the name it already has.
        panel->setProperty (TreskIds::panelMidiOutputChannelDevice, 1 + round % 2);
        panel->setProperty (TreskIds::panelMidiInputDevice, round % 2 == 0 ? "Loop C" : "Loop A");
        panel->setProperty (TreskIds::panelMidiInputDevice, "Loop A");
    }

    // Modulators whose controllers keep arriving are removed outside edit mode.
    for (int n = 0; n < 4; ++n)
    {
        EXPECT_TRUE (waitForMore (20));
        // The pointer dangles from here on, so the survivor is looked up by name below.
        panel->removeModulator (controllers[(size_t) n]);
    }

    EXPECT_TRUE (waitForMore (50));
    player.stop();

    auto* remaining = panel->getModulatorByName ("CC7");
    ASSERT_NE (remaining, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return remaining->getProcessor().getCurrent().source == changedByMidiIn; }));
}

TEST_F (TreskPanelMIDIInputRaceTest, ALinkWritesIntoTheMessageOfAModulatorWhoseMIDIArrives)
{
    auto& source = addController ("source", 20);
    auto& linked = addController ("linked", 0);
    source.setProperty (TreskIds::modulatorLinkedToModulator, "linked");
    source.setProperty (TreskIds::modulatorLinkedToModulatorProperty, TreskIds::midiMessageTreskValue.toString());
    source.setProperty (TreskIds::modulatorLinkedToComponent, 2);

    panel->setEditMode (false);
    panel->setProperty (TreskIds::panelMidiInputDevice, "Loop A");

    // The source moves on the message thread; each move is published at
    // once, and its link rewrites the linked message's parts.
    auto& processor = source.getProcessor();
    auto move = [&] (int value)
    {
        // Setting the value leaves an update pending; handling it right here makes the link write
        // now, on this thread, instead of at some later turn of the message loop.
        processor.setValueGeneric ({ (double) value, changedByGUI }, true);
        processor.handleUpdateNowIfNeeded();
    };

    // One controller number, 0, so that all 100000 messages aim at the linked modulator. The limit
    // lets the player finish by itself and ends the loop below.
    Player player (*backend, 1, 100000);

    for (int step = 0; ! player.finished.load(); ++step)
    {
        // The moves stay within 0 to 63, so the closing move to 100 is a change whatever step the
        // loop ended on.
        move (step % 64);

        // The loop occupies the message thread, so work posted to it gets its turn here, once in
        // 64 steps.
        if (step % 64 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    waitForTheInputThread();
    EXPECT_EQ (player.sent.load(), 100000);
    EXPECT_EQ (linked.getProcessor().getCurrent().source, changedByMidiIn);

    // Made after the input thread has gone idle, so no arriving message competes with this write.
    move (100);
    auto* message = linked.getPrimaryMidiMessage();
    EXPECT_EQ ((int) message->getProperty (TreskIds::midiMessageTreskValue), 100);
    // Controller on channel 1 (b0), number 0 (00), value 100 (64 in hex).
    EXPECT_EQ (hexOf (*message), "b00064");
}

// The property panel shows its MIDI rows in edit mode, where a change of the
// device output channel has filled the matching tables again.
TEST_F (TreskPanelMIDIInputRaceTest, TheMessageRowsWriteWhileMIDIArrivesInEditMode)
{
    auto& linked = addController ("linked", 0);
    panel->setProperty (TreskIds::panelMidiInputDevice, "Loop A");
    panel->setEditMode (true);
    panel->setProperty (TreskIds::panelMidiOutputChannelDevice, 2);
    panel->setProperty (TreskIds::panelMidiOutputChannelDevice, 1);

    auto tree = linked.getPrimaryMidiMessage()->getMidiMessageTree();
    auto* undo = panel->getUndoManager();
    TreskPropertyValueSource valueRow (tree, TreskIds::midiMessageTreskValue, undo);
    TreskPropertyValueSource typeRow (tree, TreskIds::midiMessageType, undo);

    Player player (*backend, 1, 20000);

    for (int step = 0; ! player.finished.load(); ++step)
    {
        valueRow.setValue (step % 64);
        // The type flips with each step, so the input thread meets a message that is sometimes a
        // controller and sometimes not.
        typeRow.setValue (step % 2 == 0 ? (int) Aftertouch : (int) CC);

        if (step % 3 == 0)
        {
            undo->undo();
            undo->redo();
        }

        if (step % 64 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    waitForTheInputThread();
    EXPECT_EQ (linked.getProcessor().getCurrent().source, changedByMidiIn);

    // The loop may have ended on either type. Going through Aftertouch first makes the return to
    // CC a real change in both cases.
    typeRow.setValue ((int) Aftertouch);
    typeRow.setValue ((int) CC);
    valueRow.setValue (100);
    EXPECT_EQ (hexOf (*linked.getPrimaryMidiMessage()), "b00064");
}

// The input thread takes the script-method lock before its own when a
// reverse method is attached; scripts take the thread's lock under theirs.
TEST_F (TreskPanelMIDIInputRaceTest, AReverseMethodComesAndGoesWhileMIDIFlowsAndAScriptMovesTheOutputChannel)
{
    std::vector<TreskModulator*> controllers;
    for (int n = 0; n < 8; ++n)
        controllers.push_back (&addController ("CC" + juce::String (n), n));

    auto& lua = *panel->getLuaManager();
    auto& methods = lua.getMethodManager();
    // The method counts its runs in a Lua global, which the test reads later, and hands the
    // received value back unchanged.
    methods.addMethod ({}, "reverse", "function reverse(m, message) reverseRuns = (reverseRuns or 0) + 1 return message:getValue() end",
                       {}, juce::Uuid(), false);
    methods.addMethod ({}, "channel", "function channel(n) panel:setProperty('panelMidiOutputChannelDevice', n, false) end",
                       {}, juce::Uuid(), false);
    auto* channel = methods.getMethod ("channel");

    panel->setEditMode (false);
    panel->setProperty (TreskIds::panelMidiInputDevice, "Loop A");

    Player player (*backend);
    constexpr int rounds = 2000;

    for (int round = 0; round < rounds; ++round)
    {
        auto& target = *controllers[(size_t) (round % 8)];
        target.setProperty (TreskIds::luaModulatorGetValueFromMIDI, "reverse");
        // Target and channel advance together: round 17 attaches the method to controller 1 and
        // moves the panel to channel 2. The script runs while the method is attached, which brings
        // both locks into play.
        EXPECT_TRUE (methods.call (channel, 1 + round % 16));
        target.setProperty (TreskIds::luaModulatorGetValueFromMIDI, "-- None");

        if (round % 16 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    // Back on the channel the device plays, with one attached for good:
    // received values pass through it.
    EXPECT_TRUE (methods.call (channel, 1));
    EXPECT_EQ (panel->getMidiChannel (1), 1);

    auto runs = [&] { return std::stoi (evalLua (lua, "reverseRuns or 0")); };
    // The rounds above may already have run the method, so the wait below looks for growth over
    // this count and not for a first run.
    const int runsBefore = runs();
    controllers[0]->setProperty (TreskIds::luaModulatorGetValueFromMIDI, "reverse");
    EXPECT_TRUE (pumpUntil ([&] { return runs() > runsBefore; }, 60000));
    // Stopped before the wait, since the pending buffer stays empty only when nothing more
    // arrives.
    player.stop();
    waitForTheInputThread();

    EXPECT_TRUE (methods.getMethod ("reverse")->isValid()) << methods.getLastError();
}
