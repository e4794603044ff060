#pragma once

#include "foundation/TreskLauncher.h"

/** Starts xdg-open or other programs with posix_spawnp: no shell ever sees
    the arguments. */
class TreskPosixLauncher : public TreskLauncher
{
public:
    bool openUrl (const juce::String& url) override;
    bool openDocument (const juce::File& file) override;
    bool startProcess (const juce::StringArray& arguments) override;
};
