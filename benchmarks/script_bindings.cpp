// A script's lookup of a modulator by name, through the panel's binding, on
// panels of 1,000 and 10,000 modulators. The name looked up is the last one,
// so a walk of the list would show as time growing with the count; the
// name index keeps the time per call flat.
// A script's read of the value of a modulator it keeps: the call goes
// through the weak handle that the script holds, which checks that the
// modulator still lives.
#include <benchmark/benchmark.h>

extern "C"
{
#include <lua.h>
#include <lauxlib.h>
}

#include "TreskBenchmarkHome.h"

#include "app/TreskProgramShell.h"
#include "foundation/TreskIds.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "manager/TreskManager.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"

namespace
{
    constexpr int callsPerRun = 1000;

    struct NamedModulatorsPanel
    {
        explicit NamedModulatorsPanel (int count)
        {
            panel->setRestoreState (false);

            // The widget does not matter to the lookup: a group is among the cheapest.
            for (int i = 0; i < count; ++i)
                panel->createNewModulator (TreskIds::uiGroup)->setProperty (TreskIds::name, "m" + juce::String (i));

            lastName = "m" + juce::String (count - 1);
            lua().getMethodManager().setTraceCalls (false);
            lua().runCode ("function lookUp(name, n) local m for i = 1, n do m = panel:getModulatorByName(name) end return m end "
                           "function readKept(n) local v for i = 1, n do v = kept:getValue() end return v end "
                           "kept = panel:getModulatorByName('" + lastName + "')");
        }

        TreskLuaManager& lua() { return *panel->getLuaManager(); }

        TreskBenchmarkHome home { "tresk-bench-bindings" };
        TreskManager manager { TreskProgramShell::create() };
        std::unique_ptr<TreskPanel> panel { std::make_unique<TreskPanel> (manager, "Bench") };
        juce::String lastName;
    };

    void BM_ScriptModulatorByName (benchmark::State& state)
    {
        NamedModulatorsPanel setup ((int) state.range (0));
        auto& lua = setup.lua();
        const TreskScriptLock::ScopedLockType sl (lua.getLock());
        auto* L = lua.getLuaState();

        for (auto _ : state)
        {
            lua_getglobal (L, "lookUp");
            lua_pushstring (L, setup.lastName.toRawUTF8());
            lua_pushnumber (L, callsPerRun);

            if (lua_pcall (L, 2, 1, 0) != 0 || lua_isnil (L, -1))
            {
                state.SkipWithError ("the lookup failed");
                lua_pop (L, 1);
                break;
            }

            lua_pop (L, 1);
        }

        state.SetItemsProcessed (state.iterations() * callsPerRun);
        state.counters["time_per_call"] = benchmark::Counter ((double) state.iterations() * callsPerRun,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

BENCHMARK (BM_ScriptModulatorByName)->Arg (1000)->Arg (10000)->Unit (benchmark::kMicrosecond);

namespace
{
    void BM_ScriptKeptModulatorGetValue (benchmark::State& state)
    {
        NamedModulatorsPanel setup ((int) state.range (0));
        auto& lua = setup.lua();
        const TreskScriptLock::ScopedLockType sl (lua.getLock());
        auto* L = lua.getLuaState();

        for (auto _ : state)
        {
            lua_getglobal (L, "readKept");
            lua_pushnumber (L, callsPerRun);

            if (lua_pcall (L, 1, 1, 0) != 0 || ! lua_isnumber (L, -1))
            {
                state.SkipWithError ("the read failed");
                lua_pop (L, 1);
                break;
            }

            lua_pop (L, 1);
        }

        state.SetItemsProcessed (state.iterations() * callsPerRun);
        state.counters["time_per_call"] = benchmark::Counter ((double) state.iterations() * callsPerRun,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

BENCHMARK (BM_ScriptKeptModulatorGetValue)->Arg (1)->Arg (1000)->Unit (benchmark::kMicrosecond);
