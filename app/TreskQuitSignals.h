#pragma once

#include <functional>
#include <vector>

/** The signals that ask a program to end (SIGTERM from a session or a
    process manager, SIGHUP when its terminal goes, SIGINT from a terminal's
    Ctrl+C) end the run as a normal quit does, so the open panels are kept.
    The handler asks the scripts that run at that moment to end
    (TreskScriptRun::askAllToEnd: a script that holds the message thread is
    stopped where it stands) and writes to a pipe; the message thread reads
    it and calls the quit function. */
class TreskQuitSignals
{
public:
    /** Installs the handlers; quit runs on the message thread, once per
        signal received. Installing again replaces the function. */
    static void install (std::function<void()> quit);

    /** Quits the application as a signal does: a script still running (one
        whose box the quit closes) is asked to end. Nothing without an
        application (a plug-in). */
    static void quitApplication();

    /** The quit is under way (the program shuts down): from now on a signal
        only asks the scripts that run at that moment to end, which a script
        holding up the keeping of the state does; the process is not ended by
        it and the quit function is not called again. */
    static void quitUnderWay();

    /** Gives the signals back to their default action. */
    static void uninstall();

    /** The signals handled. */
    static const std::vector<int>& signals();
};
