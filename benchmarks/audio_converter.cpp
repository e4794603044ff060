// The audio sample converter turning 16-bit sample bytes into a one-channel
// buffer, for 4,096 and for 1,048,576 samples: the time per sample at the
// large size should be at most 1.5 times that at the small one (the work is
// one pass over the bytes). The large case also converts as many samples in
// blocks of the small size right after each of its iterations, and takes the
// median of the ratios of those pairs, so that a shared machine's changing
// load does not decide the ratio.
#include <benchmark/benchmark.h>

#include "TreskBenchmarkMedian.h"
#include "TreskThreadClock.h"

#include "lua/TreskLuaAudioConverter.h"

#include <string>
#include <vector>

namespace
{
    constexpr int smallSamples = 4096;
    constexpr int largeSamples = 1048576;

    struct ConverterBench
    {
        explicit ConverterBench (int samples)
            : bytes ((size_t) samples * 2), buffer (1, samples), smallBuffer (1, smallSamples),
              smallBytes ((size_t) smallSamples * 2)
        {
            auto* data = static_cast<juce::uint8*> (bytes.getData());
            for (size_t i = 0; i < bytes.getSize(); ++i)
                data[i] = (juce::uint8) (i * 37 + 11);

            smallBytes.copyFrom (bytes.getData(), 0, smallBytes.getSize());
        }

        /** CPU seconds of one conversion of every sample. */
        double convert()
        {
            const auto start = threadSeconds();
            converter.convertInt16 (bytes, buffer, buffer.getNumSamples(), 1, true);
            const auto seconds = threadSeconds() - start;
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            return seconds;
        }

        /** CPU seconds of converting the same number of samples in blocks of
            the small size. */
        double convertInSmallBlocks (int samples)
        {
            const auto start = threadSeconds();
            for (int done = 0; done < samples; done += smallSamples)
            {
                converter.convertInt16 (smallBytes, smallBuffer, smallSamples, 1, true);
                benchmark::DoNotOptimize (smallBuffer.getReadPointer (0));
            }
            return threadSeconds() - start;
        }

        TreskLuaAudioConverter converter;
        juce::MemoryBlock bytes;
        juce::AudioBuffer<float> buffer, smallBuffer;
        juce::MemoryBlock smallBytes;
    };
}

static void BM_AudioConverterInt16 (benchmark::State& state)
{
    const int n = (int) state.range (0);
    ConverterBench bench (n);
    std::vector<double> ratios;

    bench.convert();   // pages touched once

    for (auto _ : state)
    {
        const double seconds = bench.convert();
        state.SetIterationTime (seconds);

        // As many samples in small blocks, right after: one pair.
        if (n == largeSamples)
            ratios.push_back (seconds / juce::jmax (1.0e-9, bench.convertInSmallBlocks (n)));
    }

    state.SetItemsProcessed (state.iterations() * n);

    if (! ratios.empty())
    {
        const double ratio = treskMedianOf (ratios);
        state.counters["per_sample_ratio_large_to_small"] = ratio;
        if (ratio > 1.5)
            state.SkipWithError (("time per sample at 1048576 / at 4096 is " + std::to_string (ratio)
                                  + ", above 1.5").c_str());
    }
}
BENCHMARK (BM_AudioConverterInt16)->Arg (smallSamples)->Arg (largeSamples)->UseManualTime()->Unit (benchmark::kMicrosecond);
