// The string library's matching of a panel's state (TreskLuaPatterns), with
// its checkpoints for the script watch, against Lua 5.1's own functions on
// the same typical inputs: lines of settings, a text of words and numbers.
// Each case runs its scripts through runCode, inside a run of the message
// thread, so each checkpoint asks the watch as it does in the program. A
// case holds calls on short subjects (most of what scripts do: few reach a
// checkpoint) and one long call over a large text (a checkpoint every
// TreskLuaPatterns::checkpointSteps steps). The median of several runs of
// each; a ratio (ours over 5.1's) above 1.3 is a missed goal, named in the
// case's error. The find case also times one checkpoint on its own
// (checkpoint_ns), against the TreskLuaPatterns::checkpointSteps steps of
// matching between two.
#include <benchmark/benchmark.h>

#include "TreskBenchmarkClock.h"
#include "TreskBenchmarkHome.h"
#include "TreskBenchmarkMedian.h"

#include "app/TreskProgramShell.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaPatterns.h"
#include "lua/TreskLuaScriptThreads.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanel.h"

extern "C"
{
#include <lua.h>
#include <lauxlib.h>
#include <lualib.h>
}

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace
{
    /** The text the cases search: 400 lines of words, settings and numbers
        (about 32 KB), as lines and as one text ten times as long. */
    const char* const patternBenchSetup = R"lua(
        local parts = {}
        for i = 1, 400 do
            parts[i] = "The quick brown fox " .. i .. " jumps over the lazy dog; volume_" .. (i % 16)
                       .. " = " .. (i * 7 % 128) .. ", pan=" .. (i % 64) .. " (channel " .. (i % 16 + 1) .. ")"
        end
        lines = parts
        text = table.concat (parts, "\n")
        longText = text:rep (10)
    )lua";

    /** Puts 5.1's own functions into the table lua51 of the state, and
        ours into ours. */
    void patternBenchKeepFunctions (lua_State* L)
    {
        const char* const names[] = { "find", "match", "gmatch", "gsub" };

        lua_State* bare = luaL_newstate();
        luaL_openlibs (bare);
        lua_getglobal (bare, "string");

        lua_newtable (L);
        lua_newtable (L);
        lua_getglobal (L, "string");

        for (auto* name : names)
        {
            lua_getfield (bare, -1, name);
            lua_pushcfunction (L, lua_tocfunction (bare, -1));
            lua_setfield (L, -4, name);
            lua_pop (bare, 1);

            lua_getfield (L, -1, name);
            lua_setfield (L, -3, name);
        }

        lua_pop (L, 1);
        lua_setglobal (L, "ours");
        lua_setglobal (L, "lua51");
        lua_close (bare);
    }

    /** Seconds of one run of the code with the set of functions in f, and
        the count it leaves in result; negative seconds when it failed. */
    std::pair<double, double> patternBenchRun (TreskLuaManager& lua, const char* set, const juce::String& code)
    {
        lua.runCode (juce::String ("f = ") + set + " result = 0");

        const auto start = std::chrono::steady_clock::now();
        const bool ok = lua.runCode (code);
        const double seconds = treskSecondsSince (start);

        const TreskScriptLock::ScopedLockType sl (lua.getLock());
        auto* L = lua.getLuaState();
        lua_getglobal (L, "result");
        const double result = lua_tonumber (L, -1);
        lua_pop (L, 1);
        return { ok ? seconds : -1.0, result };
    }

    /** checkpoints (n): n checkpoints in a row, as the matcher makes them. */
    int patternBenchCheckpoints (lua_State* L)
    {
        const auto n = (int) luaL_checkinteger (L, 1);
        for (int i = 0; i < n; ++i)
            TreskLuaScriptThreads::checkpoint (L);
        return 0;
    }

    struct PatternBenchCase
    {
        const char* label;
        const char* code;   // uses f.find, f.match, f.gmatch, f.gsub; counts in result
    };

    void patternBenchCompare (benchmark::State& state, const std::vector<PatternBenchCase>& cases,
                              bool timeCheckpoints = false)
    {
        TreskBenchmarkHome home { "tresk-bench-patterns" };
        TreskManager manager { TreskProgramShell::create() };
        auto panel = std::make_unique<TreskPanel> (manager, "Bench");
        panel->setRestoreState (false);
        auto& lua = *panel->getLuaManager();

        {
            const TreskScriptLock::ScopedLockType sl (lua.getLock());
            patternBenchKeepFunctions (lua.getLuaState());
            lua_register (lua.getLuaState(), "checkpoints", &patternBenchCheckpoints);
        }

        if (! lua.runCode (patternBenchSetup))
        {
            state.SkipWithError ("the texts could not be made");
            return;
        }

        std::vector<std::vector<double>> ours (cases.size()), original (cases.size());

        for (auto _ : state)
        {
            for (int i = 0; i < 7; ++i)
            {
                for (size_t c = 0; c < cases.size(); ++c)
                {
                    const auto [o, oursCount] = patternBenchRun (lua, "ours", cases[c].code);
                    const auto [l, count] = patternBenchRun (lua, "lua51", cases[c].code);

                    if (o < 0.0 || l < 0.0 || oursCount != count || count <= 0.0)
                    {
                        state.SkipWithError ((std::string ("a case failed or counted other than 5.1's: ") + cases[c].label
                                              + ": " + lua.getLastError().toStdString()).c_str());
                        return;
                    }

                    ours[c].push_back (o);
                    original[c].push_back (l);
                }
            }
        }

        std::string missed;
        double oursAll = 0.0, originalAll = 0.0;

        for (size_t c = 0; c < cases.size(); ++c)
        {
            const double oursMs = treskMedianOf (ours[c]) * 1000.0;
            const double originalMs = treskMedianOf (original[c]) * 1000.0;
            const double ratio = oursMs / originalMs;
            oursAll += oursMs;
            originalAll += originalMs;

            state.counters[std::string (cases[c].label) + "_ours_ms"] = oursMs;
            state.counters[std::string (cases[c].label) + "_lua51_ms"] = originalMs;
            state.counters[std::string (cases[c].label) + "_ratio"] = ratio;

            if (ratio > 1.3)
                missed += std::string (missed.empty() ? "" : "; ") + cases[c].label + " takes " + std::to_string (ratio)
                          + " times as long as 5.1's (" + std::to_string (oursMs) + " ms against "
                          + std::to_string (originalMs) + " ms), above 1.3";
        }

        state.counters["ratio"] = oursAll / originalAll;

        if (timeCheckpoints)
        {
            // One checkpoint inside a run of the message thread, where it
            // asks the watch, against the steps of matching between two.
            std::vector<double> times;
            for (int i = 0; i < 7; ++i)
            {
                const auto start = std::chrono::steady_clock::now();
                lua.runCode ("checkpoints (100000)");
                times.push_back (treskSecondsSince (start));
            }

            state.counters["checkpoint_ns"] = treskMedianOf (times) * 1.0e9 / 100000.0;
            state.counters["checkpoint_steps"] = TreskLuaPatterns::checkpointSteps;
        }

        if (! missed.empty())
            state.SkipWithError (missed.c_str());
    }

    void BM_LuaPatternFind (benchmark::State& state)
    {
        patternBenchCompare (state, {
            { "settings",
              "for r = 1, 50 do for i = 1, #lines do local a, b, k, v = f.find (lines[i], '(%w+)%s*=%s*(%d+)') "
              "if a then result = result + 1 end end end" },
            { "plain",
              "for r = 1, 50 do for i = 1, #lines do if f.find (lines[i], 'lazy dog', 1, true) then result = result + 1 end "
              "end end" },
            { "match",
              "for r = 1, 50 do for i = 1, #lines do if f.match (lines[i], 'channel (%d+)%)$') then result = result + 1 end "
              "end end" },
            { "long",
              "for r = 1, 5 do if not f.find (longText, '%d+%.%d+') then result = result + 1 end end" },
        }, true);
    }

    void BM_LuaPatternGsub (benchmark::State& state)
    {
        patternBenchCompare (state, {
            { "spaces",
              "for r = 1, 20 do local s, n = f.gsub (text, '%s+', ' ') result = result + n end" },
            { "swap",
              "for r = 1, 20 do local s, n = f.gsub (text, '(%w+)%s*=%s*(%w+)', '%2=%1') result = result + n end" },
            { "table",
              "local t = { fox = 'cat', dog = 'cow' } "
              "for r = 1, 20 do local s, n = f.gsub (text, '%a+', t) result = result + n end" },
            { "long",
              "for r = 1, 2 do local s, n = f.gsub (longText, '%d+%.%d+', '') result = result + 1 + n end" },
        });
    }

    void BM_LuaPatternGmatch (benchmark::State& state)
    {
        patternBenchCompare (state, {
            { "words",
              "for r = 1, 20 do for w in f.gmatch (text, '%a+') do result = result + 1 end end" },
            { "pairs",
              "for r = 1, 20 do for k, v in f.gmatch (text, '(%w+)=(%w+)') do result = result + 1 end end" },
            { "lines",
              "for r = 1, 20 do for l in f.gmatch (text, '[^\\n]+') do result = result + 1 end end" },
            { "long",
              "for r = 1, 2 do for x in f.gmatch (longText, '%d+%.%d+') do result = result + 1 end result = result + 1 end" },
        });
    }
}

// Ours against 5.1's on typical inputs: each ratio <= 1.3.
BENCHMARK (BM_LuaPatternFind)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LuaPatternGsub)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LuaPatternGmatch)->Iterations (1)->Unit (benchmark::kMillisecond);
