// Loading a saved panel whose widgets lie in containers: every tenth widget
// is a group or a tabs widget (three tabs) holding the nine widgets after it.
// The members are taken back after the widgets are made; that must not scan
// every modulator for each container, so 10,000 widgets should cost about
// ten times 1,000 (the goal is at most twelve times).
#include <benchmark/benchmark.h>

#include "TreskBenchmarkHome.h"

#include "app/TreskProgramShell.h"
#include "foundation/TreskIds.h"
#include "manager/TreskManager.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel_editor/TreskPanelEditor.h"
#include "widgets/TreskComponent.h"
#include "widgets/TreskGrouppingComponent.h"

#include <memory>

namespace
{
    juce::ValueTree makeContainerPanel (int numWidgets)
    {
        juce::ValueTree saved (TreskIds::panel);
        saved.setProperty (TreskIds::name, "Containers", nullptr);
        saved.setProperty (TreskIds::panelFilePath, "/nowhere/Containers.panel", nullptr);
        saved.setProperty (TreskIds::panelMidiSnapshotAfterLoad, false, nullptr);
        saved.setProperty (TreskIds::panelScheme, 4, nullptr);
        saved.appendChild (juce::ValueTree (TreskIds::uiPanelEditor), nullptr);

        juce::String container;
        bool containerIsTabs = false;

        for (int i = 0; i < numWidgets; ++i)
        {
            juce::ValueTree m (TreskIds::modulator);
            const auto name = "w" + juce::String (i);
            m.setProperty (TreskIds::name, name, nullptr);

            juce::ValueTree widget (TreskIds::component);
            widget.setProperty (TreskIds::componentRectangle, juce::String (i % 7) + " " + juce::String (i % 5) + " 40 30", nullptr);

            if (i % 10 == 0)
            {
                container = name;
                containerIsTabs = (i / 10) % 2 == 1;
                widget.setProperty (TreskIds::uiType, (containerIsTabs ? TreskIds::uiTabs : TreskIds::uiGroup).toString(), nullptr);

                if (containerIsTabs)
                    for (int t = 0; t < 3; ++t)
                    {
                        juce::ValueTree tab (TreskIds::uiTabsTab);
                        tab.setProperty (TreskIds::uiTabsTabIndex, t, nullptr);
                        tab.setProperty (TreskIds::uiTabsTabName, "Tab " + juce::String (t), nullptr);
                        widget.appendChild (tab, nullptr);
                    }
            }
            else
            {
                juce::ValueTree midi (TreskIds::midi);
                midi.setProperty (TreskIds::midiMessageType, 0, nullptr);
                midi.setProperty (TreskIds::midiMessageTreskNumber, i % 128, nullptr);
                m.appendChild (midi, nullptr);

                widget.setProperty (TreskIds::uiType, TreskIds::uiSlider.toString(), nullptr);
                widget.setProperty (containerIsTabs ? TreskIds::componentTabName : TreskIds::componentGroupName, container, nullptr);
                if (containerIsTabs)
                    widget.setProperty (TreskIds::componentTabId, i % 3, nullptr);
                widget.setProperty (TreskIds::componentGroupped, true, nullptr);
            }

            m.appendChild (widget, nullptr);
            saved.appendChild (m, nullptr);
        }

        return saved;
    }

    /** Whether the last widget lies in a container after the load. */
    bool lastWidgetIsHeld (TreskPanel& panel)
    {
        auto* m = panel.getModulatorByIndex (panel.getNumModulators() - 1);
        auto* widget = m != nullptr ? m->getComponent() : nullptr;
        if (widget == nullptr)
            return false;

        auto* page = TreskGrouppingComponent::getHolderOf (widget);
        return dynamic_cast<TreskGrouppingComponent*> (TreskGrouppingComponent::getHolderOf (page)) != nullptr;
    }
}

static void BM_PanelLoadContainers (benchmark::State& state)
{
    TreskBenchmarkHome home { "tresk_bench_containers" };
    auto manager = std::make_unique<TreskManager> (TreskProgramShell::create());
    manager->setInstanceMode (TreskManager::InstanceSingle);
    const int numWidgets = (int) state.range (0);
    const auto saved = makeContainerPanel (numWidgets);

    for (auto _ : state)
    {
        state.PauseTiming();
        auto panel = std::make_unique<TreskPanel> (*manager, "Containers");
        state.ResumeTiming();

        const auto error = panel->restoreState (saved);

        state.PauseTiming();
        if (error.isNotEmpty() || panel->getNumModulators() != numWidgets || ! lastWidgetIsHeld (*panel))
            state.SkipWithError ("the panel did not load with its containers");

        std::unique_ptr<TreskPanelEditor> editor (panel->getEditor (false));
        editor.reset();
        panel.reset();
        state.ResumeTiming();
    }

    state.SetItemsProcessed (state.iterations() * numWidgets);
}
// A single pass of the large panel mostly measures the heap growing; a few
// passes each give a steadier time.
BENCHMARK (BM_PanelLoadContainers)->Arg (1000)->Arg (10000)->MinTime (3.0)->Unit (benchmark::kMillisecond);
