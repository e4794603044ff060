#include "TreskFuzzSupport.h"

#include "TreskHeadless.h"
#include "TreskScriptedClipboard.h"
#include "TreskScriptedDialogs.h"
#include "TreskScriptedHostEnvironment.h"
#include "TreskScriptedLauncher.h"

#include "app/TreskProgramShell.h"
#include "foundation/TreskIds.h"
#include "manager/TreskManager.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"

#include <cstdlib>

namespace
{
    struct World
    {
        World()
        {
            home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getNonexistentChildFile ("tresk-fuzz-", "", false);
            home.createDirectory();

            // Set before the framework and the manager start, so that paths they derive from these
            // variables fall inside the new folder.
            for (auto* name : { "HOME", "XDG_CONFIG_HOME", "TMPDIR" })
                setenv (name, home.getFullPathName().toRawUTF8(), 1);

            TreskHeadless::nameNoDisplayWhenUnset();

            juce = new juce::ScopedJuceInitialiser_GUI();

            // Installed before the manager exists, so that its construction already finds the
            // scripted versions.
            TreskDialogs::install (std::make_unique<TreskScriptedDialogs>());
            TreskClipboard::install (std::make_unique<TreskScriptedClipboard>());
            TreskLauncher::install (std::make_unique<TreskScriptedLauncher>());
            TreskHostEnvironment::install (std::make_unique<TreskScriptedHostEnvironment>());

            manager = new TreskManager (TreskProgramShell::create());

            // Scripts inside fuzzed panels are not run: what a script may do is not a reader's.
            manager->getManagerTree().setProperty (TreskIds::treskLuaDisabled, true, nullptr);
        }

        juce::File home;
        juce::ScopedJuceInitialiser_GUI* juce = nullptr;   // never deleted: the process ends with it
        TreskManager* manager = nullptr;
        TreskPanel* panel = nullptr;
    };

    World& world()
    {
        // Allocated once and never deleted, so no destructor runs against a framework that is
        // shutting down at exit.
        static World* w = new World();
        return *w;
    }
}

juce::ValueTree TreskFuzz::modulatorTree (const juce::String& name, const juce::Identifier& uiType, int messageType)
{
    juce::ValueTree widget (TreskIds::component);
    widget.setProperty (TreskIds::uiType, uiType.toString(), nullptr);
    widget.setProperty (TreskIds::componentRectangle, "10 10 60 60", nullptr);

    juce::ValueTree midi (TreskIds::midi);
    midi.setProperty (TreskIds::midiMessageType, messageType, nullptr);

    juce::ValueTree m (TreskIds::modulator);
    m.setProperty (TreskIds::name, name, nullptr);
    m.appendChild (midi, nullptr);
    m.appendChild (widget, nullptr);
    return m;
}

TreskManager& TreskFuzz::manager()
{
    return *world().manager;
}

TreskPanel& TreskFuzz::panel()
{
    auto& w = world();

    // Built once and kept for later inputs, so a change that one input makes to this panel is
    // still there for the next.
    if (w.panel == nullptr)
    {
        juce::ValueTree tree (TreskIds::panel);
        tree.setProperty (TreskIds::name, "Fuzz", nullptr);
        tree.appendChild (TreskFuzz::modulatorTree ("CC", TreskIds::uiSlider, 0), nullptr);
        tree.appendChild (TreskFuzz::modulatorTree ("SysEx", TreskIds::uiSlider, 5), nullptr);
        tree.appendChild (TreskFuzz::modulatorTree ("Multi", TreskIds::uiSlider, 6), nullptr);
        tree.appendChild (TreskFuzz::modulatorTree ("Mapped", TreskIds::uiSlider, 0), nullptr);
        w.panel = w.manager->addPanel (tree);
        pump();
    }

    return *w.panel;
}

TreskModulator& TreskFuzz::modulator (const char* name)
{
    auto* m = panel().getModulatorByName (name);
    // The name comes from the target, not from the input; an unknown one stops the run at once.
    if (m == nullptr)
        std::abort();
    return *m;
}

juce::String TreskFuzz::rawText (const uint8_t* data, size_t size)
{
    std::string bytes (reinterpret_cast<const char*> (data), size);
    // Cuts at the first zero byte: the five bytes "ab", 0, "cd" give "ab". Measuring the
    // std::string copy is what makes strlen stop, since the input itself need not end in a zero.
    bytes.resize (std::strlen (bytes.c_str()));
    const auto* start = bytes.c_str();

    // The same-type copy keeps the bytes exactly as they are.
    return juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (start + bytes.size()));
}

juce::File TreskFuzz::scratchFile (const uint8_t* data, size_t size, const juce::String& extension)
{
    // One name per extension, so each call replaces the content of the one before.
    const auto file = world().home.getChildFile ("input." + extension);
    file.replaceWithData (data, size);
    return file;
}

void TreskFuzz::openAndClose (const juce::File& file)
{
    auto& m = manager();
    const int before = m.getNumPanels();
    m.openPanelFromFile (file);
    pump();

    // Closes from the end down to the earlier count, which leaves the shared panel open if it was
    // there before. When the file opened nothing, the loop doesn't run.
    while (m.getNumPanels() > before)
    {
        auto* opened = m.getPanel (m.getNumPanels() - 1);
        m.removePanel (opened->getEditor (false));

        // The same panel is still last, so removal had no effect; without this exit the loop would
        // never end.
        if (m.getNumPanels() > before && m.getPanel (m.getNumPanels() - 1) == opened)
            break;
    }

    TreskScriptedDialogs::get().records.clear();
}

void TreskFuzz::pump()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}
