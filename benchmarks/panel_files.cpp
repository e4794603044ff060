// Writing and reading panel files of every form, for panels of 1,000 and
// 10,000 slider modulators with ten script methods. Building the panel and
// writing the file to read happen outside the timed loop.
#include <benchmark/benchmark.h>

#include "app/TreskProgramShell.h"
#include "foundation/TreskIds.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "manager/TreskManager.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"

#include <cstdlib>

namespace
{
    /** A private home for the settings and resource folders panels make. */
    const juce::File& benchmarkHome()
    {
        // The lambda runs once, on the first call, and later calls return the same folder. The
        // environment it changes belongs to the whole process and stays changed for benchmarks
        // that run afterwards.
        static const juce::File home = []
        {
            // The temp folder is looked up before TMPDIR is redirected below, so the new home lies
            // in the system's temp folder and not inside itself.
            auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getNonexistentChildFile ("tresk-bench-files", "", false);
            folder.createDirectory();
            for (auto* name : { "HOME", "XDG_CONFIG_HOME", "TMPDIR" })
                ::setenv (name, folder.getFullPathName().toRawUTF8(), 1);
            return folder;
        }();
        return home;
    }

    /** A slider modulator's tree with the properties a saved panel carries. */
    juce::ValueTree sliderTemplate (TreskPanel& panel)
    {
        // The modulator made here stays in the panel. Only a copy of its tree is returned, which
        // is why the caller counts one modulator as already present.
        auto* modulator = panel.createNewModulator (TreskIds::uiSlider);
        modulator->replaceComponentType (TreskIds::uiSlider);
        // A juce::ValueTree is a handle to shared data. Without the deep copy, the properties
        // added below would also land in the live modulator.
        auto tree = modulator->getObjectTree().createCopy();

        auto component = tree.getChildWithName (TreskIds::component);
        if (! component.isValid())
        {
            component = juce::ValueTree (TreskIds::component);
            tree.appendChild (component, nullptr);
        }

        // Fallback values only: the loop below skips an id the component already has, so what the
        // panel itself set is kept. They bring each slider up to a full set of properties, since
        // file size and parse time depend on them.
        const std::pair<const juce::Identifier*, juce::var> extra[] = {
            { &TreskIds::uiType, "uiSlider" }, { &TreskIds::componentRectangle, "120 48 64 80" },
            { &TreskIds::componentVisibleName, "Cutoff" }, { &TreskIds::componentLabelFont, "<Sans-Serif>;12;0;0;0;0;1;3" },
            { &TreskIds::componentLabelColour, "ff000000" }, { &TreskIds::componentLabelHeight, 14 },
            { &TreskIds::componentLabelVisible, true }, { &TreskIds::componentLayerUid, "a1b2c3" },
            { &TreskIds::componentGroupName, "" }, { &TreskIds::componentSnapSize, 0 },
            { &TreskIds::uiSliderStyle, "RotaryVerticalDrag" }, { &TreskIds::uiSliderMin, 0 },
            { &TreskIds::uiSliderMax, 127 }, { &TreskIds::uiSliderInterval, 1 },
            { &TreskIds::uiSliderValuePosition, 2 }, { &TreskIds::uiSliderValueHeight, 12 },
            { &TreskIds::uiSliderValueWidth, 64 }, { &TreskIds::uiSliderRotaryOutlineColour, "ff0000ff" },
            { &TreskIds::uiSliderRotaryFillColour, "ff0000ff" }, { &TreskIds::uiSliderThumbColour, "ffff0000" },
            { &TreskIds::uiSliderValueTextColour, "ff000000" }, { &TreskIds::uiSliderValueBgColour, "ffffffff" },
            { &TreskIds::uiSliderTrackColour, "ff0f0f0f" }, { &TreskIds::uiSliderValueFont, "<Sans-Serif>;12;0;0;0;0;1;3" },
            { &TreskIds::uiSliderVelocitySensitivity, 1.0 }, { &TreskIds::uiSliderMouseWheelInterval, 1 },
            { &TreskIds::uiSliderDoubleClickValue, 0 }, { &TreskIds::uiSliderDecimalPlaces, 0 },
        };

        for (const auto& [id, value] : extra)
            if (! component.hasProperty (*id))
                component.setProperty (*id, value, nullptr);

        return tree;
    }

    struct BenchmarkPanel
    {
        // Builds a panel with numModulators sliders by appending copied trees directly, rather
        // than calling createNewModulator for each.
        explicit BenchmarkPanel (int numModulators)
        {
            // Must come before the manager is created, so that folders looked up from the
            // environment already resolve to the private home.
            benchmarkHome();
            manager = std::make_unique<TreskManager> (TreskProgramShell::create());
            panel = std::make_unique<TreskPanel> (*manager, "Benchmark");

            const auto prototype = sliderTemplate (*panel);
            auto tree = panel->getObjectTree();

            // Starts at 1 because sliderTemplate left one modulator behind: for 1,000 the loop
            // appends 999 copies, the last named "modulator-999".
            for (int i = 1; i < numModulators; ++i)
            {
                // A tree node can have only one parent, so each append needs a copy of its own.
                auto copy = prototype.createCopy();
                copy.setProperty (TreskIds::name, "modulator-" + juce::String (i), nullptr);
                copy.setProperty (TreskIds::vstIndex, i, nullptr);
                tree.appendChild (copy, nullptr);
            }

            auto& methods = panel->getLuaManager()->getMethodManager();
            for (int i = 0; i < 10; ++i)
            {
                const auto name = "method" + juce::String (i);
                // The method count stays at ten for both panel sizes, so the difference between
                // them comes from the modulators. A default-built juce::Uuid is a new random id,
                // not the null one, so each call passes a different id.
                methods.addMethod ({}, name, "function " + name + "(mod, value)\n\tconsole(\"value \" .. value)\n\treturn value\nend",
                                   {}, juce::Uuid(), false);
            }

            // Each instance gets an unused folder name, so one case cannot read or overwrite
            // another's file.
            folder = benchmarkHome().getNonexistentChildFile ("files", "", false);
            folder.createDirectory();
        }

