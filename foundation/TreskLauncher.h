#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include "foundation/TreskSeam.h"

/** Opens URLs and documents and starts processes, always by argument vector. */
class TreskLauncher : public TreskSeam<TreskLauncher>
{
public:
    virtual ~TreskLauncher() = default;

    /** Opens an http, https or mailto URL in the user's browser or mail
        program; any other scheme is refused. True when it was handed over. */
    virtual bool openUrl (const juce::String& url) = 0;

    /** Opens a file or folder with the desktop's default application. True
        when it was handed over; should the desktop then find no program for
        it after all, `whenNotOpened` runs later on the message thread. */
    virtual bool openDocument (const juce::File& file, std::function<void()> whenNotOpened = {}) = 0;

    /** Starts a program with the given arguments (the first names the
        program, looked up on PATH) and does not wait for it. */
    virtual bool startProcess (const juce::StringArray& arguments) = 0;

    /** True for the URL schemes that openUrl accepts. */
    static bool isAllowedUrl (const juce::String& url);
};
