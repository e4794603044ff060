// The searches across methods and replace all as they grow: the search in
// all methods of a panel whose methods are all closed (each is opened for
// the search and closed again), 400 methods against 40, and replace all in
// one document with 10,000 matches against 1,000. Each ratio may be at most
// 12 (ten times the work, with room for noise).
//
// The search's result lines go into the output pane, the framework's text
// editor, whose every insertion lays out all the text it holds: appending
// n coloured lines costs n squared. So the search is also shown without its
// output: the same result lines appended to a fresh pane on their own are
// timed and taken off ("search_only").
#include <benchmark/benchmark.h>

#include "TreskBenchmarkHome.h"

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

namespace
{
    double searchBenchSecondsSince (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    /** 100 lines, five of them holding the searched word. */
    juce::String searchBenchMethodCode (int method)
    {
        juce::String code;
        for (int line = 0; line < 100; ++line)
        {
            if (line % 20 == 7)
                code << "    local needle_" << line << " = " << method << "\n";
            else
                code << "    local value_" << line << " = value * " << line << " + " << method << "\n";
        }
        return code;
    }

    /** Seconds of appending the output's result lines to a fresh pane. */
    double searchBenchOutputOnly (TreskPanel& panel, const juce::String& output)
    {
        TreskLuaMethodEditor scriptEditor (panel);
        auto& area = scriptEditor.getEditArea();
        juce::CodeDocument document;
        document.replaceAllContent (searchBenchMethodCode (0));

        juce::StringArray lines;
        lines.addLines (output);

        const auto start = std::chrono::steady_clock::now();
        for (const auto& line : lines)
        {
            if (line.startsWith ("Method: "))
                area.insertOutput (TreskLuaMethodFind::makeResultLine (
                    document, line.fromFirstOccurrenceOf ("Method: ", false, false).upToFirstOccurrenceOf ("\t", false, false),
                    { line.fromFirstOccurrenceOf ("start: ", false, false).getIntValue(),
                      line.fromFirstOccurrenceOf ("end: ", false, false).getIntValue() }));
            else if (line.isNotEmpty())
                area.insertOutput ("\n\n" + line + "\n", juce::Colour (0xff00008b));
        }
        return searchBenchSecondsSince (start);
    }

    /** Seconds of one search in all methods over that many closed methods;
        negative when the tabs were not as before afterwards. */
    double searchBenchAllMethods (TreskManager& manager, int methodCount, int& results, double& outputSeconds)
    {
        auto panel = std::make_unique<TreskPanel> (manager, "Bench");
        panel->setRestoreState (false);
        auto& methods = panel->getLuaManager()->getMethodManager();
        for (int i = 0; i < methodCount; ++i)
            methods.addMethod ({}, "method_" + juce::String (i), searchBenchMethodCode (i), {}, juce::Uuid::null(), false);

        TreskLuaMethodEditor scriptEditor (*panel);
        auto* pane = dynamic_cast<TreskLuaMethodFind*> (scriptEditor.getEditArea().getLowerTabs().getTabContentComponent (1));
        pane->findField.setText ("needle", false);
        TreskLuaMethodFind::getKeepMethodsOpenedValue() = false;

        const int tabsBefore = scriptEditor.getMethodTabs().getNumTabs();
        const auto start = std::chrono::steady_clock::now();
        pane->searchInAllMethods();
        const double seconds = searchBenchSecondsSince (start);

        TreskLuaMethodFind::getKeepMethodsOpenedValue() = true;
        const auto output = scriptEditor.getEditArea().getOutput().getText();
        results = output.retainCharacters ("\t").length() / 3;
        outputSeconds = searchBenchOutputOnly (*panel, output);
        return scriptEditor.getMethodTabs().getNumTabs() == tabsBefore ? seconds : -1.0;
    }

    void BM_SearchInAllMethods (benchmark::State& state)
    {
        TreskBenchmarkHome home { "tresk-bench-lua-search" };
        TreskManager manager;
        double small = 0.0, large = 0.0, smallOutput = 0.0, largeOutput = 0.0;

        for (auto _ : state)
        {
            int smallResults = 0, largeResults = 0;
            double so = 0.0, lo = 0.0;
            const double s = searchBenchAllMethods (manager, 40, smallResults, so);
            const double l = searchBenchAllMethods (manager, 400, largeResults, lo);
            if (s < 0.0 || l < 0.0)
            {
                state.SkipWithError ("the search left other tabs open than before");
                return;
            }

            if (largeResults - smallResults != 360 * 5)
            {
                state.SkipWithError ("the search did not report five matches per method");
                return;
            }

            small += s;
            large += l;
            smallOutput += so;
            largeOutput += lo;
        }

        const double n = (double) state.iterations();
        const double ratio = large / small;
        const double searchOnlyRatio = (large - largeOutput) / juce::jmax (1.0e-9, small - smallOutput);
        state.counters["methods_40_ms"] = small * 1000.0 / n;
        state.counters["methods_400_ms"] = large * 1000.0 / n;
        state.counters["output_40_ms"] = smallOutput * 1000.0 / n;
        state.counters["output_400_ms"] = largeOutput * 1000.0 / n;
        state.counters["ratio"] = ratio;
        state.counters["search_only_ratio"] = searchOnlyRatio;

        // The pane's quadratic appending is the framework's; the search itself
        // must grow with the methods.
        if (searchOnlyRatio > 12.0)
            state.SkipWithError ("without its output, 400 methods take more than 12 times as long as 40");
    }

    /** Seconds of replace all over a document with that many matches. */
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
        const double seconds = searchBenchSecondsSince (start);

        const auto after = codeEditor->getDocument().getAllContent();
        return after.length() == text.length() + matches ? seconds : -1.0;
    }

    void BM_ReplaceAllMatches (benchmark::State& state)
    {
        TreskBenchmarkHome home { "tresk-bench-lua-replace" };
        TreskManager manager;
        auto panel = std::make_unique<TreskPanel> (manager, "Bench");
        panel->setRestoreState (false);
        panel->getLuaManager()->getMethodManager().addMethod ({}, "m", "x = 1", {}, juce::Uuid::null(), false);

        TreskLuaMethodEditor scriptEditor (*panel);
        scriptEditor.openMethod ("m");
        double small = 0.0, large = 0.0;

        // Once untimed, so that both sizes find the allocator warm.
        searchBenchReplaceAll (scriptEditor, 10000);
        searchBenchReplaceAll (scriptEditor, 1000);

        for (auto _ : state)
        {
            const double s = searchBenchReplaceAll (scriptEditor, 1000);
            const double l = searchBenchReplaceAll (scriptEditor, 10000);
            if (s < 0.0 || l < 0.0)
            {
                state.SkipWithError ("replace all did not replace every match once");
                return;
            }

            small += s;
            large += l;
        }

        const double ratio = large / small;
        state.counters["matches_1000_ms"] = small * 1000.0 / (double) state.iterations();
        state.counters["matches_10000_ms"] = large * 1000.0 / (double) state.iterations();
        state.counters["ratio"] = ratio;

        if (ratio > 12.0)
            state.SkipWithError ("10,000 matches take more than 12 times as long as 1,000");
    }
}

BENCHMARK (BM_SearchInAllMethods)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ReplaceAllMatches)->Iterations (20)->Unit (benchmark::kMillisecond);
