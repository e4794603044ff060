/*
 * Makes, keeps and draws the rows of the file tree, each folder row reading its entries when it is
 * first opened. Opening creates a listing and listens to it; its change messages lead to
 * updateFromListing(), which compares the newest snapshot with the one shown and adds, keeps or
 * replaces rows. selectFile() walks down the same rows and leaves a pending target where a folder
 * is still loading, to be taken up by a later change message. Clicks and selection changes go out
 * through the tree component, whose listeners may delete the row that called.
 */
#include "widgets/TreskFileTreeItem.h"

#include "widgets/TreskFileTreeComponent.h"

#include <utility>
#include <vector>

TreskFileTreeItem::TreskFileTreeItem (TreskFileTreeComponent& t, const juce::File& parentFolder,
                                      const TreskDirectoryListing::Entry& e)
    : tree (t), folder (parentFolder), entry (e)
{
}

// The root has no parent folder to supply an entry, so its name and folder flag are filled in from
// the listing's directory.
TreskFileTreeItem::TreskFileTreeItem (TreskFileTreeComponent& t, TreskDirectoryListing& rootListing)
    : tree (t), file (rootListing.getDirectory()), listing (&rootListing)
{
    entry.name = file.getFileName();
    entry.isDirectory = true;
    listing->addChangeListener (this);
}

TreskFileTreeItem::~TreskFileTreeItem()
{
    // The root's listing is not owned and can outlive this item, for instance across a refresh of
    // the tree, so it must not keep a pointer to it.
    if (listing != nullptr)
        listing->removeChangeListener (this);

    clearSubItems();
    ownListing.reset();
}

const juce::File& TreskFileTreeItem::getFile() const
{
    // The path is put together once and then kept; the root has its file from construction and
    // skips this.
    if (file == juce::File())
        file = folder.getChildFile (entry.name);
    return file;
}

int TreskFileTreeItem::getItemHeight() const
{
    return tree.getItemHeight();
}

//==============================================================================
void TreskFileTreeItem::itemOpennessChanged (bool isNowOpen)
{
    if (! isNowOpen)
        return;

    // Runs on the first opening only. Closing keeps the listing, so a folder opened again shows
    // its rows without a new one being made.
    if (listing == nullptr && entry.isDirectory)
    {
        ownListing = std::make_unique<TreskDirectoryListing> (tree.getListing().getTimeSliceThread());
        listing = ownListing.get();
        // Registered before the folder is set, so that no change message of the scan is missed.
        listing->addChangeListener (this);
        listing->setDirectory (getFile());
    }

    updateFromListing();
}

void TreskFileTreeItem::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // A closed folder ignores new entries here and catches up in itemOpennessChanged() when it is
    // opened.
    if (isOpen())
        updateFromListing();

    // The pending target is emptied before the call, so a file that is not in the finished listing
    // is tried once and then forgotten.
    if (pendingSelection != juce::File() && listing != nullptr && ! listing->isStillLoading())
        selectFile (std::exchange (pendingSelection, juce::File()));
}

void TreskFileTreeItem::updateFromListing()
{
    if (listing == nullptr)
        return;

    auto latest = listing->getSnapshot();
    // The same snapshot object means that nothing was added since the last update.
    if (latest == shown)
        return;

    // Within one scan the first batches shown before are, in order, the
    // rows there are: they are kept (with their openness and selection),
    // and the entries of later batches get new rows between them. A new
    // scan makes every row anew.
    const int batchesShown = shown != nullptr && shown->scan == latest->scan ? shown->batches : 0;
    shown = latest;

    std::vector<TreskFileTreeItem*> rows;
    rows.reserve ((size_t) getNumSubItems());
    for (int i = 0; i < getNumSubItems(); ++i)
        rows.push_back (static_cast<TreskFileTreeItem*> (getSubItem (i)));

    // Detaches the rows without deleting them, from the end so that the remaining indices stay
    // valid.
    for (int i = getNumSubItems(); --i >= 0;)
        removeSubItem (i, false);

    const auto parentFolder = listing->getDirectory();
    size_t next = 0;

    if (batchesShown == 0)
    {
        for (auto* row : rows)
            delete row;
        rows.clear();
    }

    // With one batch shown as rows a and c, and the latest entries a (batch 0), b (batch 1) and c
    // (batch 0), a and c get their old rows back and b gets a new one between them.
    for (auto& e : latest->entries)
    {
        if (e.batch < batchesShown && next < rows.size())
        {
            auto* row = rows[next++];
            row->entry = e;
            addSubItem (row);
        }
        else
        {
            addSubItem (new TreskFileTreeItem (tree, parentFolder, e));
        }
    }

    // Rows that no entry claimed are no longer in the tree, so nothing else would delete them.
    while (next < rows.size())
        delete rows[next++];
}

