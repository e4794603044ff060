#pragma once

#include "foundation/TreskLauncher.h"

#include <functional>

/** A launcher that only records what it was asked to start. */
class TreskScriptedLauncher : public TreskLauncher
{
public:
    bool openUrl (const juce::String& url) override
    {
        if (! isAllowedUrl (url))
            return false;
        urls.add (url);
        return true;
    }

    /** Records the file; with noProgramForDocuments set, the desktop then
        finds no program for it (whenNotOpened runs at once). */
    bool openDocument (const juce::File& file, std::function<void()> whenNotOpened = {}) override
    {
        documents.add (file.getFullPathName());
        if (noProgramForDocuments && whenNotOpened)
            whenNotOpened();
        return true;
    }

    /** Records the arguments joined by 0x1f, runs onStartProcess, and answers
        false when refuseProcesses is set. */
    bool startProcess (const juce::StringArray& args) override
    {
        processes.add (args.joinIntoString ("\x1f"));
        if (onStartProcess)
            onStartProcess (args);
        return ! refuseProcesses;
    }

    juce::StringArray urls, documents, processes;
    bool refuseProcesses = false, noProgramForDocuments = false;
    std::function<void (const juce::StringArray&)> onStartProcess;
};
