// The script editor's method tree with 200 and 2,000 methods: rebuilding the
// open tree, sorting its top level by name and one snapshot of it, with the
// methods in groups of 20; and sorting by size with half the methods' code in
// files. Each step is linear or n log n in the methods, so 2,000 may take at
// most 16 times as long as 200.
#include <benchmark/benchmark.h>

#include "TreskBenchmarkHome.h"
#include "TreskBenchmarkMedian.h"
#include "TreskThreadClock.h"

#include "app/TreskProgramShell.h"
#include "foundation/TreskIds.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "lua_editor/TreskLuaMethodEditor.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanel.h"
#include "panel_editor/TreskValueTreeEditorItem.h"
#include "panel_editor/TreskValueTreeEditorTree.h"

#include <map>
#include <memory>
#include <vector>

namespace
{
    struct MethodTreeSetup
    {
        /** Grouped: n methods in groups of 20; else n methods at the top,
            every second one's code in a file of the same size. */
        MethodTreeSetup (int n, bool grouped)
        {
            panel->setRestoreState (false);
            panel->setProperty (TreskIds::panelFilePath, home.folder.getChildFile ("Bench.panel").getFullPathName());
            methods().setTraceCalls (false);
            const auto lua = panel->getLuaDirectory();
            lua.createDirectory();

            juce::ValueTree group;
            for (int i = 0; i < n; ++i)
            {
                // Names and sizes in an order of their own.
                const auto name = "m" + juce::String ((i * 7919) % n);
                const auto code = name + " = 1 --" + juce::String::repeatedString ("x", (i * 31) % 200);

                if (grouped && i % 20 == 0)
                {
                    const juce::Uuid uuid;
                    methods().addGroup ("g" + juce::String (i / 20), juce::Uuid::null(), uuid);
                    group = methods().getGroupByUuid (uuid);
                }

                if (! grouped && i % 2 == 1)
                {
                    const auto file = lua.getChildFile (name + ".lua");
                    file.replaceWithText (code);
                    methods().addMethodFromFile ({}, file.getFullPathName(), juce::Uuid::null());
                }
                else
                {
                    methods().addMethod (grouped ? group : juce::ValueTree(), name, code, {}, juce::Uuid::null(), false);
                }
            }

            scriptEditor->rebuildTree();
            auto& tree = scriptEditor->getMethodTree();
            tree.setSize (300, 600);
            tree.getRootItem()->setOpen (true);
            for (int i = 0; i < tree.getRootItem()->getNumSubItems(); ++i)
                tree.getRootItem()->getSubItem (i)->setOpen (true);
        }

        TreskLuaMethodManager& methods() { return panel->getLuaManager()->getMethodManager(); }

        TreskBenchmarkHome home { "tresk-bench-method-tree" };
        TreskManager manager { TreskProgramShell::create() };
        std::unique_ptr<TreskPanel> panel { std::make_unique<TreskPanel> (manager, "Bench") };
        std::unique_ptr<TreskLuaMethodEditor> scriptEditor { std::make_unique<TreskLuaMethodEditor> (*panel) };
    };

    std::map<std::pair<int, int>, double>& methodTreeTimes()
    {
        static std::map<std::pair<int, int>, double> t;
        return t;
    }

    void recordRatio (benchmark::State& state, int which, int n, double median)
    {
        methodTreeTimes()[{ which, n }] = median;
        state.counters["median_cpu_ms"] = median * 1.0e3;

        if (n == 2000 && methodTreeTimes().count ({ which, 200 }) != 0 && methodTreeTimes()[{ which, 200 }] > 0.0)
        {
            const auto ratio = median / methodTreeTimes()[{ which, 200 }];
            state.counters["ratio_2000_to_200"] = ratio;
            if (ratio > 16.0)
                state.SkipWithError ("2,000 methods take above 16 times the time of 200");
        }
    }
}

/** Args: the number of methods. Rebuild, sort by name, one snapshot. */
static void BM_MethodTreeRebuildSortSnapshot (benchmark::State& state)
{
    const int n = (int) state.range (0);
    MethodTreeSetup setup (n, true);
    auto& tree = setup.scriptEditor->getMethodTree();

    std::vector<double> seconds;
    for (auto _ : state)
    {
        const auto start = threadSeconds();
        setup.scriptEditor->rebuildTree();
        setup.scriptEditor->sortMethods (true);
        setup.scriptEditor->handleAsyncUpdate();
        benchmark::DoNotOptimize (tree.createComponentSnapshot (tree.getLocalBounds(), false, 1.0f));
        seconds.push_back (threadSeconds() - start);
    }

    recordRatio (state, 0, n, treskMedianOf (seconds));
}
// A fixed count: the ratio needs the times of whole runs, not of trial rounds.
BENCHMARK (BM_MethodTreeRebuildSortSnapshot)->Arg (200)->Arg (2000)->Iterations (50)->Unit (benchmark::kMillisecond);

/** Args: the number of methods, half of them in files. */
static void BM_MethodTreeSortBySize (benchmark::State& state)
{
    const int n = (int) state.range (0);
    MethodTreeSetup setup (n, false);
    auto& top = setup.methods().getManagerTree();

    std::vector<double> seconds;
    for (auto _ : state)
    {
        // Start from the name order each time, so every round sorts the same.
        state.PauseTiming();
        setup.scriptEditor->sortMethods (true);
        state.ResumeTiming();

        const auto start = threadSeconds();
        setup.scriptEditor->sortMethods (false);
        seconds.push_back (threadSeconds() - start);
    }

    benchmark::DoNotOptimize (top.getNumChildren());
    recordRatio (state, 1, n, treskMedianOf (seconds));
}
BENCHMARK (BM_MethodTreeSortBySize)->Arg (200)->Arg (2000)->Iterations (50)->Unit (benchmark::kMillisecond);
