#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <vector>

/** The files and folders of one folder, read on a time-slice thread and
    kept in the framework's natural order of names. The reading thread hands
    what it found over in batches that grow with the listing, so a folder of
    any size costs time in proportion to its entries, on both threads; the
    message thread hears of each batch as a change message.

    Every member is called on the message thread; the entries are guarded
    by a lock of their own. */
class TreskDirectoryListing : public juce::ChangeBroadcaster,
                              private juce::TimeSliceClient,
                              private juce::AsyncUpdater
{
public:
    struct Entry
    {
        juce::String name;
        juce::int64 size = 0;
        juce::Time modified;
        bool isDirectory = false;
    };

    using Entries = std::vector<Entry>;

    explicit TreskDirectoryListing (juce::TimeSliceThread& thread);
    ~TreskDirectoryListing() override;

    /** Lists this folder, directories and files both; a new folder starts a
        new scan, the folder being listed changes nothing. */
    void setDirectory (const juce::File& folder);

    /** Forgets the entries and reads the folder again. */
    void refresh();

    const juce::File& getDirectory() const noexcept { return directory; }
    juce::TimeSliceThread& getTimeSliceThread() noexcept { return thread; }

    /** The number of entries handed over so far, read under the lock. */
    int getNumFiles() const;

    /** The entries handed over so far, in order; never null. */
    std::shared_ptr<const Entries> getEntries() const;

    /** True until the folder has been read to its end. */
    bool isStillLoading() const noexcept { return loading.load(); }

    /** The scans started since construction. */
    int getNumScansStarted() const noexcept { return scansStarted; }

    /** The order of the entries: the framework's natural order of names,
        names alike in that order by their characters. */
    static bool comesBefore (const Entry& a, const Entry& b);

private:
    int useTimeSlice() override;
    void handleAsyncUpdate() override;
    void stopScanning();

    /** Sorts the batch into the entries handed over, under the lock. */
    void publishPending();

    juce::TimeSliceThread& thread;
    juce::File directory;

    // The scanning thread's own while it scans; the message thread touches
    // them only while no scan runs.
    std::unique_ptr<juce::RangedDirectoryIterator> iterator;
    Entries pending;
    juce::uint32 lastPublish = 0;

    juce::CriticalSection entriesLock;
    std::shared_ptr<const Entries> entries;
    std::atomic<bool> loading { false };
    int scansStarted = 0;

    JUCE_DECLARE_NON_COPYABLE (TreskDirectoryListing)
};
