// Received MIDI from the device-input thread's arrival to the stored value:
// batches of 256 messages handed in as the port hands them, then one pass on
// the benchmark's thread. Panels of 2,000 and 20,000 modulators: 1,920 CC
// modulators (channels 1-16, controllers 0-119), the rest SysEx modulators.
#include <benchmark/benchmark.h>

#include "TreskBenchmarkHome.h"
#include "TreskMidiLatencyRig.h"

#include "app/TreskProgramShell.h"
#include "foundation/TreskIds.h"
#include "manager/TreskManager.h"
#include "modulators/TreskMidiMessage.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskPanelMIDIInputThread.h"
#include "panel/TreskPanel.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <random>

#if TRESK_TEST_HOOKS

namespace
{
    constexpr int batchSize = 256;
    constexpr int numControllerModulators = 16 * 120;

    /** This thread's processor time in nanoseconds: other programs running
        on the machine add nothing to it. */
    double threadNanoseconds()
    {
       #if defined (CLOCK_THREAD_CPUTIME_ID)
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec * 1.0e9 + (double) now.tv_nsec;
       #else
        return (double) std::chrono::duration_cast<std::chrono::nanoseconds> (
                   std::chrono::steady_clock::now().time_since_epoch()).count();
       #endif
    }

    /** Time per message of each stream and size, from the last run of each
        case in this process, for the growth ratio. */
    std::map<std::pair<juce::String, int>, double> nanosecondsPerMessage;

    struct MatchingPanel
    {
        explicit MatchingPanel (int numModulators)
        {
            manager = std::make_unique<TreskManager> (TreskProgramShell::create());
            panel = std::make_unique<TreskPanel> (*manager, "Bench");
            panel->setRestoreState (false);

            // No other thread runs passes.
            panel->getInputThread (false).setHeldBack (true);
            panel->getInputThread (true).setHeldBack (true);

            for (int i = 0; i < numModulators; ++i)
            {
                auto* m = panel->createNewModulator (TreskIds::uiSlider);
                TreskMidiLatencyRig::setUpMatchingModulator (*m, i, numControllerModulators);
            }

            panel->setEditMode (true);
            panel->setEditMode (false);

            // "spread": every channel and controller pair in shuffled order.
            for (int channel = 0; channel < 16; ++channel)
                for (int number = 0; number < 120; ++number)
                    pairs.push_back ({ channel, number });

            std::shuffle (pairs.begin(), pairs.end(), std::mt19937 (7));
            visits.assign (pairs.size(), 0);
        }

        ~MatchingPanel()
        {
            panel.reset();
            manager.reset();
        }

        juce::MidiMessage nextSpread()
        {
            const auto index = next++ % pairs.size();
            const auto [channel, number] = pairs[index];
            const int value = ++visits[index] % 128;
            return juce::MidiMessage (0xb0 | channel, number, value);
        }

        juce::MidiMessage nextKnob()
        {
            return juce::MidiMessage (0xb0, 7, (int) (knob++ % 128));
        }

        template <typename Next>
        void run (benchmark::State& state, const juce::String& stream, Next&& nextMessage)
        {
            auto& thread = panel->getInputThread (false);
            double spent = 0;

            for (auto _ : state)
            {
                const auto start = threadNanoseconds();

                for (int i = 0; i < batchSize; ++i)
                    thread.handleMIDIFromDevice (nextMessage());

                thread.runPass();
                spent += threadNanoseconds() - start;

                state.PauseTiming();
                panel->handleUpdateNowIfNeeded();
                state.ResumeTiming();
            }

            const auto messages = (double) state.iterations() * batchSize;
            state.SetItemsProcessed ((int64_t) messages);

            const int size = (int) state.range (0);
            const auto perMessage = spent / messages;
            nanosecondsPerMessage[{ stream, size }] = perMessage;
            state.counters["ns_per_msg"] = perMessage;

            // Growth: this size against 2,000 modulators, both from this process.
            const auto base = nanosecondsPerMessage.find ({ stream, 2000 });
            if (size != 2000 && base != nanosecondsPerMessage.end() && base->second > 0)
                state.counters["ratio_to_2000"] = perMessage / base->second;
        }

        TreskBenchmarkHome home { "tresk_bench" };
        std::unique_ptr<TreskManager> manager;
        std::unique_ptr<TreskPanel> panel;
        std::vector<std::pair<int, int>> pairs;
        std::vector<int> visits;
        size_t next = 0;
        juce::uint64 knob = 0;
    };

    /** Built at the start of each trial, before its measured loop, and
        freed by the trial's teardown, while the framework still runs. */
    std::unique_ptr<MatchingPanel> current;

    MatchingPanel& panelOf (int numModulators)
    {
        if (current == nullptr)
            current = std::make_unique<MatchingPanel> (numModulators);
        return *current;
    }

    void freePanel (const benchmark::State&)
    {
        current.reset();
    }
}

static void BM_MidiInputMatchingSpread (benchmark::State& state)
{
    auto& p = panelOf ((int) state.range (0));
    p.run (state, "spread", [&p] { return p.nextSpread(); });
}
BENCHMARK (BM_MidiInputMatchingSpread)->Arg (2000)->Arg (20000)->Teardown (freePanel)->Unit (benchmark::kMicrosecond);

static void BM_MidiInputMatchingOneKnob (benchmark::State& state)
{
    auto& p = panelOf ((int) state.range (0));
    p.run (state, "one knob", [&p] { return p.nextKnob(); });
}
BENCHMARK (BM_MidiInputMatchingOneKnob)->Arg (2000)->Arg (20000)->Teardown (freePanel)->Unit (benchmark::kMicrosecond);

#endif
