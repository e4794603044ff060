// The floor for a slider widget: N plain framework sliders, each with the
// style and text box a new uiSlider gets, its own V4 look-and-feel and its
// bounds, made as children of one component. Destruction stays outside the
// timed region.
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "TreskTestHarness.h"

#include <memory>
#include <vector>

namespace
{
    struct BareSlider
    {
        std::unique_ptr<juce::LookAndFeel_V4> look;
        std::unique_ptr<juce::Slider> slider;
    };
}

static void BM_BareFrameworkSlider (benchmark::State& state)
{
    const int n = (int) state.range (0);
    juce::Component parent;
    parent.setSize (1000, 1000);

    for (auto _ : state)
    {
        std::vector<BareSlider> made;
        made.reserve ((size_t) n);

        for (int i = 0; i < n; ++i)
        {
            BareSlider s;
            s.look = std::make_unique<juce::LookAndFeel_V4>();
            s.slider = std::make_unique<juce::Slider> (juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxBelow);
            s.slider->setLookAndFeel (s.look.get());
            s.slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 64, 10);
            s.slider->setBounds ((i % 40) * 24, (i / 40) * 24, 72, 82);
            parent.addAndMakeVisible (*s.slider);
            made.push_back (std::move (s));
        }

        state.PauseTiming();
        parent.removeAllChildren();
        for (auto& s : made)
            s.slider->setLookAndFeel (nullptr);
        made.clear();
        emptyMessageQueue();
        state.ResumeTiming();
    }

    state.SetItemsProcessed (state.iterations() * n);
}
BENCHMARK (BM_BareFrameworkSlider)->Arg (500)->Arg (2000)->Arg (5000)->Unit (benchmark::kMillisecond);
