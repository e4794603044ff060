// XML texts full of character references read through TreskXmlLimits::parse,
// as every panel file and script text is: one attribute value of n
// references, a combo's entries joined by line ends, a text node, and n
// small values each with one. The argument is n; the time per reference
// (items per second counts references) should not grow with it, and the
// fitted complexity should come out as O(N). The framework's parser alone
// took the square of n for the first two (a minute for 300,000).
#include <benchmark/benchmark.h>

#include "foundation/TreskUtilities.h"

#include <string>

namespace
{
    enum class Shape { oneValue, comboEntries, textNode, manyValues };

    juce::String referenceText (Shape shape, int n)
    {
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

        switch (shape)
        {
            case Shape::oneValue:
                s += "<panel notes=\"";
                for (int i = 0; i < n; ++i)
                    s += "a&#10;";
                s += "\"/>";
                break;

            case Shape::comboEntries:
                s += "<panel><modulator name=\"m\"><component uiType=\"uiCombo\" uiComboContent=\"";
                for (int i = 0; i < n; ++i)
                    s += "item " + std::to_string (i) + "&#13;&#10;";
                s += "\"/></modulator></panel>";
                break;

            case Shape::textNode:
                s += "<panel>";
                for (int i = 0; i < n; ++i)
                    s += "a &amp; b&#10;";
                s += "</panel>";
                break;

            case Shape::manyValues:
                s += "<panel>";
                for (int i = 0; i < n; ++i)
                    s += "<m v=\"x&quot;" + std::to_string (i) + "&quot;\"/>";
                s += "</panel>";
                break;
        }

        return juce::String::fromUTF8 (s.data(), (int) s.size());
    }

    void readReferences (benchmark::State& state, Shape shape)
    {
        const auto n = (int) state.range (0);
        const auto text = referenceText (shape, n);

        for (auto _ : state)
        {
            auto element = TreskXmlLimits::parse (text);
            if (element == nullptr)
            {
                state.SkipWithError ("the text did not read");
                return;
            }
            benchmark::DoNotOptimize (element.get());
        }

        state.SetItemsProcessed (state.iterations() * n);
        state.SetBytesProcessed (state.iterations() * (int64_t) text.getNumBytesAsUTF8());
        state.SetComplexityN (n);
    }

    void BM_XmlOneValueOfReferences (benchmark::State& state)     { readReferences (state, Shape::oneValue); }
    void BM_XmlComboEntries (benchmark::State& state)             { readReferences (state, Shape::comboEntries); }
    void BM_XmlTextNodeOfReferences (benchmark::State& state)     { readReferences (state, Shape::textNode); }
    void BM_XmlManyValuesWithAReference (benchmark::State& state) { readReferences (state, Shape::manyValues); }
}

BENCHMARK (BM_XmlOneValueOfReferences)->RangeMultiplier (3)->Range (10000, 810000)->Unit (benchmark::kMillisecond)->Complexity();
BENCHMARK (BM_XmlComboEntries)->RangeMultiplier (3)->Range (10000, 270000)->Unit (benchmark::kMillisecond)->Complexity();
BENCHMARK (BM_XmlTextNodeOfReferences)->RangeMultiplier (3)->Range (10000, 270000)->Unit (benchmark::kMillisecond)->Complexity();
BENCHMARK (BM_XmlManyValuesWithAReference)->RangeMultiplier (3)->Range (10000, 270000)->Unit (benchmark::kMillisecond)->Complexity();
