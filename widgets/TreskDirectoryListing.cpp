#include "widgets/TreskDirectoryListing.h"

#include <algorithm>
#include <iterator>

namespace
{
    // One slice reads at most the slice size of entries, or for this long,
    // so that a stop request never waits long.
    constexpr juce::uint32 millisecondsPerSlice = 20;

    // A batch is handed over once it is as large as what was handed over
    // before (so each entry is merged a bounded number of times), and at
    // least this often while a slow folder trickles in.
    constexpr juce::uint32 longestWait = 500;
}

TreskDirectoryListing::TreskDirectoryListing (juce::TimeSliceThread& t)
    : thread (t), snapshot (std::make_shared<const Snapshot>())
{
}

TreskDirectoryListing::~TreskDirectoryListing()
{
    stopScanning();
    cancelPendingUpdate();
}

bool TreskDirectoryListing::comesBefore (const Entry& a, const Entry& b)
{
    // Names that compare alike naturally ("a", "A") keep one order.
    const int natural = a.name.compareNatural (b.name);
    return natural != 0 ? natural < 0 : a.name.compare (b.name) < 0;
}

//==============================================================================
void TreskDirectoryListing::setDirectory (const juce::File& folder)
{
    if (folder == directory && scansStarted > 0)
        return;

    directory = folder;
    refresh();
}

void TreskDirectoryListing::refresh()
{
    stopScanning();

    ++scansStarted;

    {
        auto empty = std::make_shared<Snapshot>();
        empty->scan = scansStarted;
        const juce::ScopedLock sl (entriesLock);
        snapshot = std::move (empty);
    }

    // The scan starts from the message loop: a panel that makes many boxes
    // while it loads reads no folder before it has loaded, and one that is
    // gone by then reads none at all.
    startPending = true;
    loading = true;
    triggerAsyncUpdate();
}

void TreskDirectoryListing::startScan()
{
    startPending = false;

    if (! directory.isDirectory())
    {
        loading = false;
        return;
    }

    // The folder is opened on the scanning thread, in its first slice.
    scanFolder = directory;
    lastPublish = juce::Time::getMillisecondCounter();
    scanSliceSize = sliceSize;
    thread.addTimeSliceClient (this);

    // A thread shared by many listings starts when one first has a folder to read.
    if (! thread.isThreadRunning())
        thread.startThread (juce::Thread::Priority::low);
}

void TreskDirectoryListing::stopScanning()
{
    // Returns once a slice that runs now has ended.
    thread.removeTimeSliceClient (this);
    startPending = false;
    loading = false;
    iterator.reset();
    pending.clear();
}

int TreskDirectoryListing::getNumFiles() const
{
    const juce::ScopedLock sl (entriesLock);
    return (int) snapshot->entries.size();
}

std::shared_ptr<const TreskDirectoryListing::Snapshot> TreskDirectoryListing::getSnapshot() const
{
    const juce::ScopedLock sl (entriesLock);
    return snapshot;
}

//==============================================================================
int TreskDirectoryListing::useTimeSlice()
{
    if (iterator == nullptr)
        iterator = std::make_unique<juce::RangedDirectoryIterator> (
            scanFolder, false, "*", juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles);

    const auto start = juce::Time::getMillisecondCounter();
    const juce::RangedDirectoryIterator end;
    bool finished = false;

    for (int i = 0; i < scanSliceSize; ++i)
    {
        if (*iterator == end)
        {
            finished = true;
            break;
        }

        const auto& found = **iterator;
        pending.push_back ({ found.getFile().getFileName(), found.getFileSize(), found.getModificationTime(),
                             found.isDirectory() });
        ++(*iterator);

        if (juce::Time::getMillisecondCounter() - start >= millisecondsPerSlice)
            break;
    }

    if (! finished && *iterator == end)
        finished = true;

    const auto now = juce::Time::getMillisecondCounter();
    const auto handedOver = (size_t) getNumFiles();

    if (finished || pending.size() >= std::max ((size_t) scanSliceSize, handedOver)
        || (! pending.empty() && now - lastPublish >= longestWait))
    {
        publishPending();
        lastPublish = now;
    }

    if (! finished)
        return 0;

    iterator.reset();
    loading = false;
    triggerAsyncUpdate();
    return -1;
}

void TreskDirectoryListing::publishPending()
{
    if (pending.empty())
        return;

    const auto current = getSnapshot();
    for (auto& e : pending)
        e.batch = current->batches;

    std::sort (pending.begin(), pending.end(), comesBefore);

    auto next = std::make_shared<Snapshot>();
    next->scan = current->scan;
    next->batches = current->batches + 1;
    next->entries.reserve (current->entries.size() + pending.size());
    std::merge (current->entries.begin(), current->entries.end(), std::make_move_iterator (pending.begin()),
                std::make_move_iterator (pending.end()), std::back_inserter (next->entries), comesBefore);
    pending.clear();

    {
        const juce::ScopedLock sl (entriesLock);
        snapshot = std::move (next);
    }

    triggerAsyncUpdate();
}

void TreskDirectoryListing::handleAsyncUpdate()
{
    if (startPending)
        startScan();

    sendSynchronousChangeMessage();
}
