// Loading a saved panel: restoreState and the after-load step on a freshly
// made panel, for panels of different sizes. Construction and destruction of
// the panel stay outside the timed region.
#include <benchmark/benchmark.h>

#include "TreskBenchmarkHome.h"
#include "TreskTestHarness.h"

#include "app/TreskProgramShell.h"
#include "foundation/TreskIds.h"
#include "manager/TreskManager.h"
#include "modulators/TreskMidiMessage.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel_editor/TreskPanelEditor.h"
#include "widgets/TreskComponentFactory.h"

#include <memory>

namespace
{
    const char* const nrpnList = "CC,ByteValue,MSB7bitValue,99,-2:CC,ByteValue,LSB7bitValue,98,-2:"
                                 "CC,ByteValue,MSB7bitValue,6,-1:CC,ByteValue,LSB7bitValue,38,-1";

    /** A saved panel of n modulators: 70 % CC on spread channels and numbers,
        10 % SysEx with a checksum, 10 % NRPN, 10 % linked by name to
        another modulator. No device, no scripts, no snapshot on load. The
        widgets are sliders, or with allTypes every registered widget type in
        turn, as BM_CreateWidgets makes them. */
    juce::ValueTree makeSavedPanel (int numModulators, bool allTypes = false)
    {
        const auto& types = TreskComponentFactory::getComponentTypes();

        juce::ValueTree saved (TreskIds::panel);
        saved.setProperty (TreskIds::name, "Load", nullptr);
        saved.setProperty (TreskIds::panelFilePath, "/nowhere/Load.panel", nullptr);
        saved.setProperty (TreskIds::panelMidiSnapshotAfterLoad, false, nullptr);
        saved.appendChild (juce::ValueTree (TreskIds::uiPanelEditor), nullptr);

        for (int i = 0; i < numModulators; ++i)
        {
            juce::ValueTree m (TreskIds::modulator);
            m.setProperty (TreskIds::name, "mod" + juce::String (i), nullptr);
            m.setProperty (TreskIds::modulatorValue, i % 128, nullptr);

            juce::ValueTree midi (TreskIds::midi);
            const int kind = i % 10;

            if (kind == 7)
            {
                midi.setProperty (TreskIds::midiMessageType, SysEx, nullptr);
                midi.setProperty (TreskIds::midiMessageSysExFormula, "F0 41 10 42 12 40 00 7F xx z5 F7", nullptr);
            }
            else if (kind == 8)
            {
                midi.setProperty (TreskIds::midiMessageType, Multi, nullptr);
                midi.setProperty (TreskIds::midiMessageMultiList, nrpnList, nullptr);
                midi.setProperty (TreskIds::midiMessageTreskNumber, i % 16384, nullptr);
            }
            else
            {
                midi.setProperty (TreskIds::midiMessageType, CC, nullptr);
                midi.setProperty (TreskIds::midiMessageTreskNumber, (i * 7) % 128, nullptr);
            }

            midi.setProperty (TreskIds::midiMessageChannel, 1 + i % 16, nullptr);
            m.appendChild (midi, nullptr);

            if (kind == 9 && i > 0)
            {
                m.setProperty (TreskIds::modulatorLinkedToModulator, "mod" + juce::String ((i * 31) % i), nullptr);
                m.setProperty (TreskIds::modulatorLinkedToModulatorProperty, "modulatorValue", nullptr);
            }

            juce::ValueTree widget (TreskIds::component);
            const auto& type = allTypes ? types.getReference (i % types.size()) : TreskIds::uiSlider;
            widget.setProperty (TreskIds::uiType, type.toString(), nullptr);
            m.appendChild (widget, nullptr);

            saved.appendChild (m, nullptr);
        }

        return saved;
    }

    /** The settings folders in a fresh temporary folder, and a manager that
        runs the after-load step only when asked. */
    struct LoadBench
    {
        LoadBench()
        {
            manager = std::make_unique<TreskManager> (TreskProgramShell::create());
            manager->setInstanceMode (TreskManager::InstanceSingle);
        }

        ~LoadBench()
        {
            manager.reset();
        }

        TreskBenchmarkHome home { "tresk_bench" };
        std::unique_ptr<TreskManager> manager;
    };
}

static void loadPanels (benchmark::State& state, bool allTypes)
{
    LoadBench bench;
    const auto saved = makeSavedPanel ((int) state.range (0), allTypes);

    auto load = [&] (bool timed)
    {
        if (timed)
            state.PauseTiming();
        auto panel = std::make_unique<TreskPanel> (*bench.manager, "Load");
        if (timed)
            state.ResumeTiming();

        const auto error = panel->restoreState (saved);
        panel->initAfterLoad (true);

        if (timed)
            state.PauseTiming();
        if (error.isNotEmpty() || panel->getNumModulators() != state.range (0))
            state.SkipWithError ("the panel did not load");

        std::unique_ptr<TreskPanelEditor> editor (panel->getEditor (false));
        editor.reset();
        panel.reset();

        // What the load and the teardown posted runs now, not in the next
        // iteration's timed part.
        emptyMessageQueue();
        if (timed)
            state.ResumeTiming();
    };

    // The first load of a size touches memory the process never had, which
    // costs a page fault per page; a large panel runs once, a small one many
    // times. One untimed load first measures every size on mapped memory.
    load (false);

    for (auto _ : state)
        load (true);

    state.SetItemsProcessed (state.iterations() * state.range (0));
}

static void BM_PanelLoad (benchmark::State& state)
{
    loadPanels (state, false);
}
BENCHMARK (BM_PanelLoad)->Arg (500)->Arg (2000)->Arg (10000)->Unit (benchmark::kMillisecond);

// The same panels with every widget type in turn: what a load adds to
// building the widgets (BM_CreateWidgets) should not grow with the types.
static void BM_PanelLoadAllTypes (benchmark::State& state)
{
    loadPanels (state, true);
}
BENCHMARK (BM_PanelLoadAllTypes)->Arg (500)->Arg (2000)->Unit (benchmark::kMillisecond);