// Goes down one folder per call. For the target /a/b/c.txt and the root /a, the root opens and
// hands over to b, which opens and hands over to c.txt, which selects itself and deselects the
// others.
void TreskFileTreeItem::selectFile (const juce::File& target)
{
    const auto& file = getFile();
    if (file == target)
    {
        setSelected (true, true);
        return;
    }

    if (! target.isAChildOf (file))
        return;

    // Opening a closed folder runs itemOpennessChanged() at once, so the loop below already sees
    // the entries read so far.
    setOpen (true);

    for (int i = 0; i < getNumSubItems(); ++i)
    {
        auto* row = static_cast<TreskFileTreeItem*> (getSubItem (i));
        if (row->getFile() == target || target.isAChildOf (row->getFile()))
        {
            row->selectFile (target);
            return;
        }
    }

    // Not read yet: chosen once the folder has been read.
    if (listing != nullptr && listing->isStillLoading())
        pendingSelection = target;
}

//==============================================================================
void TreskFileTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    // As the framework draws a file browser's row.
    if (isSelected())
        g.fillAll (tree.findColour (TreskFileTreeComponent::highlightColourId));

    const int x = 32;
    auto& lookAndFeel = tree.getLookAndFeel();

    // The icon is centred in a box left of the text and never enlarged; in a row 22 high the box
    // is 28 by 18.
    if (auto* icon = entry.isDirectory ? lookAndFeel.getDefaultFolderImage() : lookAndFeel.getDefaultDocumentFileImage())
        icon->drawWithin (g, juce::Rectangle<float> (2.0f, 2.0f, x - 4.0f, (float) height - 4.0f),
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);

    g.setColour (tree.findColour (isSelected() ? TreskFileTreeComponent::highlightedTextColourId
                                               : TreskFileTreeComponent::textColourId));
    g.setFont ((float) height * 0.7f);

    // Only wide file rows have size and date columns. At a width of 600 the size starts at 420 and
    // the date at 480, which leaves 388 for the name and 52 for the size.
    if (width > 450 && ! entry.isDirectory)
    {
        const auto sizeX = juce::roundToInt ((float) width * 0.7f);
        const auto dateX = juce::roundToInt ((float) width * 0.8f);

        g.drawFittedText (entry.name, x, 0, sizeX - x, height, juce::Justification::centredLeft, 1);

        g.setFont ((float) height * 0.5f);
        g.setColour (juce::Colours::darkgrey);
        g.drawFittedText (juce::File::descriptionOfSizeInBytes (entry.size), sizeX, 0, dateX - sizeX - 8, height,
                          juce::Justification::centredRight, 1);
        g.drawFittedText (entry.modified.formatted ("%d %b '%y %H:%M"), dateX, 0, width - 8 - dateX, height,
                          juce::Justification::centredRight, 1);
    }
    else
    {
        g.drawFittedText (entry.name, x, 0, width - x, height, juce::Justification::centredLeft, 1);
    }
}

void TreskFileTreeItem::itemClicked (const juce::MouseEvent& e)
{
    // The listener may delete the tree, and this row with it.
    tree.sendMouseClickMessage (juce::File (getFile()), e);
}

void TreskFileTreeItem::itemDoubleClicked (const juce::MouseEvent& e)
{
    // The framework's own handling, which opens or closes a folder, comes first because the row
    // may be gone after the message below.
    juce::TreeViewItem::itemDoubleClicked (e);
    tree.sendDoubleClickMessage (juce::File (getFile()));
}

// Runs for deselection too, so moving the selection from one row to another tells the listeners
// twice.
void TreskFileTreeItem::itemSelectionChanged (bool)
{
    tree.sendSelectionChangeMessage();
}
