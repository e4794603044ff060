#pragma once

#include <juce_core/juce_core.h>
#include "foundation/TreskSeam.h"

/** Where the program runs: standalone or inside a plug-in host, which module
    holds it, and the user's folders. */
class TreskHostEnvironment : public TreskSeam<TreskHostEnvironment>
{
public:
    virtual ~TreskHostEnvironment() = default;

    virtual bool isStandalone() = 0;

    /** The executable, or the plug-in file inside a host. */
    virtual juce::File getModuleFile() = 0;

    /** "TreskX" inside the configuration folder. */
    virtual juce::File getSettingsFolder() = 0;

    /** The desktop folder, created when missing. */
    virtual juce::File getDesktopFolder() = 0;

    virtual juce::File getDocumentsFolder() = 0;
    virtual juce::File getTemporaryFolder() = 0;
};
