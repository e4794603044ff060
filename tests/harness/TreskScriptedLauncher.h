#pragma once

#include "foundation/TreskLauncher.h"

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

    bool openDocument (const juce::File& file) override { documents.add (file.getFullPathName()); return true; }
    bool startProcess (const juce::StringArray& args) override { processes.add (args.joinIntoString ("\x1f")); return true; }

    juce::StringArray urls, documents, processes;
};
