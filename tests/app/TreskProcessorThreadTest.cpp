#include "TreskProcessorFixture.h"

#include "app/TreskProcessor.h"
#include "modulators/TreskMidiMessage.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"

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

//==============================================================================
class TreskProcessorAudioThreadTest : public TreskProcessorTestBase {};

// A host's audio thread runs blocks with MIDI for the panel, and automates
// its parameters, while the message thread moves the same modulators.
TEST_F (TreskProcessorAudioThreadTest, BlocksRunWhileTheMessageThreadMovesThePanelsModulators)
{
    auto processor = makeProcessor();
    TreskPanel panel (*processor->getManager(), "Live");
    for (auto* option : { &TreskIds::panelMidiInputFromHost, &TreskIds::panelMidiInputFromHostCompare,
                          &TreskIds::panelMidiOutputToHost, &TreskIds::panelMidiThruH2H })
        panel.setProperty (*option, true);

    constexpr int numModulators = 4;
    std::vector<TreskModulator*> modulators;
    for (int i = 0; i < numModulators; ++i)
    {
        auto* m = panel.createNewModulator (TreskIds::uiSlider);
        m->setProperty (TreskIds::modulatorMin, 0);
        m->setProperty (TreskIds::modulatorMax, 127);
        m->setProperty (TreskIds::modulatorVstExported, true);
        m->setProperty (TreskIds::vstIndex, i);
        m->getPrimaryMidiMessage()->setProperty (TreskIds::midiMessageType, CC);
        m->getPrimaryMidiMessage()->setProperty (TreskIds::midiMessageTreskNumber, 20 + i);
        modulators.push_back (m);
    }

    processor->prepareToPlay (48000.0, 256);

    constexpr int blocks = 10000;
    std::atomic<int> played { 0 };
    std::atomic<int> outgoing { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (8192);

        for (int b = 0; b < blocks; ++b)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 20 + b % numModulators, b % 128), 0);
            processor->processBlock (buffer, midi);
            outgoing += midi.getNumEvents();

            processor->setParameter (b % numModulators, (float) (b % 128) / 127.0f);
            juce::ignoreUnused (processor->getParameter ((b + 1) % numModulators));
            ++played;
        }
    });

    int moves = 0;
    while (played.load() < blocks)
    {
        modulators[(size_t) (moves % numModulators)]->getProcessor().setValueGeneric ({ (double) (moves % 128), changedByGUI });
        ++moves;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    audio.join();
    EXPECT_EQ (played.load(), blocks);
    EXPECT_GE (outgoing.load(), blocks);   // at least the thru copy of each block's event
    EXPECT_GT (moves, 0);
}

// Panels join and leave the processor's list while the audio thread runs
// blocks for them: a block takes no lock for the list, and a panel's
// processor is never called once its panel has gone.
TEST_F (TreskProcessorAudioThreadTest, PanelsComeAndGoWhileBlocksRun)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 256);

    std::atomic<bool> done { false };
    std::atomic<int> played { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (8192);

        while (! done.load())
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 64), 0);
            processor->processBlock (buffer, midi);
            ++played;
        }
    });

    for (int round = 0; round < 40; ++round)
    {
        auto panel = std::make_unique<TreskPanel> (*processor->getManager(), "Guest");
        panel->setProperty (TreskIds::panelMidiThruH2H, true);
        panel->setProperty (TreskIds::panelMidiInputFromHost, true);

        const int seen = played.load();
        EXPECT_TRUE (pumpUntil ([&] { return played.load() > seen + 2; }));

        panel->setProperty (TreskIds::panelMidiThruH2H, false);
        panel.reset();
    }

    done = true;
    audio.join();
    EXPECT_EQ (processor->getNumPanelProcessors(), 0);
    EXPECT_GT (processor->getNumPanelPasses(), 0);
}

// The framework counts the parameters on the thread on which a modulator
// tells the host its value (a script or MIDI input thread), also while the
// message thread opens and closes panels whose modulators change the count.
TEST_F (TreskProcessorAudioThreadTest, TheParameterCountIsReadOnOtherThreadsWhilePanelsComeAndGo)
{
    auto processor = makeProcessor();
    std::atomic<bool> stop { false };
    std::atomic<int> reads { 0 }, smallest { 1 << 30 }, largest { 0 };

    std::thread counter ([&]
    {
        while (! stop.load())
        {
            const int n = processor->getNumParameters();
            if (n < smallest.load()) smallest = n;
            if (n > largest.load()) largest = n;
            ++reads;
        }
    });

    for (int round = 0; round < 30; ++round)
    {
        TreskPanel panel (*processor->getManager(), "Live");
        for (int i = 0; i < 4; ++i)
        {
            auto* m = panel.createNewModulator (TreskIds::uiSlider);
            m->setProperty (TreskIds::modulatorVstExported, true);
            m->setProperty (TreskIds::vstIndex, 100 + i);
        }
        EXPECT_EQ (processor->getNumParameters(), 104);
    }

    EXPECT_TRUE (pumpUntil ([&] { return reads.load() > 100; }));
    stop = true;
    counter.join();
    EXPECT_EQ (processor->getNumParameters(), 64);
    EXPECT_GE (smallest.load(), 64);
    EXPECT_LE (largest.load(), 104);
}
