// 2,000 sent MIDI lines of 60 characters handed to a visible MIDI monitor
// whose output view holds 8,192 or 65,535 characters before it is emptied.
// A line must cost about the same whatever the view holds: the time per
// line at 65,535 may be at most twice the time at 8,192.
#include <benchmark/benchmark.h>

#include "TreskBenchmarkHome.h"

#include "app/TreskProgramShell.h"
#include "foundation/TreskLog.h"
#include "foundation/TreskIds.h"
#include "manager/TreskManager.h"
#include "midi_devices/TreskMIDIMon.h"

namespace
{
    constexpr int monitorLines = 2000;

    void BM_MidiMonitor (benchmark::State& state)
    {
        TreskBenchmarkHome home { "tresk-bench-midi-monitor" };
        TreskManager manager { TreskProgramShell::create() };
        manager.getManagerTree().setProperty (TreskIds::treskMidiMonOutputBufferSize, (int) state.range (0), nullptr);

        TreskLogMessage message;
        message.level = TreskLog::MidiOut;
        message.time = juce::Time::currentTimeMillis();
        message.message = " Dev:[Loop A[JUCE]] [Controller] Ch:[ 1] No:[   7] Val:[ 64]";
        message.message = message.message.paddedRight (' ', 60).substring (0, 60);

        for (auto _ : state)
        {
            state.PauseTiming();
            auto monitor = std::make_unique<TreskMIDIMon> (manager);
            monitor->setVisible (true);
            state.ResumeTiming();

            for (int i = 0; i < monitorLines; ++i)
                monitor->messageLogged (message);

            state.PauseTiming();
            monitor.reset();
            state.ResumeTiming();
        }

        state.SetItemsProcessed (state.iterations() * monitorLines);
        state.counters["seconds_per_line"] = benchmark::Counter ((double) state.iterations() * monitorLines,
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

BENCHMARK (BM_MidiMonitor)->Arg (8192)->Arg (65535)->Unit (benchmark::kMillisecond);
