// A custom component painted by its script: 200 x 200, 500 calls of the
// graphics context per paint (setColour, fillRect with four integers,
// drawText with a Rectangle, in turn), one snapshot per iteration, against a
// component whose paint makes the same calls in C++. Both are painted once
// before the timing (the first paint fills the glyph caches that the second
// then finds), then in every iteration of one fixed run; the median of the
// iterations' ratios is the figure (goal: at most 2), so that a shared
// machine's changing load does not decide it.
#include <benchmark/benchmark.h>

#include "TreskBenchmarkClock.h"
#include "TreskBenchmarkHome.h"
#include "TreskBenchmarkMedian.h"

#include "app/TreskProgramShell.h"
#include "foundation/TreskIds.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "manager/TreskManager.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "widgets/TreskComponent.h"

#include <algorithm>
#include <memory>
#include <string>

namespace
{
    constexpr int callsPerPaint = 500;
    constexpr int size = 200;

    /** The colours, areas and placements both paints use. */
    struct Palette
    {
        static juce::Colour colour (int i)            { return juce::Colour (0xff000000u + (juce::uint32) i * 0x0f0f0fu); }
        static juce::Rectangle<int> area (int i)      { return { (i * 13) % 180, (i * 29) % 180, 20, 16 }; }
        static juce::Rectangle<int> box (int i)       { return { (i * 17) % 170, (i * 7) % 180, 30, 14 }; }
    };

    const char* const paintScript = R"lua(
        colours, areas = {}, {}
        for i = 0, 15 do colours[i] = Colour(0xff000000 + i * 0x0f0f0f) end
        for i = 0, 15 do areas[i] = Rectangle((i * 17) % 170, (i * 7) % 180, 30, 14) end
        centred = Justification(Justification.centred)

        function benchPaint (c, g)
            for i = 0, 499 do
                local k = i % 3
                if k == 0 then
                    g:setColour(colours[i % 16])
                elseif k == 1 then
                    g:fillRect((i * 13) % 180, (i * 29) % 180, 20, 16)
                else
                    g:drawText('Tresk', areas[i % 16], centred, false)
                end
            end
        end
    )lua";

    /** The same calls, made by the framework's own paint. */
    struct NativePaint : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            for (int i = 0; i < callsPerPaint; ++i)
            {
                switch (i % 3)
                {
                    case 0:  g.setColour (Palette::colour (i % 16)); break;
                    case 1:  g.fillRect (Palette::area (i)); break;
                    default: g.drawText ("Tresk", Palette::box (i % 16), juce::Justification::centred, false); break;
                }
            }
        }
    };

    void BM_ScriptPaint (benchmark::State& state)
    {
        TreskBenchmarkHome home ("tresk-bench-paint");
        TreskManager manager { TreskProgramShell::create() };
        auto panel = std::make_unique<TreskPanel> (manager, "Bench");
        panel->setRestoreState (false);
        auto& lua = *panel->getLuaManager();

        auto& methods = lua.getMethodManager();
        methods.addMethod ({}, "benchPaint", paintScript, {}, juce::Uuid(), false);

        auto* modulator = panel->createNewModulator (TreskIds::uiCustomComponent);
        juce::ValueTree saved (TreskIds::component);
        saved.setProperty (TreskIds::uiType, TreskIds::uiCustomComponent.toString(), nullptr);
        saved.setProperty (TreskIds::componentRectangle, "0 0 200 200", nullptr);
        saved.setProperty (TreskIds::componentLabelVisible, false, nullptr);
        saved.setProperty (TreskIds::uiCustomPaintCallback, "benchPaint", nullptr);
        modulator->replaceComponent (saved);
        auto* scripted = modulator->getComponent();

        // The widget goes before its panel.
        struct Release { TreskModulator* m; ~Release() { m->setComponent (nullptr); } } release { modulator };

        if (scripted == nullptr || methods.getMethod ("benchPaint") == nullptr || ! methods.getMethod ("benchPaint")->isValid())
        {
            state.SkipWithError ("the scripted component did not build");
            return;
        }

        scripted->setSize (size, size);

        NativePaint native;
        native.setSize (size, size);

        scripted->createComponentSnapshot (scripted->getLocalBounds(), false);
        native.createComponentSnapshot (native.getLocalBounds(), false);

        std::vector<double> scriptTimes, nativeTimes, ratios;

        for (auto _ : state)
        {
            auto start = std::chrono::steady_clock::now();
            const auto painted = scripted->createComponentSnapshot (scripted->getLocalBounds(), false);
            scriptTimes.push_back (treskSecondsSince (start));

            start = std::chrono::steady_clock::now();
            const auto reference = native.createComponentSnapshot (native.getLocalBounds(), false);
            nativeTimes.push_back (treskSecondsSince (start));
            ratios.push_back (scriptTimes.back() / std::max (1.0e-9, nativeTimes.back()));

            benchmark::DoNotOptimize (painted.getPixelAt (100, 100));
            benchmark::DoNotOptimize (reference.getPixelAt (100, 100));
        }

        if (! methods.getMethod ("benchPaint")->isValid())
        {
            state.SkipWithError ("the paint method failed");
            return;
        }

        const auto scriptMedian = treskMedianOf (scriptTimes);
        const auto nativeMedian = treskMedianOf (nativeTimes);
        const auto ratio = treskMedianOf (ratios);

        state.counters["script_ms"] = scriptMedian * 1.0e3;
        state.counters["native_ms"] = nativeMedian * 1.0e3;
        state.counters["ratio"] = ratio;
        state.SetItemsProcessed (state.iterations() * callsPerPaint);

        if (ratio > 2.0)
        {
            static std::string error;
            error = "the script's paint takes " + std::to_string (ratio) + " times the native one (goal: at most 2; "
                  + std::to_string (scriptMedian * 1.0e3) + " ms against " + std::to_string (nativeMedian * 1.0e3) + " ms)";
            state.SkipWithError (error.c_str());
        }
    }
}

// One run of a fixed length: a first, shorter run that found the goal missed
// would end the case with its figure.
BENCHMARK (BM_ScriptPaint)->Unit (benchmark::kMillisecond)->Iterations (300);
