#include "app/TreskJuceDialogs.h"
#include "app/TreskLinuxHostEnvironment.h"
#include "app/TreskPosixLauncher.h"
#include "app/TreskProcessor.h"
#include "app/TreskSystemClipboard.h"

#include <mutex>

// The plug-in wrappers make every instance through this function. The
// module's own services are put in place before its first processor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    static std::once_flag servicesInstalled;
    std::call_once (servicesInstalled, []
    {
        TreskDialogs::install (std::make_unique<TreskJuceDialogs>());
        TreskClipboard::install (std::make_unique<TreskSystemClipboard>());
        TreskLauncher::install (std::make_unique<TreskPosixLauncher>());
        TreskHostEnvironment::install (std::make_unique<TreskLinuxHostEnvironment>());
    });

    return new TreskProcessor();
}
