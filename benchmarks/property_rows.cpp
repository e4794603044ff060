// Property rows as the sidebar makes them: built by the description store,
// refreshed once and laid out at 400 px. Rows for the described properties of
// a slider's modulator, widget and MIDI trees against one row for every
// described name: the time per row may grow by half at most.
#include <benchmark/benchmark.h>

#include "TreskBenchmarkHome.h"

#include "app/TreskProgramShell.h"
#include "foundation/TreskIds.h"
#include "manager/TreskManager.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "panel_editor/TreskPanelEditor.h"
#include "properties/TreskIdDescriptions.h"
#include "properties/TreskPropertyComponent.h"
#include "widgets/TreskComponent.h"

#include <ctime>
#include <map>
#include <memory>

#include "TreskThreadClock.h"

namespace
{
    /** One property of one tree. */
    struct RowSpec
    {
        juce::Identifier id;
        juce::ValueTree tree;
    };

    struct RowsPanel
    {
        RowsPanel()
        {
            manager = std::make_unique<TreskManager> (TreskProgramShell::create());
            panel = std::make_unique<TreskPanel> (*manager, "Bench");
            panel->setRestoreState (false);
            editor.reset (panel->getEditor (true));
            editor->setSize (800, 600);
            slider = editor->getCanvas()->addNewComponent (TreskIds::uiSlider, { 10, 10 });
        }

        ~RowsPanel()
        {
            editor.reset();
            panel.reset();
            manager.reset();
        }

        /** Every described property of the slider's three trees. */
        std::vector<RowSpec> sliderRows() const
        {
            std::vector<RowSpec> rows;
            auto& store = manager->getIdDescriptions();
            auto& modulatorTree = slider->getOwner().getObjectTree();

            for (auto tree : { modulatorTree, modulatorTree.getChildWithName (TreskIds::component),
                               modulatorTree.getChildWithName (TreskIds::midi) })
                for (int i = 0; i < tree.getNumProperties(); ++i)
                    if (store.getDescription (tree.getPropertyName (i)).isValid())
                        rows.push_back ({ tree.getPropertyName (i), tree });

            return rows;
        }

        /** One row for every described name, all on one tree. */
        std::vector<RowSpec> everyNameRows() const
        {
            std::vector<RowSpec> rows;
            juce::ValueTree tree ("bench");
            juce::StringArray seen;

            for (const auto& description : manager->getIdDescriptions().getIdTree())
            {
                const auto name = description.getProperty (TreskIds::name).toString();
                if (description.hasType (TreskIds::id) && ! seen.contains (name))
                {
                    seen.add (name);
                    rows.push_back ({ name, tree });
                }
            }

            return rows;
        }

        TreskBenchmarkHome home { "tresk_bench_rows" };
        std::unique_ptr<TreskManager> manager;
        std::unique_ptr<TreskPanel> panel;
        std::unique_ptr<TreskPanelEditor> editor;
        TreskComponent* slider = nullptr;
    };

    std::map<int, double>& secondsPerRow()
    {
        static std::map<int, double> times;
        return times;
    }
}

/** Arg 0: the slider's rows; arg 1: every described name. */
static void BM_PropertyRows (benchmark::State& state)
{
    const int which = (int) state.range (0);
    RowsPanel fixture;
    const auto specs = which == 0 ? fixture.sliderRows() : fixture.everyNameRows();
    const int n = (int) specs.size();
    state.counters["rows"] = n;

    if (fixture.slider == nullptr || n == 0)
    {
        state.SkipWithError ("no rows to build");
        return;
    }

    auto& store = fixture.manager->getIdDescriptions();
    double seconds = 0.0;
    int rounds = 0;

    const auto buildRows = [&]
    {
        std::vector<std::unique_ptr<TreskPropertyComponent>> rows;
        rows.reserve ((size_t) n);

        for (auto& spec : specs)
        {
            auto row = store.createPropertyComponent (spec.id, spec.tree, fixture.panel.get());
            row->refresh();
            row->setBounds (0, 0, 400, row->getPreferredHeight());
            rows.push_back (std::move (row));
        }

        return rows;
    };

    // The first rows of a new panel pay once for what later rounds reuse
    // (the heap's pages, the script state's first calls): one round untimed,
    // so that a run of a single round is not judged on them.
    buildRows();

    for (auto _ : state)
    {
        const auto start = threadSeconds();
        auto rows = buildRows();
        seconds += threadSeconds() - start;
        ++rounds;
        benchmark::DoNotOptimize (rows.data());
    }

    const double perRow = seconds / rounds / n;
    secondsPerRow()[which] = perRow;
    state.counters["cpu_us_per_row"] = perRow * 1.0e6;

    auto& times = secondsPerRow();
    if (which == 1 && times.count (0) > 0)
    {
        const double ratio = perRow / times[0];
        state.counters["ratio_all_to_slider"] = ratio;

        if (ratio > 1.5)
            state.SkipWithError ("time per row of every name is above 1.5 times that of the slider's rows");
    }
}
BENCHMARK (BM_PropertyRows)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
