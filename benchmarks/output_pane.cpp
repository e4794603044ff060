// A script printing in a loop: 4,000 LUA log lines delivered to the script
// editor's output pane, against the same lines inserted at the caret of the
// framework's own text editor with the same font and word wrap. The pane
// may take at most three times as long.
#include <benchmark/benchmark.h>

#include "TreskBenchmarkClock.h"
#include "TreskBenchmarkHome.h"

#include "app/TreskProgramShell.h"
#include "foundation/TreskLog.h"
#include "lua_editor/TreskLuaMethodEditArea.h"
#include "lua_editor/TreskLuaMethodEditor.h"
#include "lua_editor/TreskTextEditor.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanel.h"

#include <chrono>

namespace
{
    constexpr int outputPaneLines = 4000;

    // Both timed loops build their text here, so the cost of joining strings falls on each side
    // alike and the final texts can be compared. For i = 2 the line reads "value of handler_2 is 6
    // after the change".
    juce::String printedLine (int i)
    {
        return "value of handler_" + juce::String (i) + " is " + juce::String (i * 3) + " after the change";
    }

    void BM_OutputPaneLogLines (benchmark::State& state)
    {
        TreskBenchmarkHome home { "tresk-bench-output-pane" };
        TreskManager manager { TreskProgramShell::create() };
        auto panel = std::make_unique<TreskPanel> (manager, "Bench");
        panel->setRestoreState (false);

        double paneSeconds = 0.0, frameworkSeconds = 0.0;

        for (auto _ : state)
        {
            // A fresh editor pair for each round, so neither side starts with text left from the
            // round before.
            TreskLuaMethodEditor scriptEditor (*panel);
            auto& area = scriptEditor.getEditArea();
            auto& pane = area.getOutput();

            juce::TextEditor plain;
            plain.setMultiLine (true, true);
            plain.setReadOnly (true);
            // Font and size come from the pane itself, so both editors wrap the same text at the
            // same width and do comparable layout work.
            plain.setFont (area.getOutputFont());
            plain.setSize (pane.getWidth(), pane.getHeight());

            auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < outputPaneLines; ++i)
            {
                TreskLogMessage message;
                message.message = printedLine (i);
                message.level = TreskLog::Lua;
                area.messageLogged (message);
            }
            paneSeconds += treskSecondsSince (start);

            start = std::chrono::steady_clock::now();
            // The pane receives the bare message, while the prefix and line break are added by
            // hand here. The comparison below depends on the two forms matching character for
            // character.
            for (int i = 0; i < outputPaneLines; ++i)
                plain.insertTextAtCaret ("LUA>> " + printedLine (i) + "\n");
            frameworkSeconds += treskSecondsSince (start);

            // Checked after both clocks have stopped, so reading the texts back costs neither
            // side. A pane that dropped or shortened lines would otherwise win by doing less work.
            if (pane.getText() != plain.getText())
            {
                state.SkipWithError ("the pane holds other text than the framework's editor");
                return;
            }
        }

        // Both sums cover the same rounds, so their quotient needs no division by the count: 90 ms
        // against 40 ms gives 2.25 and passes, 130 ms against 40 ms gives 3.25 and fails.
        const double ratio = paneSeconds / frameworkSeconds;
        state.counters["pane_ms"] = paneSeconds * 1000.0 / (double) state.iterations();
        state.counters["framework_ms"] = frameworkSeconds * 1000.0 / (double) state.iterations();
        state.counters["ratio"] = ratio;

        if (ratio > 3.0)
            state.SkipWithError ("the output pane takes more than three times the framework's text editor");
    }
}

BENCHMARK (BM_OutputPaneLogLines)->Iterations (1)->Unit (benchmark::kMillisecond);
