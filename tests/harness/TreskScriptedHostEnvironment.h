#pragma once

#include "app/TreskLinuxHostEnvironment.h"

/** The real folders (they follow the test's HOME), with a settable
    standalone flag, module file and documents folder. */
class TreskScriptedHostEnvironment : public TreskLinuxHostEnvironment
{
public:
    bool isStandalone() override { return standalone; }
    juce::File getModuleFile() override
    {
        return moduleFile != juce::File() ? moduleFile : TreskLinuxHostEnvironment::getModuleFile();
    }

    juce::File getDocumentsFolder() override
    {
        return documentsFolder != juce::File() ? documentsFolder : TreskLinuxHostEnvironment::getDocumentsFolder();
    }

    bool standalone = true;
    juce::File moduleFile;
    juce::File documentsFolder;
};
