// Script output into the Lua console: 4,000 LUA log lines delivered to a
// console against 1,000 into another. A line costs the same however much the
// console already shows, so the 4,000 may take at most five times as long.
#include <benchmark/benchmark.h>

#include "TreskBenchmarkClock.h"
#include "TreskBenchmarkHome.h"

#include "app/TreskProgramShell.h"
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

        // Lines logged in a burst go in together: reading the document puts
        // them in, inside the timed part.
        const int shown = console.getOutputDocument().getNumLines();
        const double seconds = treskSecondsSince (start);

        if (shown != lines + 1)
            return -1.0;
        return seconds;
    }

    void BM_ConsoleLuaLines (benchmark::State& state)
    {
        TreskBenchmarkHome home { "tresk-bench-console" };
        TreskManager manager { TreskProgramShell::create() };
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

//==============================================================================
// A script that paused and was sent on with "run" runs as fast as one that
// never met the debugger: "run" takes the debugger's hook away. The same
// 100,000-iteration loop, after pause() (the debugger script in a bare Lua
// state, its reads scripted to answer "run") and without it, at most 1.1 times
// as long. The median of many runs of each, in the thread's CPU time.

#include "BuiltInResources.h"
#include "TreskBenchmarkMedian.h"
#include "TreskThreadClock.h"

extern "C"
{
#include <lua.h>
#include <lauxlib.h>
#include <lualib.h>
}

#include <vector>

namespace
{
    const char* const scriptedRunLink =
        "treskDebugger = { reads = 0 }\n"
        "function treskDebugger:read () self.reads = self.reads + 1 return 'run' end\n"
        "function treskDebugger:write (text) end\n";

    const char* const plainLoop =
        "local s = 0\n"
        "for i = 1, 100000 do s = s + i % 7 end\n"
        "result = s\n";

    /** A bare state with the debugger script and a link answering "run". */
    lua_State* newRunDebuggerState()
    {
        lua_State* L = luaL_newstate();
        luaL_openlibs (L);

        int size = 0;
        const char* script = BuiltInResources::getNamedResource ("debugger_lua", size);
        if (script == nullptr
            || luaL_loadbuffer (L, script, (size_t) size, "debugger.lua") != 0 || lua_pcall (L, 0, 0, 0) != 0
            || luaL_dostring (L, scriptedRunLink) != 0)
        {
            lua_close (L);
            return nullptr;
        }
        return L;
    }

    /** Seconds of one run of the chunk; negative when it failed. */
    double secondsOfChunk (lua_State* L, const juce::String& code)
    {
        if (luaL_loadbuffer (L, code.toRawUTF8(), code.getNumBytesAsUTF8(), "loop") != 0)
            return -1.0;

        const double start = threadSeconds();
        const int status = lua_pcall (L, 0, 0, 0);
        const double seconds = threadSeconds() - start;

        if (status != 0)
        {
            lua_pop (L, 1);
            return -1.0;
        }
        return seconds;
    }

    int readsOf (lua_State* L)
    {
        lua_getglobal (L, "treskDebugger");
        lua_getfield (L, -1, "reads");
        const int reads = (int) lua_tointeger (L, -1);
        lua_pop (L, 2);
        return reads;
    }

    void BM_LoopAfterPauseAndRun (benchmark::State& state)
    {
        lua_State* L = newRunDebuggerState();
        if (L == nullptr)
        {
            state.SkipWithError ("the debugger script does not load");
            return;
        }

        const juce::String paused = juce::String ("pause ()\n") + plainLoop;
        constexpr int runs = 41;
        std::vector<double> pausedTimes, plainTimes;
        bool failed = false;

        for (auto _ : state)
        {
            for (int i = 0; i < runs && ! failed; ++i)
            {
                const int readsBefore = readsOf (L);
                const double withPause = secondsOfChunk (L, paused);
                const bool readOnce = readsOf (L) == readsBefore + 1;
                const double without = secondsOfChunk (L, plainLoop);

                failed = withPause < 0.0 || without < 0.0 || ! readOnce;
                pausedTimes.push_back (withPause);
                plainTimes.push_back (without);
            }
        }

        lua_close (L);

        if (failed)
        {
            state.SkipWithError ("a loop failed, or pause() did not stop for one read");
            return;
        }

        const double pausedMedian = treskMedianOf (pausedTimes);
        const double plainMedian = treskMedianOf (plainTimes);
        const double ratio = pausedMedian / plainMedian;
        state.counters["after_run_ms"] = pausedMedian * 1000.0;
        state.counters["no_debugger_ms"] = plainMedian * 1000.0;
        state.counters["ratio"] = ratio;

        if (ratio > 1.1)
            state.SkipWithError ("the loop after pause() and \"run\" takes more than 1.1 times as long");
    }
}

// A 100,000-iteration loop after pause() and "run" vs the same loop with no
// debugger: ratio <= 1.1.
BENCHMARK (BM_LoopAfterPauseAndRun)->Iterations (1)->Unit (benchmark::kMillisecond);
