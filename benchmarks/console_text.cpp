// A script's console (text) of 64 KB to 4 MB, lines of 64 bytes each with a
// control character in it, from the call to the whole text in the output of
// a LUA Console. The time per byte must not grow with the size: items per
// second counts bytes, and should stay about the same from 64 KB to 4 MB.
#include <benchmark/benchmark.h>

#include "TreskBenchmarkHome.h"
#include "TreskTestHarness.h"

#include "app/TreskProgramShell.h"
#include "foundation/TreskLog.h"
#include "lua/TreskLuaManager.h"
#include "lua_editor/TreskLuaConsole.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanel.h"

namespace
{
    void BM_ConsoleText (benchmark::State& state)
    {
        const int lines = (int) state.range (0) / 64;

        TreskBenchmarkHome home { "tresk-bench-console-text" };
        TreskLog log;
        TreskManager manager { TreskProgramShell::create() };
        auto panel = std::make_unique<TreskPanel> (manager, "Bench");
        panel->setRestoreState (false);
        auto& lua = *panel->getLuaManager();
        TreskLuaConsole console (*panel);

        // Each line: a number, a bell (shown by its name) and filler, 63 bytes.
        if (! lua.runCode ("local t = {} for i = 1, " + juce::String (lines) + " do "
                           "t[i] = string.format ('%06d', i) .. '\\a' .. string.rep ('x', 56) end "
                           "text = table.concat (t, '\\n')"))
        {
            state.SkipWithError ("the text could not be made");
            return;
        }

        // Each line shows its bell as "[BEL]": four more characters.
        const int shown = lines * (64 + 4);

        for (auto _ : state)
        {
            state.PauseTiming();
            console.getOutputDocument().replaceAllContent ({});
            console.getOutputDocument().clearUndoHistory();
            state.ResumeTiming();

            lua.runCode ("console (text)");
            emptyMessageQueue();

            if (console.getOutputDocument().getNumCharacters() != shown)
            {
                state.SkipWithError ("the console shows another text");
                break;
            }
        }

        state.SetItemsProcessed (state.iterations() * (int64_t) lines * 64);
    }
}

BENCHMARK (BM_ConsoleText)->Arg (64 << 10)->Arg (256 << 10)->Arg (1 << 20)->Arg (4 << 20)
    ->Unit (benchmark::kMillisecond);
