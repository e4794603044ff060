#pragma once

#include "app/TreskLinuxHostEnvironment.h"

/** The real folders (they follow the test's HOME), with a settable
    standalone flag and module file. */
class TreskScriptedHostEnvironment : public TreskLinuxHostEnvironment
{
public:
    bool isStandalone() override { return standalone; }
    juce::File getModuleFile() override
    {
        return moduleFile != juce::File() ? moduleFile : TreskLinuxHostEnvironment::getModuleFile();
    }

    bool standalone = true;
    juce::File moduleFile;
};
