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

    /** Gives the signals back to their default action. The program does it
        once its state is kept: a signal before that only quits again. */
    static void uninstall();

    /** The signals handled. */
    static const std::vector<int>& signals();
};
