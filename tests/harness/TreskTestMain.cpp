#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "TreskScriptedClipboard.h"
#include "TreskScriptedDialogs.h"
#include "TreskScriptedHostEnvironment.h"
#include "TreskScriptedLauncher.h"

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    juce::ScopedJuceInitialiser_GUI juce;

    TreskDialogs::install (std::make_unique<TreskScriptedDialogs>());
    TreskClipboard::install (std::make_unique<TreskScriptedClipboard>());
    TreskLauncher::install (std::make_unique<TreskScriptedLauncher>());
    TreskHostEnvironment::install (std::make_unique<TreskScriptedHostEnvironment>());

    const int result = RUN_ALL_TESTS();

    TreskDialogs::install (nullptr);
    TreskClipboard::install (nullptr);
    TreskLauncher::install (nullptr);
    TreskHostEnvironment::install (nullptr);
    return result;
}
