#pragma once

#include <functional>
#include <vector>

/** The signals that ask a program to end (SIGTERM from a session or a
    process manager, SIGHUP when its terminal goes, SIGINT from a terminal's
    Ctrl+C) end the run as a normal quit does, so the open panels are kept.
    The handler asks the scripts that run at that moment, and the ones that
    begin before the quit does, to end
    (TreskScriptRun::askAllToEndUntilQuitBegins: a script that holds the
    message thread is stopped where it stands, and a timer's script that
    comes before the quit is stopped as it begins) and writes to a pipe; the
    message thread reads it and calls the quit function.

    The last resort, once enabled, is for a run whose message thread cannot
    answer (a script held in a C call that no hook reaches, a blocking read):
    when the quit has not begun (shutdown) within a few seconds of a signal,
    when a signal that comes during the quit is not followed by the end of the
    process within some seconds more, or when the quit has not ended long
    after it began, a thread of its own says on the standard error what was
    not kept and ends the process at once with the exit code
    lastResortExitCode. It keeps nothing itself: the state last kept (the
    auto-save, File › Save TRESK state, the quit's own keeping) stays as it
    was, as a half-changed state written from another thread could lose
    more. */
class TreskQuitSignals
{
public:
    /** Installs the handlers; quit runs on the message thread, once per
        signal received. Installing again replaces the function. */
    static void install (std::function<void()> quit);

    /** Quits the application as a signal does: a script still running (one
        whose box the quit closes), or one that begins before the quit does,
        is asked to end. Nothing without an application (a plug-in). */
    static void quitApplication();

    /** The quit is under way (the program shuts down): the scripts it runs
        to keep the state are not asked to end, and from now on a signal
        only asks the scripts that run at that moment to end, which a script
        holding up the keeping of the state does; the process is not ended by
        it and the quit function is not called again. */
    static void quitUnderWay();

    /** Gives the signals back to their default action; the last resort is
        disarmed. */
    static void uninstall();

    /** Arms the last resort from now on: the quit must begin within
        beginMs of a signal, and the process must end within endMs of a
        signal during the quit and within quitMs of the quit's beginning.
        The quit's bound is far beyond what keeping a state takes, the run
        limit of the scripts that keep it included. */
    static void enableLastResort (int beginMs = lastResortBeginMs, int endMs = lastResortEndMs,
                                  int quitMs = lastResortQuitMs);

    static constexpr int lastResortBeginMs = 5000;
    static constexpr int lastResortEndMs = 10000;
    static constexpr int lastResortQuitMs = 120 * 1000;
    static constexpr int lastResortExitCode = 3;

    /** The state was kept (written to the settings file) now: what the last
        resort names as lost is what changed since. Any thread. */
    static void stateKept() noexcept;

    /** The signals handled. */
    static const std::vector<int>& signals();
};
