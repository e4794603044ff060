#pragma once

#include <functional>
#include <vector>

/** The signals that ask a program to end (SIGTERM from a session or a
    process manager, SIGHUP when its terminal goes) end the run as a normal
    quit does, so the open panels are kept. The handler only writes to a
    pipe; the message thread reads it and calls the quit function. SIGINT
    stays with the framework, which quits the same way. */
class TreskQuitSignals
{
public:
    /** Installs the handlers; quit runs on the message thread, once per
        signal received. Installing again replaces the function. */
    static void install (std::function<void()> quit);

    /** Gives the signals back to their default action. */
    static void uninstall();

    /** The signals handled. */
    static const std::vector<int>& signals();
};
