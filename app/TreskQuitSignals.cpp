/*
 * Turns termination signals into a normal quit, with a watchdog thread for a quit that stalls. The
 * handler asks scripts to end, sets a deadline and writes a byte to a pipe; the message loop reads
 * the byte and calls the quit function. Handler, message thread and watchdog share atomics and a
 * semaphore. Deadlines count once enableLastResort has run, and quitUnderWay replaces the deadline
 * for the quit's beginning with one for its end.
 */
#include "app/TreskQuitSignals.h"

#include "foundation/TreskScriptRun.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <semaphore.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>

namespace
{
    // Made once and kept open: a handler on another thread may still write
    // to it while the signals are given back, and a closed number could
    // then name another file.
    int pipeFds[2] = { -1, -1 };
    bool reading = false;

    std::function<void()>& quitFunction()
    {
        static std::function<void()> quit;
        return quit;
    }

    //==============================================================================
    // The last resort: a signal before the quit sets the deadline for its
    // beginning, the quit's beginning and a signal during the quit set the
    // deadline for its end; a thread of its own waits for them.
    sem_t wake;
    std::atomic<bool> lastResortArmed { false };
    std::atomic<bool> quitBegun { false };
    std::atomic<juce::int64> beginDeadline { 0 };   // steady milliseconds, 0 for none
    std::atomic<juce::int64> endDeadline { 0 };
    std::atomic<int> endWaitMs { 0 };              // what the end's deadline waits, for the words
    std::atomic<bool> endFromSignal { false };
    std::atomic<int> beginLimitMs { TreskQuitSignals::lastResortBeginMs };
    std::atomic<int> endLimitMs { TreskQuitSignals::lastResortEndMs };
    std::atomic<int> quitLimitMs { TreskQuitSignals::lastResortQuitMs };
    std::atomic<std::time_t> startedAt { 0 };
    std::atomic<std::time_t> lastKeptAt { 0 };
    static_assert (std::atomic<juce::int64>::is_always_lock_free && std::atomic<bool>::is_always_lock_free
                       && std::atomic<int>::is_always_lock_free,
                   "the signal handler writes them");

    juce::int64 steadyMs() noexcept
    {
        timespec now {};
        clock_gettime (CLOCK_MONOTONIC, &now);   // safe in a signal handler
        return (juce::int64) now.tv_sec * 1000 + now.tv_nsec / 1000000;
    }

    /** Brings the end's deadline forward to that many milliseconds from now;
        safe in a signal handler. */
    void endWithin (int milliseconds, bool fromSignal) noexcept
    {
        // The earlier deadline wins. With the default limits a quit that begins at 0 s must end by
        // 120 s; a signal at 30 s moves that to 40 s, and one at 35 s, asking for 45 s, changes
        // nothing. A failed exchange reloads current, so the comparison is made afresh.
        const auto deadline = steadyMs() + milliseconds;
        auto current = endDeadline.load();

        while (current == 0 || deadline < current)
        {
            if (endDeadline.compare_exchange_weak (current, deadline))
            {
                endWaitMs.store (milliseconds);
                endFromSignal.store (fromSignal);
                break;
            }
        }
    }

    std::string clockText (std::time_t t)
    {
        std::tm local {};
        localtime_r (&t, &local);
        char text[16];
        std::strftime (text, sizeof (text), "%H:%M:%S", &local);
        return text;
    }

    [[noreturn]] void endAsLastResort (bool begun)
    {
        const auto kept = lastKeptAt.load();
        // Rounds up to whole seconds: 4500 ms is reported as 5, and 1 ms as 1 rather than 0.
        const auto seconds = [] (int ms) { return std::to_string ((ms + 999) / 1000); };
        std::string text = "TreskX: ";

        if (! begun)
            text += "the quit did not begin within " + seconds (beginLimitMs.load()) + " s of the signal";
        else
            text += "the quit did not end within " + seconds (endWaitMs.load()) + " s of "
                    + (endFromSignal.load() ? "the signal" : "its start");

        text += ": a script holds the program. It ends now, without its clean-up; ";

        if (kept != 0)
            text += "the state kept last, at " + clockText (kept) + ", comes back at the next start; what changed since "
                    "is not kept.\n";
        else
            text += "the state kept before this run comes back at the next start; what changed since its start at "
                    + clockText (startedAt.load()) + " is not kept.\n";

        // Written straight to the descriptor, since _exit runs no destructors or exit handlers and
        // flushes no stdio buffers.
        [[maybe_unused]] const auto written = write (STDERR_FILENO, text.data(), text.size());
        _exit (TreskQuitSignals::lastResortExitCode);
    }

