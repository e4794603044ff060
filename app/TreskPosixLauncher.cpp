#include "app/TreskPosixLauncher.h"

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

bool TreskPosixLauncher::openDocument (const juce::File& file)
{
    if (! file.exists())
        return false;

    return startProcess ({ "xdg-open", file.getFullPathName() });
}

bool TreskPosixLauncher::startProcess (const juce::StringArray& arguments)
{
    if (arguments.isEmpty() || arguments[0].isEmpty())
        return false;

    std::vector<std::string> storage;
    storage.reserve ((size_t) arguments.size());
    for (auto& a : arguments)
        storage.push_back (a.toStdString());

    std::vector<char*> argv;
    for (auto& s : storage)
        argv.push_back (s.data());
    argv.push_back (nullptr);

    // The child is reaped by a detached thread so it never lingers as a zombie.
    pid_t pid = 0;
    if (posix_spawnp (&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;

    std::thread ([pid] { int status = 0; waitpid (pid, &status, 0); }).detach();
    return true;
}
