// The value road of one modulator: setValueGeneric through value maps and
// expressions on panels of different sizes, and the publication of a value
// to the panel's listeners.
#include <benchmark/benchmark.h>

#include "TreskBenchmarkHome.h"

#include "app/TreskProgramShell.h"
#include "foundation/TreskIds.h"
#include "manager/TreskManager.h"
#include "modulators/TreskMidiMessage.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"

#include <memory>

namespace
{
    // Shared by run and report, so that the item rate counts single calls: 3 iterations report
    // 30,000 items.
    constexpr int callsPerIteration = 10000;

    /** A panel of n modulators, the first named "Target" (a CC 7 slider) and
        the last "Other"; HOME and the settings folders point at a fresh
        temporary folder while it lives. */
    struct ValueRoadPanel
    {
        explicit ValueRoadPanel (int numModulators)
        {
            manager = std::make_unique<TreskManager> (TreskProgramShell::create());
            panel = std::make_unique<TreskPanel> (*manager, "Bench");
            panel->setRestoreState (false);
            panel->sendObserver = [this] (TreskMidiMessage&, double) { ++sent; };

            for (int i = 0; i < numModulators; ++i)
            {
                auto* m = panel->createNewModulator (TreskIds::uiSlider);
                // The test for the first index comes first, so a panel of one has a "Target" but
                // no "Other"; 20 modulators give Target, Mod1 to Mod18, Other.
                m->setProperty (TreskIds::name, i == 0 ? juce::String ("Target")
                                                       : i == numModulators - 1 ? juce::String ("Other")
                                                                                : "Mod" + juce::String (i));
            }

            target = panel->getModulatorByName ("Target");
            target->setProperty (TreskIds::modulatorMin, 0);
            target->setProperty (TreskIds::modulatorMax, 127);
            target->getPrimaryMidiMessage()->setProperty (TreskIds::midiMessageType, CC);
            target->getPrimaryMidiMessage()->setProperty (TreskIds::midiMessageTreskNumber, 7);

            // Feeds panel.Other in the expression benchmarks: with 3, modulatorValue 0 and 1 work
            // out at 3 and 5, so the result alternates with the input. The null check covers a
            // panel of one modulator.
            if (auto* other = panel->getModulatorByName ("Other"))
                other->getProcessor().setValueGeneric ({ 3, changedByLua });
        }

        ~ValueRoadPanel()
        {
            // The panel was built on a reference to the manager, so it has to go first.
            panel.reset();
            manager.reset();
        }

        void setValueMap (int entries)
        {
            juce::String text;
            // Values wrap at 128 to stay within the target's range of 0 to 127: with 300 entries
            // Entry128 is 0 again and Entry299 is 43. Even the 3-entry map holds both values that
            // run sends, 0 and 1.
            for (int i = 0; i < entries; ++i)
                text << "Entry" << i << "=" << (i % 128) << "\n";

            target->getProcessor().setValueMap (text);
        }

        /** 10,000 calls, alternating between two values unless unchanged. */
        void run (bool changing)
        {
            // When changing, the values go 0, 1, 0, 1 and end on 1, as the last index, 9,999, is
            // odd. The next run starts with 0, so the change carries over from one iteration to
            // the next.
            auto& processor = target->getProcessor();
            for (int i = 0; i < callsPerIteration; ++i)
                processor.setValueGeneric ({ changing ? (double) (i & 1) : 1.0, changedByGUI });
        }

        // Declared first, so the temporary folders are in place before the constructor makes the
        // manager and are removed only after the panel and manager are gone.
        TreskBenchmarkHome home { "tresk_bench" };
        std::unique_ptr<TreskManager> manager;
        std::unique_ptr<TreskPanel> panel;
        TreskModulator* target = nullptr;
        int sent = 0;
    };

    void report (benchmark::State& state)
    {
        state.SetItemsProcessed (state.iterations() * callsPerIteration);
    }
}

