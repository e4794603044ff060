// The cost of calling a stored method through the method manager, against a
// bare protected call of the same function with the same arguments.
// The last argument is the number of modulators on the panel.
//
// BM_StoredMethodCallAgainstBare times both in turn, in rounds of one
// process, and its figure is the median of the rounds' ratios (goal: at most
// 1.2), so that a shared machine's changing load does not decide it.
#include <benchmark/benchmark.h>

#include "TreskBenchmarkMedian.h"
#include "TreskThreadClock.h"

#include "app/TreskProgramShell.h"
#include "foundation/TreskIds.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodCall.h"
#include "manager/TreskManager.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
    /** HOME, XDG_CONFIG_HOME and TMPDIR in a fresh folder while it lives: a
        panel makes its resource folder under the settings folder. */
    struct TemporaryHome
    {
        TemporaryHome()
        {
            for (auto* name : { "HOME", "XDG_CONFIG_HOME", "TMPDIR" })
                if (auto* value = std::getenv (name))
                    saved.set (name, value);

            folder.createDirectory();
            setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
            setenv ("XDG_CONFIG_HOME", folder.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
            setenv ("TMPDIR", folder.getFullPathName().toRawUTF8(), 1);
        }

        ~TemporaryHome()
        {
            for (auto* name : { "HOME", "XDG_CONFIG_HOME", "TMPDIR" })
            {
                if (saved.containsKey (name))
                    setenv (name, saved[name].toRawUTF8(), 1);
                else
                    unsetenv (name);
            }

            folder.deleteRecursively();
        }

        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("tresk-bench-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())) };
        juce::StringPairArray saved;
    };

    /** A panel with Lua on, its modulators and the value-change method vc. */
    struct StoredMethodPanel
    {
        explicit StoredMethodPanel (int numModulators)
        {
            panel->setRestoreState (false);

            for (int i = 0; i < numModulators; ++i)
                modulators.push_back (panel->createNewModulator (TreskIds::uiSlider));

            methods().setTraceCalls (false);
            methods().addMethod ({}, "vc", "function vc(mod, value, source) end", {}, juce::Uuid(), false);
            method = methods().getMethod ("vc");
        }

        TreskLuaMethodManager& methods() { return panel->getLuaManager()->getMethodManager(); }

        TemporaryHome home;
        TreskManager manager { TreskProgramShell::create() };
        std::unique_ptr<TreskPanel> panel { std::make_unique<TreskPanel> (manager, "Bench") };
        std::vector<TreskModulator*> modulators;
        TreskLuaMethod* method = nullptr;
    };

    void BM_StoredMethodCall (benchmark::State& state)
    {
        StoredMethodPanel setup ((int) state.range (0));
        auto& methods = setup.methods();
        auto* method = setup.method;
        auto* modulator = setup.modulators.front();

        if (method == nullptr || ! method->isValid())
            state.SkipWithError ("vc did not compile");

        for (auto _ : state)
            benchmark::DoNotOptimize (methods.call (method, modulator, 64.0, 4));

        if (method != nullptr && ! method->isValid())
            state.SkipWithError ("vc failed");
    }

    /** The function in a bare protected call: no lock, no checks, no error
        handler. False when it failed. */
    inline bool bareCall (lua_State* L, luabind::adl::object& function, TreskModulator* modulator,
                          double value, int source)
    {
        function.push (L);
        luabind::detail::convert_to_lua (L, modulator);
        luabind::detail::convert_to_lua (L, value);
        luabind::detail::convert_to_lua (L, source);

        if (lua_pcall (L, 3, 0, 0) == 0)
            return true;

        lua_pop (L, 1);
        return false;
    }

    void BM_BareLuaPcall (benchmark::State& state)
    {
        StoredMethodPanel setup ((int) state.range (0));
        auto* L = setup.panel->getLuaManager()->getLuaState();
        auto* function = setup.method != nullptr ? setup.method->getFunctionReference() : nullptr;
        auto* modulator = setup.modulators.front();

        if (function == nullptr)
        {
            state.SkipWithError ("vc did not compile");
            return;
        }

        for (auto _ : state)
        {
            if (! bareCall (L, *function, modulator, 64.0, 4))
            {
                state.SkipWithError ("vc failed");
                break;
            }
        }
    }

    /** Each iteration a round: callsPerRound stored calls, then as many bare
        ones, each timed in the thread's processor time. */
    void BM_StoredMethodCallAgainstBare (benchmark::State& state)
    {
        constexpr int callsPerRound = 500;

        StoredMethodPanel setup ((int) state.range (0));
        auto& methods = setup.methods();
        auto* method = setup.method;
        auto* L = setup.panel->getLuaManager()->getLuaState();
        auto* function = method != nullptr ? method->getFunctionReference() : nullptr;
        auto* modulator = setup.modulators.front();

        if (function == nullptr || ! method->isValid())
        {
            state.SkipWithError ("vc did not compile");
            return;
        }

        bool failed = false;
        std::vector<double> storedTimes, bareTimes, ratios;

        for (auto _ : state)
        {
            auto start = threadSeconds();
            for (int i = 0; i < callsPerRound; ++i)
                failed |= ! methods.call (method, modulator, 64.0, 4);
            storedTimes.push_back (threadSeconds() - start);

            start = threadSeconds();
            for (int i = 0; i < callsPerRound; ++i)
                failed |= ! bareCall (L, *function, modulator, 64.0, 4);
            bareTimes.push_back (threadSeconds() - start);

            ratios.push_back (storedTimes.back() / std::max (1.0e-12, bareTimes.back()));
        }

        if (failed || ! method->isValid())
        {
            state.SkipWithError ("vc failed");
            return;
        }

        const auto storedNs = treskMedianOf (storedTimes) * 1.0e9 / callsPerRound;
        const auto bareNs = treskMedianOf (bareTimes) * 1.0e9 / callsPerRound;
        const auto ratio = treskMedianOf (ratios);

        state.counters["stored_ns"] = storedNs;
        state.counters["bare_ns"] = bareNs;
        state.counters["ratio"] = ratio;

        if (ratio > 1.2)
        {
            static std::string error;
            error = "a stored call takes " + std::to_string (ratio) + " times a bare one (goal: at most 1.2; "
                  + std::to_string (storedNs) + " ns against " + std::to_string (bareNs) + " ns)";
            state.SkipWithError (error.c_str());
        }
    }
}

BENCHMARK (BM_StoredMethodCall)->Arg (1);
BENCHMARK (BM_BareLuaPcall)->Arg (1);

// Stored against bare calls, in 400 rounds of one run: ratio <= 1.2.
BENCHMARK (BM_StoredMethodCallAgainstBare)->Arg (1)->Iterations (400);
