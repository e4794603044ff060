#pragma once

#include <juce_core/juce_core.h>

/** Relaunches the program once after a crash, in its crash-report mode.

    Everything the signal handler needs (the executable's path, the argument
    vector, the environment) is prepared when it is installed; the handler
    itself only makes async-signal-safe calls. */
class TreskCrashHandler
{
public:
    /** Installs the handler for the fatal signals unless this process must
        never relaunch (it was itself started by a relaunch). */
    static void install (const juce::File& executable);

    /** True when this process was started by a crash relaunch. */
    static bool isRelaunchedProcess();

    /** The name of the environment variable that marks a relaunched process. */
    static const char* relaunchMarker() { return "TRESK_CRASH_RELAUNCHED"; }

    /** The framework's memory-block base-64 text of some bytes, written into
        a fixed buffer without allocating; returns its length, or -1 when the
        buffer is too small. */
    static int encodeBase64 (const unsigned char* data, size_t size, char* out, size_t outSize) noexcept;
};
