#include "app/TreskApplication.h"
#include "app/TreskDisplaySession.h"
#include "app/TreskJuceDialogs.h"
#include "app/TreskLinuxHostEnvironment.h"
#include "app/TreskPosixLauncher.h"
#include "app/TreskSystemClipboard.h"
#include "foundation/TreskLog.h"

int main (int argc, char* argv[])
{
    // The program's real services, in place before anything can use them.
    TreskDialogs::install (std::make_unique<TreskJuceDialogs>());
    TreskClipboard::install (std::make_unique<TreskSystemClipboard>());
    TreskLauncher::install (std::make_unique<TreskPosixLauncher>());
    TreskHostEnvironment::install (std::make_unique<TreskLinuxHostEnvironment>());

    // Before the framework connects to the display.
    TreskDisplaySession::prepare();

    juce::JUCEApplicationBase::createInstance = &createTreskApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