static void BM_ValueRoadIdentity (benchmark::State& state)
{
    // Building the panel stays outside the timed loop, so its size shows only through the cost of
    // the calls.
    ValueRoadPanel road ((int) state.range (0));
    for (auto _ : state)
        road.run (true);
    report (state);
}
BENCHMARK (BM_ValueRoadIdentity)->Arg (20)->Arg (2000)->Unit (benchmark::kMicrosecond);

static void BM_ValueRoadExpression (benchmark::State& state)
{
    ValueRoadPanel road ((int) state.range (0));
    // Each evaluation also needs the value of a second modulator, the last one created.
    road.target->setProperty (TreskIds::modulatorValueExpression, "modulatorValue * 2 + panel.Other");
    for (auto _ : state)
        road.run (true);
    report (state);
}
BENCHMARK (BM_ValueRoadExpression)->Arg (20)->Arg (2000)->Unit (benchmark::kMicrosecond);

// Arguments: map entries, then modulators.
static void BM_ValueRoadMap (benchmark::State& state)
{
    ValueRoadPanel road ((int) state.range (1));
    road.setValueMap ((int) state.range (0));
    for (auto _ : state)
        road.run (true);
    report (state);
}
BENCHMARK (BM_ValueRoadMap)->Args ({ 3, 20 })->Args ({ 300, 20 })->Args ({ 3, 2000 })->Args ({ 300, 2000 })
    ->Unit (benchmark::kMicrosecond);

static void BM_ValueRoadUnchanged (benchmark::State& state)
{
    ValueRoadPanel road ((int) state.range (0));
    // An untimed run leaves the value at 1, so every timed call repeats the value already set.
    road.run (false);
    for (auto _ : state)
        road.run (false);
    report (state);
}
BENCHMARK (BM_ValueRoadUnchanged)->Arg (20)->Arg (2000)->Unit (benchmark::kMicrosecond);

static void BM_ValueRoadUnchangedExpression (benchmark::State& state)
{
    ValueRoadPanel road ((int) state.range (0));
    road.target->setProperty (TreskIds::modulatorValueExpression, "modulatorValue * 2 + panel.Other");
    // Run after the expression is set, so the first evaluation with the new expression is not
    // timed.
    road.run (false);
    for (auto _ : state)
        road.run (false);
    report (state);
}
BENCHMARK (BM_ValueRoadUnchangedExpression)->Arg (20)->Arg (2000)->Unit (benchmark::kMicrosecond);

// One published value reaching n panel listeners.
static void BM_ValueRoadPublish (benchmark::State& state)
{
    struct Listener : TreskPanel::Listener
    {
        void modulatorChanged (TreskModulator*) override { ++heard; }
        int heard = 0;
    };

    ValueRoadPanel road (20);
    // The panel is given raw pointers; holding each listener by unique_ptr keeps its address fixed
    // while the vector grows.
    std::vector<std::unique_ptr<Listener>> listeners;
    for (int i = 0; i < state.range (0); ++i)
    {
        listeners.push_back (std::make_unique<Listener>());
        road.panel->addPanelListener (listeners.back().get());
    }

    auto& processor = road.target->getProcessor();
    int i = 0;
    for (auto _ : state)
    {
        // The increment comes first, so the values go 1, 0, 1 and each differs from the one
        // before. The next call runs a pending update at once, which puts the publication inside
        // the timed loop instead of leaving it to the message loop.
        processor.setValueGeneric ({ (double) (++i & 1), changedByGUI });
        processor.handleUpdateNowIfNeeded();
    }

    // The listeners are declared after road and so are destroyed before its panel; without this
    // the panel would be left with dangling pointers.
    for (auto& l : listeners)
        road.panel->removePanelListener (l.get());
}
// No listeners gives the base cost of setting and publishing, to set against 100 and 1,000.
BENCHMARK (BM_ValueRoadPublish)->Arg (0)->Arg (100)->Arg (1000);
