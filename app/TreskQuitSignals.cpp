#include "app/TreskQuitSignals.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
    int pipeFds[2] = { -1, -1 };

    std::function<void()>& quitFunction()
    {
        static std::function<void()> quit;
        return quit;
    }

    void signalled (int sig)
    {
        const int saved = errno;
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
    static const std::vector<int> handled { SIGTERM, SIGHUP };
    return handled;
}

void TreskQuitSignals::install (std::function<void()> quit)
{
    quitFunction() = std::move (quit);

    if (pipeFds[0] < 0)
    {
        if (pipe (pipeFds) != 0)
            return;

        for (auto fd : pipeFds)
        {
            fcntl (fd, F_SETFL, fcntl (fd, F_GETFL) | O_NONBLOCK);
            fcntl (fd, F_SETFD, FD_CLOEXEC);
        }

        juce::LinuxEventLoop::registerFdCallback (pipeFds[0], readSignals);
    }

    struct sigaction action {};
    action.sa_handler = signalled;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;

    for (auto sig : signals())
        sigaction (sig, &action, nullptr);
}

void TreskQuitSignals::uninstall()
{
    for (auto sig : signals())
        std::signal (sig, SIG_DFL);

    if (pipeFds[0] >= 0)
    {
        juce::LinuxEventLoop::unregisterFdCallback (pipeFds[0]);
        close (pipeFds[0]);
        close (pipeFds[1]);
        pipeFds[0] = pipeFds[1] = -1;
    }

    quitFunction() = nullptr;
}
