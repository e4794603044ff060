// The benchmarks run on the message thread, with the same scripted seams as
// the tests, so no case can open a real dialog or launch a program.
#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "TreskScriptedClipboard.h"
#include "TreskScriptedDialogs.h"
#include "TreskScriptedHostEnvironment.h"
#include "TreskScriptedLauncher.h"

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    juce::ScopedJuceInitialiser_GUI juce;
    TreskDialogs::install (std::make_unique<TreskScriptedDialogs>());
    TreskClipboard::install (std::make_unique<TreskScriptedClipboard>());
    TreskLauncher::install (std::make_unique<TreskScriptedLauncher>());
    TreskHostEnvironment::install (std::make_unique<TreskScriptedHostEnvironment>());

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    TreskDialogs::install (nullptr);
    TreskClipboard::install (nullptr);
    TreskLauncher::install (nullptr);
    TreskHostEnvironment::install (nullptr);
    return 0;
}
