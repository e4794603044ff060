// A script feeding a waveform 1,000 and 10,000 stereo blocks of 512 samples
// (addBlock after reset, as a stream does): the buffer grows by capacity, so
// the time grows with the blocks (10 times the blocks, about 10 times the
// time; copying the whole buffer on each call would be about 100). The
// larger case also feeds the smaller one in each iteration and takes the
// median of the ratios of those pairs, so that a shared machine's changing
// load does not decide the ratio.
#include <benchmark/benchmark.h>

#include "TreskBenchmarkHome.h"
#include "TreskBenchmarkMedian.h"
#include "TreskTestHarness.h"
#include "TreskThreadClock.h"

#include "app/TreskProgramShell.h"
#include "foundation/TreskIds.h"
#include "manager/TreskManager.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel_editor/TreskPanelEditor.h"
#include "widgets/TreskWaveform.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
    struct WaveBench
    {
        WaveBench()
        {
            manager = std::make_unique<TreskManager> (TreskProgramShell::create());
            panel = std::make_unique<TreskPanel> (*manager, "Wave");
            panel->setRestoreState (false);
            editor.reset (panel->getEditor (true));
            modulator = panel->createNewModulator (TreskIds::uiWaveform);
            saved.setProperty (TreskIds::uiType, TreskIds::uiWaveform.toString(), nullptr);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    block.setSample (c, i, (float) std::sin (0.01 * (i + c)));
        }

        ~WaveBench()
        {
            removeWidget();
            editor.reset();
            panel.reset();
            manager.reset();
        }

        void removeWidget()
        {
            if (auto* widget = modulator->getComponent())
                modulator->getObjectTree().removeChild (widget->getObjectTree(), nullptr);
            modulator->setComponent (nullptr);
            emptyMessageQueue();
        }

        /** CPU seconds of feeding n blocks to a new waveform; false in ok
            when the buffer did not keep them all. */
        double feed (int n, bool& ok)
        {
            modulator->replaceComponent (saved);
            auto* wave = dynamic_cast<TreskWaveform*> (modulator->getComponent());

            const auto start = threadSeconds();
            wave->reset (2, 44100.0, 0);
            for (int i = 0; i < n; ++i)
                wave->addBlock ((juce::int64) i * 512, block, 0, 512);
            const auto seconds = threadSeconds() - start;

            ok = ok && wave->getCurrentAudioBuffer().getNumSamples() == n * 512;
            removeWidget();
            return seconds;
        }

        TreskBenchmarkHome home { "tresk_bench_wave" };
        std::unique_ptr<TreskManager> manager;
        std::unique_ptr<TreskPanel> panel;
        std::unique_ptr<TreskPanelEditor> editor;
        TreskModulator* modulator = nullptr;
        juce::ValueTree saved { TreskIds::component };
        juce::AudioBuffer<float> block { 2, 512 };
    };
}

static void BM_WaveformBlocks (benchmark::State& state)
{
    const int n = (int) state.range (0);
    WaveBench bench;
    std::vector<double> ratios;
    bool ok = true;

    for (auto _ : state)
    {
        const double seconds = bench.feed (n, ok);
        state.SetIterationTime (seconds);

        // The smaller feed right after the larger one: one pair.
        if (n == 10000)
            ratios.push_back (seconds / juce::jmax (1.0e-9, bench.feed (1000, ok)));
    }

    if (! ok)
        state.SkipWithError ("the blocks were not all kept");

    state.SetItemsProcessed (state.iterations() * n);

    if (! ratios.empty())
    {
        const double ratio = treskMedianOf (ratios);
        state.counters["ratio_10000_to_1000"] = ratio;
        if (ratio > 12.0)
            state.SkipWithError (("time(10000) / time(1000) is " + std::to_string (ratio) + ", above 12").c_str());
    }
}
BENCHMARK (BM_WaveformBlocks)->Arg (1000)->Arg (10000)->UseManualTime()->Unit (benchmark::kMillisecond);
