#pragma once

#include "widgets/TreskDirectoryListing.h"

class TreskFileTreeComponent;

/** A row of the file list box's tree: a file or a folder, or the hidden
    root over the widget's listing. A folder reads its own entries, on the
    tree's scan thread, when it is first opened; as its listing hands over
    more entries the rows are brought in line without losing the state
    (openness, selection) of the rows that were there before. */
class TreskFileTreeItem : public juce::TreeViewItem,
                          private juce::ChangeListener
{
public:
    /** A row for one entry of a folder. */
    TreskFileTreeItem (TreskFileTreeComponent& tree, const juce::File& folder, const TreskDirectoryListing::Entry& entry);

    /** The root of the tree, over a listing it does not own. */
    TreskFileTreeItem (TreskFileTreeComponent& tree, TreskDirectoryListing& rootListing);

    ~TreskFileTreeItem() override;

    /** The row's file, made when first asked for. */
    const juce::File& getFile() const;
    const TreskDirectoryListing::Entry& getEntry() const noexcept { return entry; }

    /** The listing of the folder's entries; null until it was opened. */
    TreskDirectoryListing* getListing() const noexcept { return listing; }

    /** Selects the file when it is this row or lies below it, opening the
        folders on the way; below a folder that is still being read, the
        selection is made once the file has been read. */
    void selectFile (const juce::File& target);

    /** Brings the rows in line with the listing's entries. */
    void updateFromListing();

    bool mightContainSubItems() override { return entry.isDirectory; }
    juce::String getUniqueName() const override { return getFile().getFullPathName(); }
    int getItemHeight() const override;
    void itemOpennessChanged (bool isNowOpen) override;
    void paintItem (juce::Graphics& g, int width, int height) override;
    void itemClicked (const juce::MouseEvent& e) override;
    void itemDoubleClicked (const juce::MouseEvent& e) override;
    void itemSelectionChanged (bool isNowSelected) override;
    juce::String getAccessibilityName() override { return entry.name; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    TreskFileTreeComponent& tree;
    const juce::File folder;
    mutable juce::File file;
    TreskDirectoryListing::Entry entry;
    std::unique_ptr<TreskDirectoryListing> ownListing;
    TreskDirectoryListing* listing = nullptr;
    std::shared_ptr<const TreskDirectoryListing::Snapshot> shown;
    juce::File pendingSelection;

    JUCE_DECLARE_NON_COPYABLE (TreskFileTreeItem)
};