        ~BenchmarkPanel()
        {
            // The panel was built with a reference to the manager, so it goes first. The folder is
            // deleted once both are gone.
            panel.reset();
            manager.reset();
            folder.deleteRecursively();
        }

        // Returns the save function's error text; callers take an empty string as success.
        juce::String write (const juce::File& file, bool xml, bool compressed)
        {
            return xml ? TreskPanel::savePanelXml (file, panel.get(), compressed)
                       : TreskPanel::savePanelBin (file, panel.get(), compressed);
        }

        std::unique_ptr<TreskManager> manager;
        std::unique_ptr<TreskPanel> panel;
        juce::File folder;
    };

    // Times repeated saves of one panel to the same path, so rounds after the first write over an
    // existing file.
    void writeCase (benchmark::State& state, bool xml, bool compressed)
    {
        BenchmarkPanel bench ((int) state.range (0));
        const auto file = bench.folder.getChildFile ("bench." + TreskPanel::getPanelFileExtension (xml, compressed));

        for (auto _ : state)
        {
            const auto error = bench.write (file, xml, compressed);
            if (error.isNotEmpty())
            {
                state.SkipWithError (error.toRawUTF8());
                break;
            }
        }

        // The size is read from disk after the loop and multiplied by the rounds. For compressed
        // forms these are compressed bytes, so compare forms by time rather than by bytes per
        // second.
        state.SetBytesProcessed ((int64_t) state.iterations() * file.getSize());
        state.counters["fileBytes"] = (double) file.getSize();
    }

    // Saves the panel once, untimed, then times openPanel on that file. A failed save ends the
    // case before the loop, as there would be nothing valid to read.
    void readCase (benchmark::State& state, bool xml, bool compressed)
    {
        BenchmarkPanel bench ((int) state.range (0));
        const auto file = bench.folder.getChildFile ("bench." + TreskPanel::getPanelFileExtension (xml, compressed));
        const auto error = bench.write (file, xml, compressed);
        if (error.isNotEmpty())
        {
            state.SkipWithError (error.toRawUTF8());
            return;
        }

        // Taken from the live panel's tree rather than from numModulators, because the tree may
        // hold children other than modulators.
        const int expectedChildren = bench.panel->getObjectTree().getNumChildren();

        for (auto _ : state)
        {
            const auto tree = TreskPanel::openPanel (file);
            // A read that failed or stopped early would look fast, so the count is checked each
            // round. It covers direct children only, not their properties.
            if (tree.getNumChildren() != expectedChildren)
            {
                state.SkipWithError ("the panel did not come back whole");
                break;
            }
            benchmark::DoNotOptimize (tree);
        }

        state.SetBytesProcessed ((int64_t) state.iterations() * file.getSize());
        state.counters["fileBytes"] = (double) file.getSize();
    }
}

// The two flags are xml and compressed, in that order, and must agree with the case's name.
static void BM_PanelFileWriteXml (benchmark::State& state)              { writeCase (state, true, false); }
static void BM_PanelFileWriteXmlCompressed (benchmark::State& state)    { writeCase (state, true, true); }
static void BM_PanelFileWriteBinary (benchmark::State& state)           { writeCase (state, false, false); }
static void BM_PanelFileWriteBinaryCompressed (benchmark::State& state) { writeCase (state, false, true); }
static void BM_PanelFileReadXml (benchmark::State& state)               { readCase (state, true, false); }
static void BM_PanelFileReadXmlCompressed (benchmark::State& state)     { readCase (state, true, true); }
static void BM_PanelFileReadBinary (benchmark::State& state)            { readCase (state, false, false); }
static void BM_PanelFileReadBinaryCompressed (benchmark::State& state)  { readCase (state, false, true); }

// Sizes ten times apart show growth: a form whose cost is linear in the modulators takes about ten
// times as long at 10,000. The macro ends without a semicolon, so each use supplies it.
#define TRESK_PANEL_FILE_SIZES(name) \
    BENCHMARK (name)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond)

TRESK_PANEL_FILE_SIZES (BM_PanelFileWriteXml);
TRESK_PANEL_FILE_SIZES (BM_PanelFileWriteXmlCompressed);
TRESK_PANEL_FILE_SIZES (BM_PanelFileWriteBinary);
TRESK_PANEL_FILE_SIZES (BM_PanelFileWriteBinaryCompressed);
TRESK_PANEL_FILE_SIZES (BM_PanelFileReadXml);
TRESK_PANEL_FILE_SIZES (BM_PanelFileReadXmlCompressed);
TRESK_PANEL_FILE_SIZES (BM_PanelFileReadBinary);
TRESK_PANEL_FILE_SIZES (BM_PanelFileReadBinaryCompressed);
