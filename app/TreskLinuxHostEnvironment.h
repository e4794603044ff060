#pragma once

#include "foundation/TreskHostEnvironment.h"

/** The user folders of a Linux desktop, read from the environment and the
    XDG user-dirs file each time they are asked for. */
class TreskLinuxHostEnvironment : public TreskHostEnvironment
{
public:
    bool isStandalone() override;
    juce::File getModuleFile() override;
    juce::File getSettingsFolder() override;
    juce::File getDesktopFolder() override;
    juce::File getDocumentsFolder() override;
    juce::File getTemporaryFolder() override;

    /** The folder named by an XDG_<name>_DIR line of the user-dirs file, or
        the fallback under the home folder. */
    static juce::File getUserDir (const juce::String& name, const juce::String& fallback);

private:
    static juce::File getHome();
    static juce::File getConfigHome();
};
