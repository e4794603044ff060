// The searches across methods and replace all as they grow: the search in
// all methods of a panel whose methods are all closed (each is opened for
// the search and closed again), 400 methods against 40, each of 100 lines
// with five matches; and replace all in one document with 10,000 matches
// against 1,000. Each ratio should be at most 12 (ten times the work, with
// room for noise).
//
// The search writes one coloured result line per match into the output
// pane, so its ratio also holds the pane's appending to the goal. The same
// search with a term that matches nothing ("no_match_ratio") opens, searches
// and closes the same methods but writes only its header: the search alone.
// A missed goal is named in the case's label.
#include <benchmark/benchmark.h>

#include "TreskBenchmarkClock.h"
#include "TreskBenchmarkHome.h"

#include "app/TreskProgramShell.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "lua_editor/TreskLuaMethodCodeEditor.h"
#include "lua_editor/TreskLuaMethodEditArea.h"
#include "lua_editor/TreskLuaMethodEditor.h"
#include "lua_editor/TreskLuaMethodEditorTabs.h"
#include "lua_editor/TreskLuaMethodFind.h"
#include "lua_editor/TreskTextEditor.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanel.h"

#include <chrono>
#include <string>

namespace
{
    /** 100 lines, five of them holding the searched word. */
    juce::String searchBenchMethodCode (int method)
    {
        std::string code;
        for (int line = 0; line < 100; ++line)
        {
            if (line % 20 == 7)
                code += "    local needle_" + std::to_string (line) + " = " + std::to_string (method) + "\n";
            else
                code += "    local value_" + std::to_string (line) + " = value * " + std::to_string (line) + " + "
                      + std::to_string (method) + "\n";
        }
        return juce::String (code);
    }

    struct SearchBenchRun
    {
        double seconds = -1.0;   // negative: the tabs were not as before
        int results = 0;
    };

    /** One search in all methods, from the pane, over that many closed methods. */
    SearchBenchRun searchBenchAllMethods (TreskManager& manager, int methodCount, const juce::String& term)
    {
        auto panel = std::make_unique<TreskPanel> (manager, "Bench");
        panel->setRestoreState (false);
        auto& methods = panel->getLuaManager()->getMethodManager();
        for (int i = 0; i < methodCount; ++i)
            methods.addMethod ({}, "method_" + juce::String (i), searchBenchMethodCode (i), {}, juce::Uuid::null(), false);

        TreskLuaMethodEditor scriptEditor (*panel);
        auto* pane = dynamic_cast<TreskLuaMethodFind*> (scriptEditor.getEditArea().getLowerTabs().getTabContentComponent (1));
        pane->findField.setText (term, false);
        TreskLuaMethodFind::getKeepMethodsOpenedValue() = false;

        const int tabsBefore = scriptEditor.getMethodTabs().getNumTabs();
        const auto start = std::chrono::steady_clock::now();
        pane->searchInAllMethods();
        const double seconds = treskSecondsSince (start);
        TreskLuaMethodFind::getKeepMethodsOpenedValue() = true;

        SearchBenchRun run;
        run.results = scriptEditor.getEditArea().getOutput().getText().retainCharacters ("\t").length() / 3;
        run.seconds = scriptEditor.getMethodTabs().getNumTabs() == tabsBefore ? seconds : -1.0;
        return run;
    }

