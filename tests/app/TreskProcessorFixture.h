/*
 * Gives each processor test a temporary home, a scripted host environment posing as the standalone
 * program, and a key check that answers false. Setup saves the global key check before replacing
 * it, and teardown puts it back and resets the environment, so the next test does not inherit
 * them.
 */
#pragma once

#include "TreskTestHarness.h"
#include "TreskScriptedDialogs.h"
#include "TreskScriptedHostEnvironment.h"

#include "app/TreskProcessor.h"
#include "foundation/TreskIds.h"
#include "manager/TreskManager.h"
#include "midi_devices/LoopbackMidiPortBackend.h"

/** A fresh home with the program "tresk" in its "bin" folder, no keys held,
    no log left over from an earlier test, and processors over loopback ports. */
class TreskProcessorTestBase : public TreskTempHomeTest
{
protected:
    void SetUp() override
    {
        TreskTempHomeTest::SetUp();
        dropLog();
        host().standalone = true;
        host().moduleFile = home.getChildFile ("bin").getChildFile ("tresk");
        /* Only the folder is made, not the program file; overridesFile() names a file in the same
           folder. */
        host().moduleFile.getParentDirectory().createDirectory();
        savedKeys = TreskProcessor::resetKeysHeld();
        TreskProcessor::resetKeysHeld() = [] { return false; };
        TreskScriptedDialogs::get().records.clear();
    }

    void TearDown() override
    {
        TreskProcessor::resetKeysHeld() = savedKeys;
        dropLog();
        host().standalone = true;
        host().moduleFile = juce::File();
        TreskTempHomeTest::TearDown();
    }

    static void dropLog()
    {
        delete TreskLog::getInstance();
    }

    static TreskScriptedHostEnvironment& host()
    {
        /* The reference cast throws std::bad_cast when another environment is installed, so a
           wrong setup fails at once. */
        return dynamic_cast<TreskScriptedHostEnvironment&> (TreskHostEnvironment::get());
    }

    static std::unique_ptr<TreskProcessor> makeProcessor()
    {
        return std::make_unique<TreskProcessor> (std::make_unique<LoopbackMidiPortBackend>());
    }

    juce::File overridesFile() const { return home.getChildFile ("bin").getChildFile ("tresk.overrides"); }

private:
    std::function<bool()> savedKeys;
};