    // Sleeps on the semaphore while no deadline is set, then polls every 20 ms until one passes.
    // Each pass reads the atomics again, so a deadline moved or cleared meanwhile takes effect on
    // the next pass.
    void watchQuits()
    {
        for (;;)
        {
            const auto begin = beginDeadline.load();
            const auto end = endDeadline.load();

            if (! lastResortArmed.load() || (begin == 0 && end == 0))
            {
                // A signal handled on this thread interrupts the wait with EINTR; that is no
                // wake-up, so it waits again.
                while (sem_wait (&wake) != 0 && errno == EINTR) {}
                continue;
            }

            const auto now = steadyMs();

            // quitBegun is tested as well because the quit may have begun after begin was read
            // above.
            if (begin != 0 && now >= begin && ! quitBegun.load())
                endAsLastResort (false);

            if (end != 0 && now >= end)
                endAsLastResort (true);

            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    }

    void signalled (int sig)
    {
        // The calls below may change errno, which the interrupted code could be about to read.
        const int saved = errno;
        // Before the quit has begun, the scripts that begin until it does are
        // ended too; during it, only the ones that hold it up now.
        if (quitBegun.load())
            TreskScriptRun::askAllToEnd();
        else
            TreskScriptRun::askAllToEndUntilQuitBegins();

        if (lastResortArmed.load())
        {
            if (! quitBegun.load())
            {
                juce::int64 none = 0;
                // Set only from 0, so the first signal counts: with the 5000 ms default, signals
                // at 0 s and 4 s still give a deadline of 5 s.
                beginDeadline.compare_exchange_strong (none, steadyMs() + beginLimitMs.load());
            }
            else
            {
                endWithin (endLimitMs.load(), true);
            }

            sem_post (&wake);   // safe in a signal handler
        }

        const auto byte = (unsigned char) sig;
        [[maybe_unused]] const auto written = write (pipeFds[1], &byte, 1);
        errno = saved;
    }

    void readSignals (int fd)
    {
        unsigned char bytes[16];
        const auto n = read (fd, bytes, sizeof (bytes));

        // One call for each byte, so one per signal read. The function is tested before each call
        // because quitUnderWay and uninstall empty it.
        for (ssize_t i = 0; i < n; ++i)
            if (quitFunction())
                quitFunction()();
    }
}

const std::vector<int>& TreskQuitSignals::signals()
{
    static const std::vector<int> handled { SIGTERM, SIGHUP, SIGINT };
    return handled;
}

void TreskQuitSignals::install (std::function<void()> quit)
{
    quitFunction() = std::move (quit);

    if (pipeFds[0] < 0)
    {
        if (pipe (pipeFds) != 0)
        {
            // Back to -1, so that a later install tries again; no handler is installed without a
            // pipe.
            pipeFds[0] = pipeFds[1] = -1;
            return;
        }

        for (auto fd : pipeFds)
        {
            // Non-blocking on both ends: a full pipe must not hold the handler, and the draining
            // loop below has to stop once the pipe is empty.
            fcntl (fd, F_SETFL, fcntl (fd, F_GETFL) | O_NONBLOCK);
            fcntl (fd, F_SETFD, FD_CLOEXEC);
        }
    }

    if (! reading)
    {
        // Signals of an earlier installation are not acted on.
        unsigned char bytes[16];
        while (read (pipeFds[0], bytes, sizeof (bytes)) > 0) {}

        juce::LinuxEventLoop::registerFdCallback (pipeFds[0], readSignals);
        reading = true;
    }

    struct sigaction action {};
    action.sa_handler = signalled;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;

    for (auto sig : signals())
        sigaction (sig, &action, nullptr);
}

void TreskQuitSignals::quitApplication()
{
    if (juce::JUCEApplicationBase::getInstance() == nullptr)
        return;

    TreskScriptRun::askAllToEndUntilQuitBegins();
    juce::JUCEApplicationBase::quit();
}

void TreskQuitSignals::enableLastResort (int beginMs, int endMs, int quitMs)
{
    beginLimitMs.store (juce::jmax (1, beginMs));
    endLimitMs.store (juce::jmax (1, endMs));
    quitLimitMs.store (juce::jmax (1, quitMs));

    static bool started = false;
    if (! std::exchange (started, true))
    {
        startedAt.store (std::time (nullptr));
        sem_init (&wake, 0, 0);
        std::thread (watchQuits).detach();   // lives until the process ends
    }

    // Old deadlines go before the flag is set; armed first, the watchdog could act on one left
    // from earlier.
    quitBegun.store (false);
    beginDeadline.store (0);
    endDeadline.store (0);
    lastResortArmed.store (true);
}

void TreskQuitSignals::stateKept() noexcept
{
    lastKeptAt.store (std::time (nullptr));
}

void TreskQuitSignals::quitUnderWay()
{
    TreskScriptRun::quitBegins();

    // The exchange lets only the first call after arming through. It sets the flag before the
    // begin deadline is cleared, so the watchdog sees one or the other.
    if (! quitBegun.exchange (true) && lastResortArmed.load())
    {
        beginDeadline.store (0);
        endWithin (quitLimitMs.load(), false);
        sem_post (&wake);
    }

    if (reading)
    {
        juce::LinuxEventLoop::unregisterFdCallback (pipeFds[0]);
        reading = false;
    }

    quitFunction() = nullptr;
}

void TreskQuitSignals::uninstall()
{
    // Disarmed before the signals go back to their default, so the watchdog returns to its
    // semaphore even with a deadline still set.
    lastResortArmed.store (false);

    for (auto sig : signals())
        std::signal (sig, SIG_DFL);

    if (reading)
    {
        juce::LinuxEventLoop::unregisterFdCallback (pipeFds[0]);
        reading = false;
    }

    quitFunction() = nullptr;
}
