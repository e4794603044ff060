/*
 * Starts other programs without waiting for them to end. The open calls check their target and
 * hand xdg-open with one argument to the common spawn step, which leaves a detached thread waiting
 * for the child. When a call returns false, its callback never runs.
 */
#include "app/TreskPosixLauncher.h"

#include <juce_events/juce_events.h>

#include <spawn.h>
#include <sys/wait.h>
#include <signal.h>
#include <thread>
#include <vector>

extern char** environ;

bool TreskPosixLauncher::openUrl (const juce::String& url)
{
    if (! isAllowedUrl (url))
        return false;

    return startProcess ({ "xdg-open", url.trim() });
}

bool TreskPosixLauncher::openDocument (const juce::File& file, std::function<void()> whenNotOpened)
{
    if (! file.exists())
        return false;

    // The opener ends with an error of its own when no program takes the file.
    return spawn ({ "xdg-open", file.getFullPathName() }, std::move (whenNotOpened));
}

bool TreskPosixLauncher::startProcess (const juce::StringArray& arguments)
{
    return spawn (arguments, {});
}

bool TreskPosixLauncher::spawn (const juce::StringArray& arguments, std::function<void()> whenFailed)
{
    if (arguments.isEmpty() || arguments[0].isEmpty())
        return false;

    std::vector<std::string> storage;
    storage.reserve ((size_t) arguments.size());
    for (auto& a : arguments)
        storage.push_back (a.toStdString());

    // These pointers lead into the strings of `storage`, which must therefore be filled first and
    // outlive the spawn call.
    std::vector<char*> argv;
    for (auto& s : storage)
        argv.push_back (s.data());
    argv.push_back (nullptr);

    // The child is reaped by a detached thread so it never lingers as a zombie.
    pid_t pid = 0;
    if (posix_spawnp (&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;

    std::thread ([pid, whenFailed = std::move (whenFailed)]
    {
        int status = 0;
        const bool reaped = waitpid (pid, &status, 0) == pid;

        // An exit code of 3 or death by a signal runs the callback, code 0 does not; if waitpid
        // fails, `status` says nothing, so nothing is reported.
        if (whenFailed && reaped && ! (WIFEXITED (status) && WEXITSTATUS (status) == 0))
            juce::MessageManager::callAsync (whenFailed);
    }).detach();

    // True means only that the child was started; how it ends is known later.
    return true;
}
