#include "manager/TreskFileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TreskFileLock::~TreskFileLock()
{
    if (fd >= 0)
        ::close (fd);
}

TreskFileLock::Outcome TreskFileLock::tryByte (const juce::File& file, int index, std::unique_ptr<TreskFileLock>& lock)
{
    lock.reset();

    if (index < 0 || ! file.getParentDirectory().createDirectory())
        return Outcome::unsupported;

    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return Outcome::unsupported;

    // A lock of the open file itself: another open of the same file, in
    // this process or another, is kept out too.
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = index;
    range.l_len = 1;

    if (::fcntl (fd, F_OFD_SETLK, &range) == 0)
    {
        lock.reset (new TreskFileLock (fd));
        return Outcome::taken;
    }

    const int error = errno;
    ::close (fd);
    return error == EAGAIN || error == EACCES ? Outcome::busy : Outcome::unsupported;
}

std::unique_ptr<TreskFileLock> TreskFileLock::waitForFolder (const juce::File& folder, int timeoutMs)
{
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};

    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);

    for (;;)
    {
        if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
            return std::unique_ptr<TreskFileLock> (new TreskFileLock (fd));

        // Another holder writes for a few milliseconds; anything else will not pass.
        if (errno != EWOULDBLOCK || juce::Time::getMillisecondCounter() >= until)
            break;

        juce::Thread::sleep (2);
    }

    ::close (fd);
    return {};
}
