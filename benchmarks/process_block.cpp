// The processor's block as a plug-in host calls it: 256 samples at 48 kHz,
// a panel of 2,000 modulators that listens to the host, compares its MIDI,
// sends to the host and passes host MIDI through. The argument is the number
// of host MIDI events in each block. blockShare is the time of one block
// divided by the block's real time (5.33 ms).
#include <benchmark/benchmark.h>

#include "TreskBenchmarkHome.h"
#include "TreskMidiLatencyRig.h"

#include "app/TreskProcessor.h"
#include "foundation/TreskIds.h"
#include "manager/TreskManager.h"
#include "midi_devices/LoopbackMidiPortBackend.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"

#include <chrono>
#include <memory>

#if TRESK_TEST_HOOKS

// Named: the benchmark files are compiled in batches.
namespace processBlockBench
{
    constexpr int blockSize = 256;
    constexpr double sampleRate = 48000.0;
    constexpr int numModulators = 2000;

    struct HostedPanel
    {
        HostedPanel()
        {
            panel = std::make_unique<TreskPanel> (*processor.getManager(), "Bench");
            panel->setRestoreState (false);

            for (int i = 0; i < numModulators; ++i)
                TreskMidiLatencyRig::setUpMatchingModulator (*panel->createNewModulator (TreskIds::uiSlider), i, 16 * 120);

            for (auto* option : { &TreskIds::panelMidiInputFromHost, &TreskIds::panelMidiInputFromHostCompare,
                                  &TreskIds::panelMidiOutputToHost, &TreskIds::panelMidiThruH2H })
                panel->setProperty (*option, true);

            processor.prepareToPlay (sampleRate, blockSize);
        }

        ~HostedPanel() { panel.reset(); }

        TreskBenchmarkHome home { "tresk_bench" };
        TreskProcessor processor { std::make_unique<LoopbackMidiPortBackend>() };
        std::unique_ptr<TreskPanel> panel;
    };

    std::unique_ptr<HostedPanel> hosted;

    void freePanel (const benchmark::State&) { hosted.reset(); }
}

static void BM_ProcessBlock (benchmark::State& state)
{
    using namespace processBlockBench;

    if (hosted == nullptr)
        hosted = std::make_unique<HostedPanel>();

    juce::MidiBuffer input;
    for (int i = 0; i < (int) state.range (0); ++i)
        input.addEvent (juce::MidiMessage::controllerEvent (1 + i % 16, i % 120, i % 128), i % blockSize);

    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (16384);

    double seconds = 0.0;
    for (auto _ : state)
    {
        midi.clear();
        midi.addEvents (input, 0, -1, 0);

        const auto start = std::chrono::steady_clock::now();
        hosted->processor.processBlock (audio, midi);
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

        benchmark::DoNotOptimize (midi.getNumEvents());
    }

    const double blockSeconds = blockSize / sampleRate;
    state.counters["blockShare"] = state.iterations() > 0 ? seconds / (double) state.iterations() / blockSeconds : 0.0;
}
// A fixed number of blocks: the panel's input thread matches what each
// block hands it, so the events it has still to match stay bounded.
BENCHMARK (BM_ProcessBlock)->Arg (0)->Arg (16)->Arg (256)->Iterations (3000)
    ->Teardown (processBlockBench::freePanel)->Unit (benchmark::kMicrosecond);

#endif
