// A file list box reading folders of 10,000 and 100,000 files: the time from
// setting its root until the tree shows every entry, and the longest piece
// of message-thread work (CPU time of one dispatched message) on the way.
// The folder is read on the widget's own thread; the time should grow in
// proportion to the entries. The larger case also reads the smaller folder
// in each iteration and takes the median of the ratios of those pairs, so
// that a shared machine's changing load does not decide the ratio.
#include <benchmark/benchmark.h>

#include "TreskBenchmarkHome.h"
#include "TreskBenchmarkMedian.h"
#include "TreskThreadClock.h"

#include "app/TreskProgramShell.h"
#include "foundation/TreskIds.h"
#include "manager/TreskManager.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel_editor/TreskPanelEditor.h"
#include "widgets/TreskFileListBox.h"
#include "widgets/TreskFileTreeItem.h"

#include <map>
#include <memory>
#include <string>

namespace
{
    struct ScanBench
    {
        explicit ScanBench (std::initializer_list<int> sizes)
        {
            for (int numFiles : sizes)
            {
                auto folder = home.folder.getChildFile ("files" + juce::String (numFiles));
                folder.createDirectory();
                for (int i = 0; i < numFiles; ++i)
                    folder.getChildFile ("file" + juce::String (i) + ".txt").create();
                folders[numFiles] = folder;
            }

            empty = home.folder.getChildFile ("empty");
            empty.createDirectory();

            manager = std::make_unique<TreskManager> (TreskProgramShell::create());
            panel = std::make_unique<TreskPanel> (*manager, "Scan");
            panel->setRestoreState (false);
            editor.reset (panel->getEditor (true));

            modulator = panel->createNewModulator (TreskIds::uiFileListBox);
            juce::ValueTree saved (TreskIds::component);
            saved.setProperty (TreskIds::uiType, TreskIds::uiFileListBox.toString(), nullptr);
            saved.setProperty (TreskIds::uiFileListCurrentRoot, empty.getFullPathName(), nullptr);
            modulator->replaceComponent (saved);
            list = dynamic_cast<TreskFileListBox*> (modulator->getComponent());
        }

        ~ScanBench()
        {
            modulator->setComponent (nullptr);
            editor.reset();
            panel.reset();
            manager.reset();
        }

        bool complete() const
        {
            auto* root = list->getFileTree().getRootItem();
            return ! list->getListing().isStillLoading() && root != nullptr
                && root->getNumSubItems() == list->getListing().getNumFiles();
        }

        /** Seconds from an empty list to the tree of the folder of n files
            complete; the longest message's CPU time goes into longest. */
        double listFiles (int n, double& longest)
        {
            double ignored = 0.0;
            listFolder (empty, ignored);

            const auto start = juce::Time::getMillisecondCounterHiRes();
            listFolder (folders[n], longest);
            const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) * 1.0e-3;

            ok = ok && list->getListing().getNumFiles() == n;
            return seconds;
        }

        /** Sets the root and dispatches messages until the tree is complete;
            the longest message's CPU time goes into longest. */
        void listFolder (const juce::File& root, double& longest)
        {
            auto* mm = juce::MessageManager::getInstance();

            auto start = threadSeconds();
            list->setProperty (TreskIds::uiFileListCurrentRoot, root.getFullPathName());
            longest = juce::jmax (longest, threadSeconds() - start);

            while (! complete())
            {
                start = threadSeconds();
                mm->runDispatchLoopUntil (0);
                longest = juce::jmax (longest, threadSeconds() - start);
            }
        }

        TreskBenchmarkHome home { "tresk_bench_scan" };
        std::map<int, juce::File> folders;
        juce::File empty;
        bool ok = true;
        std::unique_ptr<TreskManager> manager;
        std::unique_ptr<TreskPanel> panel;
        std::unique_ptr<TreskPanelEditor> editor;
        TreskModulator* modulator = nullptr;
        TreskFileListBox* list = nullptr;
    };
}

static void BM_FileListScan (benchmark::State& state)
{
    const int n = (int) state.range (0);
    const bool large = n == 100000;
    ScanBench bench = large ? ScanBench { 100000, 10000 } : ScanBench { n };
    std::vector<double> ratios;
    double longest = 0.0;

    for (auto _ : state)
    {
        const double seconds = bench.listFiles (n, longest);
        state.SetIterationTime (seconds);

        // The smaller folder right after the larger one: one pair.
        if (large)
        {
            double ignored = 0.0;
            ratios.push_back (seconds / juce::jmax (1.0e-9, bench.listFiles (10000, ignored)));
        }
    }

    if (! bench.ok)
        state.SkipWithError ("a folder was not listed whole");

    state.counters["longest_callback_ms"] = longest * 1.0e3;
    state.SetItemsProcessed (state.iterations() * n);

    if (! ratios.empty())
    {
        const double ratio = treskMedianOf (ratios);
        state.counters["ratio_100000_to_10000"] = ratio;
        if (ratio > 12.0)
            state.SkipWithError (("time(100000) / time(10000) is " + std::to_string (ratio) + ", above 12").c_str());
    }
}
BENCHMARK (BM_FileListScan)->Arg (10000)->Arg (100000)->Iterations (5)->UseManualTime()->Unit (benchmark::kMillisecond);
