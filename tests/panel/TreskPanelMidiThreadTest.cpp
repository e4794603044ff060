/*
 * Sends from a worker thread while the message thread changes the pause, the output channel and
 * the global delay. The worker takes the processor's lock around the modulator's shared message,
 * but sends its own temporary message without it. After the join, one more send shows that the
 * last channel set is in effect.
 */
#include "TreskPanelMidiFixture.h"

#include <atomic>
#include <thread>

// Run under ThreadSanitizer as well: the send path reads the pause flags, the
// delay, the device and the channel that the message thread changes.
TEST_F (TreskPanelMidiTest, SendingWhileTheMessageThreadChangesPausesAndChannels)
{
    auto& slider = add (TreskIds::uiSlider, "volume");
    makeController (slider, 7);
    panel->setProperty (TreskIds::panelMidiOutputDevice, "Loop A");
    panel->setProperty (TreskIds::panelMidiOutputToHost, true);
    adoptEditor (*panel);

    std::atomic<bool> stop { false };
    std::atomic<int> sends { 0 };

    std::thread sender ([&]
    {
        auto& processor = slider.getProcessor();

        while (! stop.load())
        {
            {
                // Setting the channel and sending both write to this message, and a channel change
                // on the message thread rewrites it too, so the lock covers both steps.
                const juce::ScopedWriteLock sl (processor.getLock());
                processor.getMainMessage().setChannel (panel->getOwnedMidiMessageChannel());
                panel->sendMidi (processor.getMainMessage(), -1.0);
            }

            panel->sendMidi (juce::MidiMessage::controllerEvent (1, 8, 1), 0.0);
            ++sends;
        }
    });

    // Waits for a first send so that the changes below overlap with a running sender.
    EXPECT_TRUE (pumpUntil ([&] { return sends.load() > 0; }));

    for (int i = 0; i < 200; ++i)
    {
        panel->setProperty (TreskIds::panelMidiPauseOut, i % 2 == 0);
        panel->setProperty (TreskIds::panelMidiOutputChannelDevice, 1 + i % 16);
        panel->setProperty (TreskIds::panelMidiGlobalDelay, i % 3);
    }

    // Another completed round after the changes shows that the sender is not stuck on a lock.
    const int before = sends.load();
    EXPECT_TRUE (pumpUntil ([&] { return sends.load() > before; }));
    stop = true;
    sender.join();

    panel->setProperty (TreskIds::panelMidiPauseOut, false);
    backend->clearSentBlocks();
    {
        const juce::ScopedWriteLock sl (slider.getProcessor().getLock());
        panel->sendMidi (slider.getProcessor().getMainMessage(), 0.0);
    }
    // The last channel set was 1 + 199 % 16 = 8.
    EXPECT_EQ (sentOn ("out-a"), std::vector<juce::String> ({ "1:b70700" }));
    takeHostQueue();
}
