/*
 * Forwards file saving to the system calls through virtual methods and keeps one replaceable
 * writer in a process-wide slot. An empty slot is filled on the next get, and get and install
 * share one lock.
 */
#include "foundation/TreskFileWriter.h"

#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace
{
    std::mutex& writerLock()
    {
        static std::mutex m;
        return m;
    }

    std::unique_ptr<TreskFileWriter>& writerSlot()
    {
        static std::unique_ptr<TreskFileWriter> slot;
        return slot;
    }
}

ssize_t TreskFileWriter::write (int fd, const void* data, size_t numBytes)
{
    return ::write (fd, data, numBytes);
}

int TreskFileWriter::sync (int fd)
{
    return ::fsync (fd);
}

int TreskFileWriter::rename (const char* from, const char* to)
{
    return std::rename (from, to);
}

bool TreskFileWriter::hasWriteAccess (const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return false;

    if (file.exists())
        return ::access (path.toRawUTF8(), W_OK) == 0;

    const auto parent = file.getParentDirectory();
    // For a new /a/b/c.txt only /a/b is asked: it must exist, so the recursion goes one level
    // deep.
    return parent != file && parent.isDirectory() && hasWriteAccess (parent);
}

TreskFileWriter& TreskFileWriter::get()
{
    std::lock_guard<std::mutex> lock (writerLock());
    auto& slot = writerSlot();
    if (slot == nullptr)
        slot = std::make_unique<TreskFileWriter>();
    // The lock covers the lookup, not the use: the reference lasts as long as the writer, which
    // install hands to its caller on a swap.
    return *slot;
}

std::unique_ptr<TreskFileWriter> TreskFileWriter::install (std::unique_ptr<TreskFileWriter> writer)
{
    std::lock_guard<std::mutex> lock (writerLock());
    auto previous = std::move (writerSlot());
    writerSlot() = std::move (writer);
    return previous;
}
