// The modulator list sorting its rows by a header click: by name in natural
// order and by controller number in numeric order, on panels of 500 and
// 5,000 sliders. A comparison reads two cells and the sort option, whatever
// the panel's size, so 5,000 rows may take at most 16 times as long as 500
// (n log n alone gives about 14).
#include <benchmark/benchmark.h>

#include "TreskBenchmarkHome.h"
#include "TreskBenchmarkMedian.h"
#include "TreskThreadClock.h"

#include "app/TreskProgramShell.h"
#include "foundation/TreskIds.h"
#include "manager/TreskManager.h"
#include "modulators/TreskMidiMessage.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel_editor/TreskPanelModulatorList.h"

#include <map>
#include <memory>
#include <vector>

namespace
{
    struct ListPanel
    {
        explicit ListPanel (int numSliders)
        {
            manager = std::make_unique<TreskManager> (TreskProgramShell::create());
            panel = std::make_unique<TreskPanel> (*manager, "Bench");
            panel->setRestoreState (false);

            // Names and numbers in an order of their own, not the panel's.
            for (int i = 0; i < numSliders; ++i)
            {
                auto* m = panel->createNewModulator (TreskIds::uiSlider);
                m->replaceComponentType (TreskIds::uiSlider);
                m->setProperty (TreskIds::name, "osc" + juce::String ((i * 7919) % numSliders));
                m->getProcessor().getMainMessage().setProperty (TreskIds::midiMessageTreskNumber, (i * 31) % 128);
            }

            list = std::make_unique<TreskPanelModulatorList> (*panel);
        }

        ~ListPanel()
        {
            list.reset();
            panel.reset();
            manager.reset();
        }

        TreskBenchmarkHome home { "tresk_bench_modulator_list" };
        std::unique_ptr<TreskManager> manager;
        std::unique_ptr<TreskPanel> panel;
        std::unique_ptr<TreskPanelModulatorList> list;
    };

    std::map<std::pair<int, bool>, double>& times()
    {
        static std::map<std::pair<int, bool>, double> t;
        return t;
    }
}

/** Args: the number of sliders; 1 sorts by name (natural), 0 by number (numeric). */
static void BM_ModulatorListSort (benchmark::State& state)
{
    const int n = (int) state.range (0);
    const bool byName = state.range (1) != 0;
    ListPanel fixture (n);
    auto& list = *fixture.list;

    if (list.getNumRows() != n)
    {
        state.SkipWithError ("the panel could not be built");
        return;
    }

    fixture.panel->setProperty (TreskIds::panelModulatorListSortOption, byName);
    const auto columnId = list.getPropertyIndex (byName ? "name" : "midiMessageTreskNumber") + 1;

    std::vector<double> seconds;
    bool forwards = true;
    for (auto _ : state)
    {
        state.PauseTiming();
        list.refreshList();
        state.ResumeTiming();

        const auto start = threadSeconds();
        list.sortOrderChanged (columnId, forwards);
        seconds.push_back (threadSeconds() - start);
        forwards = ! forwards;
    }

    const auto median = treskMedianOf (seconds);
    times()[{ n, byName }] = median;
    state.counters["median_cpu_ms"] = median * 1.0e3;

    if (n == 5000 && times().count ({ 500, byName }) != 0 && times()[{ 500, byName }] > 0.0)
    {
        const auto ratio = median / times()[{ 500, byName }];
        state.counters["ratio_5000_to_500"] = ratio;
        if (ratio > 16.0)
            state.SkipWithError ("sorting 5,000 rows takes above 16 times the time of 500");
    }
}
// A fixed count: the ratio needs the times of whole runs, not of trial rounds.
BENCHMARK (BM_ModulatorListSort)
    ->Args ({ 500, 1 })->Args ({ 5000, 1 })->Args ({ 500, 0 })->Args ({ 5000, 0 })
    ->Iterations (30)->Unit (benchmark::kMillisecond);
