// Script output into the Lua console: 4,000 LUA log lines delivered to a
// console against 1,000 into another. A line costs the same however much the
// console already shows, so the 4,000 may take at most five times as long.
#include <benchmark/benchmark.h>

#include "TreskBenchmarkClock.h"
#include "TreskBenchmarkHome.h"

#include "foundation/TreskLog.h"
#include "lua_editor/TreskLuaConsole.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanel.h"

#include <chrono>

namespace
{
    /** Seconds for a new console to take that many LUA lines. */
    double consoleSecondsFor (TreskPanel& panel, int lines)
    {
        TreskLuaConsole console (panel);
        TreskLogMessage message;
        message.level = TreskLog::Lua;

        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < lines; ++i)
        {
            message.message = "value of handler_" + juce::String (i) + " is " + juce::String (i * 3);
            console.messageLogged (message);
        }
        const double seconds = treskSecondsSince (start);

        if (console.getOutputDocument().getNumLines() != lines + 1)
            return -1.0;
        return seconds;
    }

    void BM_ConsoleLuaLines (benchmark::State& state)
    {
        TreskBenchmarkHome home { "tresk-bench-console" };
        TreskManager manager;
        auto panel = std::make_unique<TreskPanel> (manager, "Bench");
        panel->setRestoreState (false);

        double manySeconds = 0.0, fewSeconds = 0.0;

        for (auto _ : state)
        {
            const double few = consoleSecondsFor (*panel, 1000);
            const double many = consoleSecondsFor (*panel, 4000);
            if (few < 0.0 || many < 0.0)
            {
                state.SkipWithError ("a console holds other lines than it was sent");
                return;
            }
            fewSeconds += few;
            manySeconds += many;
        }

        const double ratio = manySeconds / fewSeconds;
        state.counters["lines_4000_ms"] = manySeconds * 1000.0 / (double) state.iterations();
        state.counters["lines_1000_ms"] = fewSeconds * 1000.0 / (double) state.iterations();
        state.counters["ratio"] = ratio;

        if (ratio > 5.0)
            state.SkipWithError ("4,000 lines take more than five times as long as 1,000");
    }
}

// 4,000 vs 1,000 LUA lines into a console: ratio <= 5.
BENCHMARK (BM_ConsoleLuaLines)->Iterations (1)->Unit (benchmark::kMillisecond);
