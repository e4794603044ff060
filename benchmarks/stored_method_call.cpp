// The cost of calling a stored method through the method manager, against a
// bare protected call of the same function with the same arguments.
// The last argument is the number of modulators on the panel.
#include <benchmark/benchmark.h>

#include "app/TreskProgramShell.h"
#include "foundation/TreskIds.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodCall.h"
#include "manager/TreskManager.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"

#include <cstdlib>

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

        const double value = 64.0;
        const int source = 4;

        for (auto _ : state)
        {
            function->push (L);
            luabind::detail::convert_to_lua (L, modulator);
            luabind::detail::convert_to_lua (L, value);
            luabind::detail::convert_to_lua (L, source);

            if (lua_pcall (L, 3, 0, 0) != 0)
            {
                lua_pop (L, 1);
                state.SkipWithError ("vc failed");
                break;
            }
        }
    }
}

BENCHMARK (BM_StoredMethodCall)->Arg (1);
BENCHMARK (BM_BareLuaPcall)->Arg (1);
