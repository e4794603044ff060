// Received MIDI from the port to the modulator's value and to its slider on
// screen, end to end: panels of 2,000 modulators with sliders, the input
// thread and the program's message loop running, messages injected on the
// loopback port "Loop A" from a thread of their own. Each stream runs for a
// few seconds after a short warm-up of the same stream; the counters are the
// median, 99th percentile and maximum latency of each road in microseconds.
#include <benchmark/benchmark.h>

#include "TreskBenchmarkHome.h"
#include "TreskMidiLatencyRig.h"

#include <memory>

#if TRESK_TEST_HOOKS

namespace
{
    constexpr int numModulators = 2000;
    constexpr double streamSeconds = 4.0;
    constexpr double warmUpSeconds = 0.3;

    void measure (benchmark::State& state, TreskMidiLatencyRig::Stream stream)
    {
        TreskBenchmarkHome home { "tresk_bench" };
        auto rig = std::make_unique<TreskMidiLatencyRig> (numModulators);
        rig->run (stream, warmUpSeconds);

        TreskMidiLatencyRig::Result result;
        for (auto _ : state)
            result = rig->run (stream, streamSeconds);

        rig.reset();

        if (! result.complete)
            state.SkipWithError ("not every message reached its slider in time");

        state.counters["value_p50_us"] = result.value.p50;
        state.counters["value_p99_us"] = result.value.p99;
        state.counters["value_max_us"] = result.value.max;
        state.counters["widget_p50_us"] = result.widget.p50;
        state.counters["widget_p99_us"] = result.widget.p99;
        state.counters["widget_max_us"] = result.widget.max;
        state.counters["input_cpu_us_per_msg"] = result.inputCpuPerMessage;
        state.counters["loop_cpu_us_per_msg"] = result.loopCpuPerMessage;
        state.counters["messages"] = result.controllers;
        state.counters["superseded"] = result.superseded;
    }
}

static void BM_MidiLatencySteady (benchmark::State& state)
{
    measure (state, TreskMidiLatencyRig::Stream::steady);
}
BENCHMARK (BM_MidiLatencySteady)->Iterations (1)->Unit (benchmark::kMillisecond);

static void BM_MidiLatencySysex (benchmark::State& state)
{
    measure (state, TreskMidiLatencyRig::Stream::sysex);
}
BENCHMARK (BM_MidiLatencySysex)->Iterations (1)->Unit (benchmark::kMillisecond);

static void BM_MidiLatencyBurst (benchmark::State& state)
{
    measure (state, TreskMidiLatencyRig::Stream::burst);
}
BENCHMARK (BM_MidiLatencyBurst)->Iterations (1)->Unit (benchmark::kMillisecond);

#endif
