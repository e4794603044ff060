#pragma once

#include <cstdlib>
#include <juce_core/juce_core.h>

/** A fresh temporary folder that HOME, XDG_CONFIG_HOME and TMPDIR point at
    while it lives, so that settings and resource folders made by a case
    never touch the user's own. Declare it before the objects that use it. */
struct TreskBenchmarkHome
{
    explicit TreskBenchmarkHome (const char* prefix)
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (prefix, ""))
    {
        folder.createDirectory();
        for (auto* name : { "HOME", "XDG_CONFIG_HOME", "TMPDIR" })
            setenv (name, folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TreskBenchmarkHome() { folder.deleteRecursively(); }

    const juce::File folder;
};
