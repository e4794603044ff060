#pragma once

#include "foundation/TreskFileWriter.h"

#include <cerrno>
#include <set>

/** A file writer that fails on purpose: after a number of bytes (as a full
    disk does), at the sync or the rename, or by calling files read-only.
    Everything else goes to the system. */
class TreskFailingFileWriter : public TreskFileWriter
{
public:
    /** Bytes written before the disk is "full"; -1 for no limit. */
    juce::int64 failAfterBytes = -1;
    bool failSync = false;
    bool failRename = false;
    std::set<juce::String> readOnlyPaths;

    juce::int64 bytesWritten = 0;
    int writeCalls = 0;

    ssize_t write (int fd, const void* data, size_t numBytes) override
    {
        ++writeCalls;

        if (failAfterBytes >= 0)
        {
            const auto room = failAfterBytes - bytesWritten;
            if (room <= 0)
            {
                errno = ENOSPC;
                return -1;
            }

            numBytes = (size_t) juce::jmin ((juce::int64) numBytes, room);
        }

        const auto n = TreskFileWriter::write (fd, data, numBytes);
        if (n > 0)
            bytesWritten += n;
        return n;
    }

    int sync (int fd) override
    {
        if (failSync)
        {
            errno = EIO;
            return -1;
        }

        return TreskFileWriter::sync (fd);
    }

    int rename (const char* from, const char* to) override
    {
        if (failRename)
        {
            errno = EXDEV;
            return -1;
        }

        return TreskFileWriter::rename (from, to);
    }

    bool hasWriteAccess (const juce::File& file) override
    {
        return readOnlyPaths.count (file.getFullPathName()) == 0 && TreskFileWriter::hasWriteAccess (file);
    }

    /** Installs a fresh failing writer for the scope and hands it out. */
    class Scope
    {
    public:
        Scope() : writer (new TreskFailingFileWriter()), override (std::unique_ptr<TreskFileWriter> (writer)) {}
        TreskFailingFileWriter* operator->() const { return writer; }
        TreskFailingFileWriter& operator*() const { return *writer; }

    private:
        TreskFailingFileWriter* writer;
        TreskFileWriter::ScopedOverride override;
    };
};
