// The General page of the property sidebar answering a change of the
// selection. One slider selected, alternating between two, on panels of 20
// and 2,000 sliders: only the choice lists grow with the panel, so the time
// at 2,000 may be twice that at 20 at most. Two and fifty sliders selected
// at once, alternating between two such sets, on the 2,000 panel: the merged
// view of fifty may take twice that of two at most.
#include <benchmark/benchmark.h>

#include "TreskBenchmarkHome.h"

#include "app/TreskProgramShell.h"
#include "foundation/TreskIds.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanel.h"
#include "panel_editor/TreskComponentSelection.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "panel_editor/TreskPanelComponentProperties.h"
#include "panel_editor/TreskPanelEditor.h"
#include "panel_editor/TreskPanelProperties.h"
#include "widgets/TreskComponent.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

#include "TreskThreadClock.h"

namespace
{
    struct SelectionPanel
    {
        explicit SelectionPanel (int numSliders)
        {
            manager = std::make_unique<TreskManager> (TreskProgramShell::create());
            panel = std::make_unique<TreskPanel> (*manager, "Bench");
            panel->setRestoreState (false);
            editor.reset (panel->getEditor (true));
            editor->setSize (1000, 800);

            auto* canvas = editor->getCanvas();
            for (int i = 0; i < numSliders; ++i)
                if (auto* slider = canvas->addNewComponent (TreskIds::uiSlider, { 10 + (i % 40) * 20, 10 + (i / 40) * 20 }))
                    sliders.push_back (slider);

            page = editor->getPanelProperties().getGeneralPage();
            editor->getSelection().dispatchPendingMessages();
        }

        ~SelectionPanel()
        {
            editor.reset();
            panel.reset();
            manager.reset();
        }

        /** Selects the widgets and lets the page answer, as the change message does. */
        void select (const std::vector<TreskComponent*>& widgets)
        {
            auto& selection = editor->getSelection();
            selection.deselectAll();
            for (auto* w : widgets)
                selection.addToSelection (w);
        }

        void answer() { page->changeListenerCallback (&editor->getSelection()); }

        TreskBenchmarkHome home { "tresk_bench_selection" };
        std::unique_ptr<TreskManager> manager;
        std::unique_ptr<TreskPanel> panel;
        std::unique_ptr<TreskPanelEditor> editor;
        std::vector<TreskComponent*> sliders;
        TreskPanelComponentProperties* page = nullptr;
    };

    /** The median seconds of one answer, the two sets alternated; CPU time of
        this thread, after one unmeasured answer to each set. */
    double timeAnswers (benchmark::State& state, SelectionPanel& fixture,
                        const std::vector<TreskComponent*>& first, const std::vector<TreskComponent*>& second)
    {
        for (auto* set : { &first, &second })
        {
            fixture.select (*set);
            fixture.answer();
        }

        std::vector<double> seconds;
        for (auto _ : state)
        {
            fixture.select ((seconds.size() % 2) == 0 ? first : second);
            const auto start = threadSeconds();
            fixture.answer();
            seconds.push_back (threadSeconds() - start);
        }

        if (seconds.empty())
            return 0.0;

        std::nth_element (seconds.begin(), seconds.begin() + (long) seconds.size() / 2, seconds.end());
        return seconds[seconds.size() / 2];
    }

    std::map<int, double>& answerTimes()
    {
        static std::map<int, double> t;
        return t;
    }

    void compare (benchmark::State& state, int key, int baseKey, const char* counter, const char* failure)
    {
        auto& t = answerTimes();
        if (t.count (baseKey) == 0 || t[baseKey] <= 0.0)
            return;

        const double ratio = t[key] / t[baseKey];
        state.counters[counter] = ratio;
        if (ratio > 2.0)
            state.SkipWithError (failure);
    }
}

/** Arg: the number of sliders on the panel; one slider selected. */
static void BM_SelectOneSlider (benchmark::State& state)
{
    const int n = (int) state.range (0);
    SelectionPanel fixture (n);

    if ((int) fixture.sliders.size() != n || fixture.page == nullptr)
    {
        state.SkipWithError ("the panel could not be built");
        return;
    }

    const double perAnswer = timeAnswers (state, fixture, { fixture.sliders[0] }, { fixture.sliders[1] });
    answerTimes()[n] = perAnswer;
    state.counters["median_cpu_ms"] = perAnswer * 1.0e3;

    if (n == 2000)
        compare (state, 2000, 20, "ratio_2000_to_20", "selecting on 2,000 sliders takes above twice the time on 20");
}
// A fixed count: the comparison needs the times of whole runs, not of trial rounds.
BENCHMARK (BM_SelectOneSlider)->Arg (20)->Arg (2000)->Iterations (200)->Unit (benchmark::kMillisecond);

/** Arg: the number of sliders selected at once on a panel of 2,000. */
static void BM_SelectSeveralSliders (benchmark::State& state)
{
    const int k = (int) state.range (0);
    SelectionPanel fixture (2000);

    if ((int) fixture.sliders.size() != 2000 || fixture.page == nullptr)
    {
        state.SkipWithError ("the panel could not be built");
        return;
    }

    const std::vector<TreskComponent*> first (fixture.sliders.begin(), fixture.sliders.begin() + k);
    const std::vector<TreskComponent*> second (fixture.sliders.begin() + k, fixture.sliders.begin() + 2 * k);

    const double perAnswer = timeAnswers (state, fixture, first, second);
    answerTimes()[-k] = perAnswer;
    state.counters["median_cpu_ms"] = perAnswer * 1.0e3;

    if (k == 50)
        compare (state, -50, -2, "ratio_50_to_2", "merging 50 sliders takes above twice the time of 2");
}
BENCHMARK (BM_SelectSeveralSliders)->Arg (2)->Arg (50)->Iterations (200)->Unit (benchmark::kMillisecond);