    void BM_SearchInAllMethods (benchmark::State& state)
    {
        TreskBenchmarkHome home { "tresk-bench-lua-search" };
        TreskManager manager { TreskProgramShell::create() };
        double small = 0.0, large = 0.0, smallQuiet = 0.0, largeQuiet = 0.0;

        for (auto _ : state)
        {
            const auto s = searchBenchAllMethods (manager, 40, "needle");
            const auto l = searchBenchAllMethods (manager, 400, "needle");
            const auto sq = searchBenchAllMethods (manager, 40, "haystack");
            const auto lq = searchBenchAllMethods (manager, 400, "haystack");

            if (s.seconds < 0.0 || l.seconds < 0.0 || sq.seconds < 0.0 || lq.seconds < 0.0)
            {
                state.SkipWithError ("the search left other tabs open than before");
                return;
            }

            // The panel's own built-in methods add the same to both.
            if (l.results - s.results != 360 * 5 || lq.results != sq.results)
            {
                state.SkipWithError ("the search did not report five matches per method");
                return;
            }

            small += s.seconds;
            large += l.seconds;
            smallQuiet += sq.seconds;
            largeQuiet += lq.seconds;
        }

        const double n = (double) state.iterations();
        const double ratio = large / small, quietRatio = largeQuiet / smallQuiet;
        state.counters["methods_40_ms"] = small * 1000.0 / n;
        state.counters["methods_400_ms"] = large * 1000.0 / n;
        state.counters["ratio"] = ratio;
        state.counters["no_match_40_ms"] = smallQuiet * 1000.0 / n;
        state.counters["no_match_400_ms"] = largeQuiet * 1000.0 / n;
        state.counters["no_match_ratio"] = quietRatio;

        // A missed goal is named in the label, so that the figures stay shown.
        if (quietRatio > 12.0)
            state.SetLabel ("GOAL MISSED: without result lines, 400 methods take more than 12 times as long as 40");
        else if (ratio > 12.0)
            state.SetLabel ("GOAL MISSED: with result lines, 400 methods take more than 12 times as long as 40");
    }

    /** Seconds of replace all over a document with that many matches;
        negative when not every match was replaced once. */
    double searchBenchReplaceAll (TreskLuaMethodEditor& scriptEditor, int matches)
    {
        std::string built;
        for (int i = 0; i < matches; ++i)
            built += (i % 10) == 9 ? "x = a\n" : "x = a ";
        const juce::String text (built);

        auto* codeEditor = scriptEditor.getCurrentEditor();
        codeEditor->getDocument().replaceAllContent (text);

        const auto start = std::chrono::steady_clock::now();
        codeEditor->replaceAllMatches ("a", "aa", true);
        const double seconds = treskSecondsSince (start);

        const auto after = codeEditor->getDocument().getAllContent();
        return after.length() == text.length() + matches ? seconds : -1.0;
    }

    void BM_ReplaceAllMatches (benchmark::State& state)
    {
        TreskBenchmarkHome home { "tresk-bench-lua-replace" };
        TreskManager manager { TreskProgramShell::create() };
        auto panel = std::make_unique<TreskPanel> (manager, "Bench");
        panel->setRestoreState (false);
        panel->getLuaManager()->getMethodManager().addMethod ({}, "m", "x = 1", {}, juce::Uuid::null(), false);

        TreskLuaMethodEditor scriptEditor (*panel);
        scriptEditor.openMethod ("m");
        double small = 0.0, large = 0.0;

        // Each size in a run of its own, after one untimed pass, over the same
        // number of matches in all (100 documents of 1,000, 10 of 10,000):
        // alternating single runs would time the small one with the caches
        // the large one left, and a best single run of the small one would
        // be one that found everything in the cache.
        auto timeRuns = [&scriptEditor] (int matches)
        {
            const int runs = 100000 / matches;
            double total = searchBenchReplaceAll (scriptEditor, matches) < 0.0 ? -1.0 : 0.0;
            for (int i = 0; i < runs && total >= 0.0; ++i)
            {
                const double seconds = searchBenchReplaceAll (scriptEditor, matches);
                total = seconds < 0.0 ? -1.0 : total + seconds;
            }
            return total < 0.0 ? -1.0 : total / runs;
        };

        for (auto _ : state)
        {
            const double s = timeRuns (1000);
            const double l = timeRuns (10000);
            if (s < 0.0 || l < 0.0)
            {
                state.SkipWithError ("replace all did not replace every match once");
                return;
            }

            small += s;
            large += l;
        }

        const double n = (double) state.iterations();
        const double ratio = large / small;
        state.counters["matches_1000_ms"] = small * 1000.0 / n;
        state.counters["matches_10000_ms"] = large * 1000.0 / n;
        state.counters["ratio"] = ratio;

        if (ratio > 12.0)
            state.SetLabel ("GOAL MISSED: 10,000 matches take more than 12 times as long as 1,000");
    }
}

BENCHMARK (BM_SearchInAllMethods)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ReplaceAllMatches)->Iterations (3)->Unit (benchmark::kMillisecond);
