// 1,000 WARN lines delivered to a shown log viewer that already holds 1,000
// or 50,000 lines. A viewer left open for hours must take new lines as fast
// as a fresh one: the time at 50,000 may be at most twice the time at 1,000.
// The lines of one delivery reach the editor together, as the log hands
// them over in one pass.
#include <benchmark/benchmark.h>

#include "TreskBenchmarkHome.h"

#include "app/TreskChildWindowContainer.h"
#include "app/TreskProgramShell.h"
#include "foundation/TreskLog.h"
#include "app/TreskLogViewer.h"
#include "manager/TreskManager.h"

namespace
{
    constexpr int deliveredLines = 1000;

    void BM_LogViewerAppend (benchmark::State& state)
    {
        TreskBenchmarkHome home { "tresk-bench-log-viewer" };
        TreskManager manager { TreskProgramShell::create() };

        juce::Component window;
        TreskChildWindowContainer container (nullptr);
        auto viewer = std::make_unique<TreskLogViewer> (manager);
        window.addAndMakeVisible (container);
        container.setContent (viewer.get());
        window.setVisible (true);

        TreskLogMessage message;
        message.level = TreskLog::Warn;
        message.time = juce::Time::currentTimeMillis();
        message.message = "a panel's script warns about something it found";

        juce::String held;
        const auto line = TreskLog::formatMessage (message, true) + "\n";
        for (int i = 0; i < (int) state.range (0); ++i)
            held << line;

        for (auto _ : state)
        {
            state.PauseTiming();
            viewer->getDocument().replaceAllContent (held);
            viewer->getDocument().clearUndoHistory();
            viewer->getEditor().moveCaretToEnd (false);
            state.ResumeTiming();

            for (int i = 0; i < deliveredLines; ++i)
                viewer->messageLogged (message);
            viewer->flush();
        }

        if (viewer->getDocument().getNumLines() != (int) state.range (0) + deliveredLines + 1)
            state.SkipWithError ("the viewer holds another number of lines");

        container.setContent (nullptr);
        viewer.reset();

        state.SetItemsProcessed (state.iterations() * deliveredLines);
    }
}

BENCHMARK (BM_LogViewerAppend)->Arg (1000)->Arg (50000)->Unit (benchmark::kMillisecond);
