// Widgets made from the saved trees of a panel file: createComponentFromTree
// for every modulator of panels of different sizes, measured in one run.
// BM_CreateWidgets cycles through every registered widget type;
// BM_CreateSliders makes only sliders, the widgets a loaded panel of sliders
// (BM_PanelLoad) builds, so the two can be compared per widget;
// BM_CreateWidgetsOfType makes one type alone, by its place in the type table.
#include <benchmark/benchmark.h>

#include "TreskBenchmarkHome.h"
#include "TreskTestHarness.h"

#include "app/TreskProgramShell.h"
#include "foundation/TreskIds.h"
#include "manager/TreskManager.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelUndoManager.h"
#include "panel_editor/TreskPanelEditor.h"
#include "widgets/TreskComponentFactory.h"

#include <ctime>
#include <map>
#include <memory>

#include "TreskThreadClock.h"

namespace
{
    /** A panel with n modulators and a saved widget tree for each, as a panel
        file holds them; HOME and the settings folders point at a fresh
        temporary folder while it lives. */
    struct WidgetPanel
    {
        /** With a type, every widget is of that type; else they cycle through all. */
        WidgetPanel (int numWidgets, const juce::Identifier* onlyType)
        {
            manager = std::make_unique<TreskManager> (TreskProgramShell::create());
            panel = std::make_unique<TreskPanel> (*manager, "Bench");
            panel->setRestoreState (false);
            editor.reset (panel->getEditor (true));

            const auto& types = TreskComponentFactory::getComponentTypes();

            for (int i = 0; i < numWidgets; ++i)
            {
                const auto name = "Widget" + juce::String (i);
                auto* m = panel->createNewModulator (TreskIds::uiSlider);
                m->setProperty (TreskIds::name, name);
                modulators.push_back (m);

                juce::ValueTree saved (TreskIds::component);
                const auto& type = onlyType != nullptr ? *onlyType : types.getReference (i % types.size());
                saved.setProperty (TreskIds::uiType, type.toString(), nullptr);
                saved.setProperty (TreskIds::componentVisibleName, name, nullptr);
                saved.setProperty (TreskIds::componentRectangle,
                                   juce::String ((i % 40) * 24) + " " + juce::String ((i / 40) * 24) + " 64 48", nullptr);
                saved.setProperty (TreskIds::componentLabelPosition, "top", nullptr);
                saved.setProperty (TreskIds::componentLabelHeight, "14", nullptr);
                saved.setProperty (TreskIds::componentLabelColour, "ff000000", nullptr);
                saved.setProperty (TreskIds::componentLuaMouseDown, "-- None", nullptr);
                saved.setProperty (TreskIds::componentSnapSize, 0, nullptr);
                savedTrees.push_back (saved);
            }
        }

        ~WidgetPanel()
        {
            removeWidgets();
            editor.reset();
            panel.reset();
            manager.reset();
        }

        void removeWidgets()
        {
            for (auto* m : modulators)
            {
                if (auto* widget = m->getComponent())
                    m->getObjectTree().removeChild (widget->getObjectTree(), nullptr);
                m->setComponent (nullptr);
            }

            // What building and removing posted runs now: left queued, the
            // messages of every round pile up for whichever case dispatches next.
            emptyMessageQueue();
        }

        TreskBenchmarkHome home { "tresk_bench_widgets" };
        std::unique_ptr<TreskManager> manager;
        std::unique_ptr<TreskPanel> panel;
        std::unique_ptr<TreskPanelEditor> editor;
        std::vector<TreskModulator*> modulators;
        std::vector<juce::ValueTree> savedTrees;
    };

    /** Seconds per widget by size, one table per benchmark. */
    using WidgetTimes = std::map<int, double>;

    void createWidgets (benchmark::State& state, const juce::Identifier* onlyType, WidgetTimes& times)
    {
        const int n = (int) state.range (0);
        WidgetPanel fixture (n, onlyType);
        double seconds = 0.0;
        int rounds = 0;

        for (auto _ : state)
        {
            state.PauseTiming();
            fixture.removeWidgets();
            fixture.panel->getUndoManager()->clearUndoHistory();
            state.ResumeTiming();

            const auto start = threadSeconds();

            for (int i = 0; i < n; ++i)
                fixture.modulators[(size_t) i]->setComponent (
                    createComponentFromTree (fixture.savedTrees[(size_t) i], *fixture.modulators[(size_t) i]));

            seconds += threadSeconds() - start;
            ++rounds;

            state.PauseTiming();
            if (fixture.panel->getUndoManager()->canUndo())
            {
                state.SkipWithError ("loading widgets left something to undo");
                break;
            }
            state.ResumeTiming();
        }

        if (rounds == 0)
            return;

        const double perWidget = seconds / rounds / n;
        times[n] = perWidget;
        state.counters["cpu_us_per_widget"] = perWidget * 1.0e6;

        if (n == 5000 && times.count (500) > 0)
        {
            const double ratio = (perWidget * 5000) / (times[500] * 500);
            state.counters["ratio_5000_to_500"] = ratio;

            if (ratio > 12.0)
                state.SkipWithError ("time(5000) / time(500) is above 12");
        }
    }
}

static void BM_CreateWidgets (benchmark::State& state)
{
    static WidgetTimes times;
    createWidgets (state, nullptr, times);
}
BENCHMARK (BM_CreateWidgets)->Arg (500)->Arg (2000)->Arg (5000)->Unit (benchmark::kMillisecond);

static void BM_CreateSliders (benchmark::State& state)
{
    static WidgetTimes times;
    createWidgets (state, &TreskIds::uiSlider, times);
}
BENCHMARK (BM_CreateSliders)->Arg (500)->Arg (2000)->Arg (5000)->Unit (benchmark::kMillisecond);

static void BM_CreateWidgetsOfType (benchmark::State& state)
{
    static std::map<int, WidgetTimes> times;
    const int index = (int) state.range (1);
    const auto& type = TreskComponentFactory::getComponentTypes().getReference (index);
    state.SetLabel (type.toString().toStdString());
    createWidgets (state, &type, times[index]);
}
BENCHMARK (BM_CreateWidgetsOfType)
    ->ArgsProduct ({ { 2000 }, benchmark::CreateDenseRange (0, 21, 1) })
    ->Unit (benchmark::kMillisecond);
