#pragma once

#include "foundation/TreskLauncher.h"

/** Starts xdg-open or other programs with posix_spawnp: no shell ever sees
    the arguments. */
class TreskPosixLauncher : public TreskLauncher
{
public:
    bool openUrl (const juce::String& url) override;
    bool openDocument (const juce::File& file, std::function<void()> whenNotOpened = {}) override;
    bool startProcess (const juce::StringArray& arguments) override;

private:
    /** Starts the program; `whenFailed` runs on the message thread when it
        ends with an error or is killed. */
    bool spawn (const juce::StringArray& arguments, std::function<void()> whenFailed);
};
