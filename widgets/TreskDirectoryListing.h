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
        int batch = 0;              // the hand-over it came with
    };

    using Entries = std::vector<Entry>;

    /** What one hand-over left: the entries so far, in order, and how many
        batches of which scan brought them. Within one scan every batch only
        adds entries, so the entries of the first n batches are, in order,
        those that n batches showed. */
    struct Snapshot
    {
        Entries entries;
        int scan = 0;
        int batches = 0;
    };

    explicit TreskDirectoryListing (juce::TimeSliceThread& thread);
    ~TreskDirectoryListing() override;

    /** Lists this folder, directories and files both; a new folder starts a
        new scan (and the thread, when it does not run yet), the folder being
        listed changes nothing. */
    void setDirectory (const juce::File& folder);

    /** Forgets the entries and reads the folder again, from the next turn
        of the message loop on (loading from now). */
    void refresh();

    const juce::File& getDirectory() const noexcept { return directory; }
    juce::TimeSliceThread& getTimeSliceThread() noexcept { return thread; }

    /** The number of entries handed over so far, read under the lock. */
    int getNumFiles() const;

    /** The entries handed over so far; never null. */
    std::shared_ptr<const Snapshot> getSnapshot() const;

    /** True until the folder has been read to its end. */
    bool isStillLoading() const noexcept { return loading.load(); }

    /** At most this many entries are read in one slice (4096 unless set),
        and the first batch is no larger. Takes effect with the next scan. */
    void setSliceSize (int entries) noexcept { sliceSize = juce::jmax (1, entries); }

    /** The scans started since construction. */
    int getNumScansStarted() const noexcept { return scansStarted; }

    /** The order of the entries: the framework's natural order of names,
        names alike in that order by their characters. */
    static bool comesBefore (const Entry& a, const Entry& b);

private:
    int useTimeSlice() override;
    void handleAsyncUpdate() override;
    void startScan();
    void stopScanning();

    /** Sorts the batch into the entries handed over, under the lock. */
    void publishPending();

    juce::TimeSliceThread& thread;
    juce::File directory;

    // The scanning thread's own while it scans; the message thread touches
    // them only while no scan runs.
    juce::File scanFolder;
    std::unique_ptr<juce::RangedDirectoryIterator> iterator;
    Entries pending;
    juce::uint32 lastPublish = 0;
    int sliceSize = 4096;
    int scanSliceSize = 4096;

    juce::CriticalSection entriesLock;
    std::shared_ptr<const Snapshot> snapshot;
    std::atomic<bool> loading { false };
    bool startPending = false;
    int scansStarted = 0;

    JUCE_DECLARE_NON_COPYABLE (TreskDirectoryListing)
};
