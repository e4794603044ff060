// A script thread's function runs nearly as fast as the same code run on the
// message thread: the count hook that hands the script lock over every 1,000
// instructions costs little. A loop of 1,000,000 additions as a Thread's
// function (started, and waited for, by a message-thread script) against the
// same loop run by runCode: at most 1.5 times as long. The median of several
// runs of each, in wall-clock time (the worker's time is another thread's).
#include <benchmark/benchmark.h>

#include "TreskBenchmarkClock.h"
#include "TreskBenchmarkHome.h"
#include "TreskBenchmarkMedian.h"

#include "app/TreskProgramShell.h"
#include "lua/TreskLuaManager.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanel.h"

extern "C"
{
#include <lua.h>
}

#include <chrono>
#include <string>
#include <vector>

namespace
{
    const char* const loop = "local s = 0 for i = 1, 1000000 do s = s + 1 end result = s";

    /** Seconds of one run of the code by runCode; negative when it failed
        or the loop did not count to the end. */
    double secondsOfRun (TreskLuaManager& lua, const juce::String& code)
    {
        lua.runCode ("result = 0");

        const auto start = std::chrono::steady_clock::now();
        const bool ok = lua.runCode (code);
        const double seconds = treskSecondsSince (start);

        if (! ok)
            return -1.0;

        const TreskScriptLock::ScopedLockType sl (lua.getLock());
        auto* L = lua.getLuaState();
        lua_getglobal (L, "result");
        const bool counted = lua_tonumber (L, -1) == 1000000.0;
        lua_pop (L, 1);
        return counted ? seconds : -1.0;
    }

    void BM_ScriptThreadLoop (benchmark::State& state)
    {
        TreskBenchmarkHome home { "tresk-bench-threads" };
        TreskManager manager { TreskProgramShell::create() };
        auto panel = std::make_unique<TreskPanel> (manager, "Bench");
        panel->setRestoreState (false);
        auto& lua = *panel->getLuaManager();

        if (! lua.runCode (juce::String ("worker = Thread('bench') worker:setThreadFunction(function() ") + loop + " end)"))
        {
            state.SkipWithError ("the worker could not be made");
            return;
        }

        std::vector<double> direct, threaded;

        for (auto _ : state)
        {
            for (int i = 0; i < 5; ++i)
            {
                const double d = secondsOfRun (lua, loop);
                const double t = secondsOfRun (lua, "worker:startThread() worker:waitForThreadToExit(-1)");

                if (d < 0.0 || t < 0.0)
                {
                    state.SkipWithError ("a loop did not run to its end");
                    return;
                }

                direct.push_back (d);
                threaded.push_back (t);
            }
        }

        const double directMs = treskMedianOf (direct) * 1000.0;
        const double threadedMs = treskMedianOf (threaded) * 1000.0;
        const double ratio = threadedMs / directMs;

        state.counters["runCode_ms"] = directMs;
        state.counters["worker_ms"] = threadedMs;
        state.counters["ratio"] = ratio;

        if (ratio > 1.5)
            state.SkipWithError (("the worker's loop takes " + std::to_string (ratio) + " times as long as runCode's ("
                                  + std::to_string (threadedMs) + " ms against " + std::to_string (directMs)
                                  + " ms), above 1.5").c_str());
    }
}

// 1,000,000 additions on a worker vs by runCode: ratio <= 1.5.
BENCHMARK (BM_ScriptThreadLoop)->Iterations (1)->Unit (benchmark::kMillisecond);
