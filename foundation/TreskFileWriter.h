#pragma once

#include <juce_core/juce_core.h>
#include <memory>
#include <sys/types.h>

/** The system calls through which every file of the program is saved. The
    program uses the system's own; tests install one that fails part-way
    (a full disk, a file the system will not let us write) so that every
    failure road runs whoever runs the tests. */
class TreskFileWriter
{
public:
    virtual ~TreskFileWriter() = default;

    /** As ::write: the number of bytes written, or -1 with errno set. */
    virtual ssize_t write (int fd, const void* data, size_t numBytes);

    /** As ::fsync: 0, or -1 with errno set. */
    virtual int sync (int fd);

    /** As ::rename: 0, or -1 with errno set. */
    virtual int rename (const char* from, const char* to);

    /** Whether the system lets this process write the file (or create it in
        its folder). Root is asked too, so a file protected from everyone
        counts as read-only. */
    virtual bool hasWriteAccess (const juce::File& file);

    /** The installed writer (the system's unless a test installed another). */
    static TreskFileWriter& get();

    /** Installs a writer; nullptr puts the system's back. Returns the previous one. */
    static std::unique_ptr<TreskFileWriter> install (std::unique_ptr<TreskFileWriter> writer);

    /** Installs a writer for the lifetime of this object. */
    class ScopedOverride
    {
    public:
        explicit ScopedOverride (std::unique_ptr<TreskFileWriter> writer) : previous (install (std::move (writer))) {}
        ~ScopedOverride() { install (std::move (previous)); }

        ScopedOverride (const ScopedOverride&) = delete;
        ScopedOverride& operator= (const ScopedOverride&) = delete;

    private:
        std::unique_ptr<TreskFileWriter> previous;
    };
};
