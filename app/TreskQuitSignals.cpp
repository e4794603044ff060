#include "app/TreskQuitSignals.h"

#include "foundation/TreskScriptRun.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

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

    void signalled (int sig)
    {
        const int saved = errno;
        TreskScriptRun::askAllToEnd();

        const auto byte = (unsigned char) sig;
        [[maybe_unused]] const auto written = write (pipeFds[1], &byte, 1);
        errno = saved;
    }

    void readSignals (int fd)
    {
        unsigned char bytes[16];
        const auto n = read (fd, bytes, sizeof (bytes));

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
            pipeFds[0] = pipeFds[1] = -1;
            return;
        }

        for (auto fd : pipeFds)
        {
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

    TreskScriptRun::askAllToEnd();
    juce::JUCEApplicationBase::quit();
}

void TreskQuitSignals::quitUnderWay()
{
    if (reading)
    {
        juce::LinuxEventLoop::unregisterFdCallback (pipeFds[0]);
        reading = false;
    }

    quitFunction() = nullptr;
}

void TreskQuitSignals::uninstall()
{
    for (auto sig : signals())
        std::signal (sig, SIG_DFL);

    if (reading)
    {
        juce::LinuxEventLoop::unregisterFdCallback (pipeFds[0]);
        reading = false;
    }

    quitFunction() = nullptr;
}
