#include <gtest/gtest.h>
#include <atomic>
#include <thread>

#include "../panel/TreskPanelMidiFixture.h"

#include "modulators/TreskModulatorProcessor.h"

/** A panel's own input threads run while a test thread plays a device. */
class TreskPanelMIDIInputRaceTest : public TreskPanelMidiTest
{
protected:

    /** Injects controllers 0 to 7 on "in-a" until stopped. */
    struct Player
    {
        Player (LoopbackMidiPortBackend& b) : backend (b), thread ([this] { run(); }) {}
        ~Player() { stop(); }

        void stop()
        {
            running = false;
            if (thread.joinable())
                thread.join();
        }

        void run()
        {
            for (int i = 0; running; ++i)
            {
                backend.injectMessage ("in-a", juce::MidiMessage::controllerEvent (1, i % 8, i % 128));
                ++sent;
                std::this_thread::yield();
            }
        }

        LoopbackMidiPortBackend& backend;
        std::atomic<bool> running { true };
        std::atomic<int> sent { 0 };
        std::thread thread;
    };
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
        const int target = player.sent.load() + count;
        return pumpUntil ([&] { return player.sent.load() >= target; });
    };

    for (int round = 0; round < 4; ++round)
    {
        EXPECT_TRUE (waitForMore (50));
        panel->setEditMode (true);
        panel->setEditMode (false);
        panel->setProperty (TreskIds::panelMidiOutputChannelDevice, 1 + round % 2);
        panel->setProperty (TreskIds::panelMidiInputDevice, round % 2 == 0 ? "Loop C" : "Loop A");
        panel->setProperty (TreskIds::panelMidiInputDevice, "Loop A");
    }

    // Modulators whose controllers keep arriving are removed outside edit mode.
    for (int n = 0; n < 4; ++n)
    {
        EXPECT_TRUE (waitForMore (20));
        panel->removeModulator (controllers[(size_t) n]);
    }

    EXPECT_TRUE (waitForMore (50));
    player.stop();

    auto* remaining = panel->getModulatorByName ("CC7");
    ASSERT_NE (remaining, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return remaining->getProcessor().getCurrent().source == changedByMidiIn; }));
}
