#include "TreskTestHarness.h"

#include "app/TreskProcessor.h"

#include <thread>

// Panels queue host output from the message thread and from their input
// threads while the host's audio thread takes it out block by block.
TEST (TreskProcessorThreadTest, QueuedMessagesFromManyThreadsLeaveOnceInEachThreadsOrder)
{
    TreskProcessor processor { TreskProcessor::WithoutManager() };
    constexpr int threads = 3, perThread = 600;   // below the queue's bound in total
    std::atomic<bool> done { false };
    std::map<int, std::vector<int>> received;   // channel -> values in arrival order

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 64);

        auto drain = [&]
        {
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
            for (const auto m : midi)
                received[m.getMessage().getChannel()].push_back (m.getMessage().getControllerValue());
        };

        while (! done.load())
            drain();

        drain();
    });

    std::vector<std::thread> senders;
    for (int t = 0; t < threads; ++t)
        senders.emplace_back ([&processor, t]
        {
            for (int i = 0; i < perThread; ++i)
                processor.addMidiToOutputQueue (juce::MidiMessage::controllerEvent (t + 1, 1, i % 128));
        });

    for (auto& s : senders)
        s.join();

    done = true;
    audio.join();

    for (int t = 0; t < threads; ++t)
    {
        const auto& values = received[t + 1];
        ASSERT_EQ ((int) values.size(), perThread);
        for (int i = 0; i < perThread; ++i)
            ASSERT_EQ (values[(size_t) i], i % 128);
    }
}
