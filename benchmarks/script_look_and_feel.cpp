// Painting text buttons with a script look-and-feel: an empty one against a
// V4 look that forwards to V2's button drawing (goal: at most 1.10 times the
// time), and a Lua drawButtonBackground per call (goal: at most 3 times
// BM_StoredMethodCall).
#include <benchmark/benchmark.h>

#include "TreskBenchmarkHome.h"

#include "app/TreskProgramShell.h"
#include "lua/TreskLuaManager.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanel.h"
#include "widgets/LookAndFeelBase.h"

#include <luabind/luabind.hpp>

namespace
{
    // The baseline look: everything stays V4's except the two button methods, which go to V2's
    // drawing, so a difference from the script look lies outside the drawing code itself.
    struct ReferenceLook : juce::LookAndFeel_V4
    {
        void drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour& c, bool o, bool d) override
        {
            // The qualified name turns off virtual dispatch; a plain call would land in this
            // override again and recurse without end.
            juce::LookAndFeel_V2::drawButtonBackground (g, b, c, o, d);
        }

        void drawButtonText (juce::Graphics& g, juce::TextButton& b, bool o, bool d) override
        {
            juce::LookAndFeel_V2::drawButtonText (g, b, o, d);
        }
    };

    /** Buttons of 80 x 24 with the look, painted one after another into one image. */
    struct Buttons
    {
        // The buttons refer to the look without owning it, so callers must declare the look first
        // and let it die last.
        Buttons (int count, juce::LookAndFeel& look)
        {
            for (int i = 0; i < count; ++i)
            {
                auto* b = buttons.add (new juce::TextButton ("Button " + juce::String (i)));
                b->setSize (80, 24);
                b->setLookAndFeel (&look);
            }
        }

        // Runs before the members are destroyed, so each button lets go of the look while both
        // still exist.
        ~Buttons()
        {
            for (auto* b : buttons)
                b->setLookAndFeel (nullptr);
        }

        // Every button draws at the image's origin, over the one before. Making the graphics
        // context is part of the measured pass, but its cost is spread over all the buttons.
        void paint()
        {
            juce::Graphics g (image);
            for (auto* b : buttons)
                b->paintEntireComponent (g, false);
        }

        juce::OwnedArray<juce::TextButton> buttons;
        juce::Image image { juce::Image::ARGB, 80, 24, true };
    };

    void paintButtons (benchmark::State& state, juce::LookAndFeel& look)
    {
        Buttons buttons (1000, look);
        for (auto _ : state)
            buttons.paint();
        state.SetItemsProcessed (state.iterations() * 1000);
    }

    void BM_ScriptLookEmpty (benchmark::State& state)
    {
        LookAndFeelBase look;
        paintButtons (state, look);
    }

    void BM_ScriptLookReference (benchmark::State& state)
    {
        ReferenceLook look;
        paintButtons (state, look);
    }

    /** One call of a Lua drawButtonBackground, on 200 buttons. */
    void BM_ScriptLookLuaButtonBackground (benchmark::State& state)
    {
        // Declaration order matters: the panel is destroyed before the manager, and the manager
        // before the home.
        TreskBenchmarkHome home ("tresk-bench-look");
        TreskManager manager { TreskProgramShell::create() };
        auto panel = std::make_unique<TreskPanel> (manager, "Bench");
        panel->setRestoreState (false);
        auto& lua = *panel->getLuaManager();

        // The Lua function is empty, so the time is that of the call into the script, not of
        // drawing. The look is a global so that the C++ side can fetch it by name.
        if (! lua.runCode ("lf = LookAndFeel () lf:setMethod ('drawButtonBackground', function (g, b, c, over, down) end)"))
        {
            state.SkipWithError ("the look did not build");
            return;
        }

        // Borrowed from the script: the global keeps the object alive. The lock covers only the
        // lookup, not the timed calls.
        LookAndFeelBase* look = nullptr;
        {
            const TreskScriptLock::ScopedLockType sl (lua.getLock());
            look = luabind::object_cast<LookAndFeelBase*> (luabind::globals (lua.getLuaState())["lf"]);
        }

        // These serve as arguments and supply the image; they are never painted here. Declared
        // after the panel, they detach before the look goes.
        Buttons buttons (200, *look);
        juce::Graphics g (buttons.image);
        const auto colour = juce::Colours::grey;

        for (auto _ : state)
            for (auto* b : buttons.buttons)
                look->drawButtonBackground (g, *b, colour, false, false);

        state.SetItemsProcessed (state.iterations() * 200);
    }
}

BENCHMARK (BM_ScriptLookEmpty)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ScriptLookReference)->Unit (benchmark::kMillisecond);
// One iteration is 200 calls, so 100 us would mean 0.5 us per call.
BENCHMARK (BM_ScriptLookLuaButtonBackground)->Unit (benchmark::kMicrosecond);
