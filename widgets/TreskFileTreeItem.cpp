#include "widgets/TreskFileTreeItem.h"

#include "widgets/TreskFileTreeComponent.h"

#include <utility>
#include <vector>

TreskFileTreeItem::TreskFileTreeItem (TreskFileTreeComponent& t, const juce::File& f,
                                      const TreskDirectoryListing::Entry& e)
    : tree (t), file (f), entry (e)
{
}

TreskFileTreeItem::TreskFileTreeItem (TreskFileTreeComponent& t, TreskDirectoryListing& rootListing)
    : tree (t), file (rootListing.getDirectory()), listing (&rootListing)
{
    entry.name = file.getFileName();
    entry.isDirectory = true;
    listing->addChangeListener (this);
}

TreskFileTreeItem::~TreskFileTreeItem()
{
    if (listing != nullptr)
        listing->removeChangeListener (this);

    clearSubItems();
    ownListing.reset();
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

    if (listing == nullptr && entry.isDirectory)
    {
        ownListing = std::make_unique<TreskDirectoryListing> (tree.getListing().getTimeSliceThread());
        listing = ownListing.get();
        listing->addChangeListener (this);
        listing->setDirectory (file);
    }

    updateFromListing();
}

void TreskFileTreeItem::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (isOpen())
        updateFromListing();

    if (pendingSelection != juce::File() && listing != nullptr && ! listing->isStillLoading())
        selectFile (std::exchange (pendingSelection, juce::File()));
}

void TreskFileTreeItem::updateFromListing()
{
    if (listing == nullptr)
        return;

    auto latest = listing->getEntries();
    if (latest == shownEntries)
        return;

    shownEntries = latest;

    // Both the rows and the entries are in the listing's order: rows that
    // are still listed are kept (with their openness and selection), new
    // entries get new rows, rows no longer listed go.
    std::vector<TreskFileTreeItem*> rows;
    rows.reserve ((size_t) getNumSubItems());
    for (int i = 0; i < getNumSubItems(); ++i)
        rows.push_back (static_cast<TreskFileTreeItem*> (getSubItem (i)));

    for (int i = getNumSubItems(); --i >= 0;)
        removeSubItem (i, false);

    const auto folder = listing->getDirectory();
    size_t next = 0;

    for (auto& e : *latest)
    {
        while (next < rows.size() && TreskDirectoryListing::comesBefore (rows[next]->entry, e))
            delete rows[next++];

        if (next < rows.size() && rows[next]->entry.name == e.name)
        {
            auto* row = rows[next++];
            row->entry = e;
            addSubItem (row);
        }
        else
        {
            addSubItem (new TreskFileTreeItem (tree, folder.getChildFile (e.name), e));
        }
    }

    while (next < rows.size())
        delete rows[next++];
}

void TreskFileTreeItem::selectFile (const juce::File& target)
{
    if (file == target)
    {
        setSelected (true, true);
        return;
    }

    if (! target.isAChildOf (file))
        return;

    setOpen (true);

    for (int i = 0; i < getNumSubItems(); ++i)
    {
        auto* row = static_cast<TreskFileTreeItem*> (getSubItem (i));
        if (row->file == target || target.isAChildOf (row->file))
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

    if (auto* icon = entry.isDirectory ? lookAndFeel.getDefaultFolderImage() : lookAndFeel.getDefaultDocumentFileImage())
        icon->drawWithin (g, juce::Rectangle<float> (2.0f, 2.0f, x - 4.0f, (float) height - 4.0f),
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);

    g.setColour (tree.findColour (isSelected() ? TreskFileTreeComponent::highlightedTextColourId
                                               : TreskFileTreeComponent::textColourId));
    g.setFont ((float) height * 0.7f);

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
    tree.sendMouseClickMessage (juce::File (file), e);
}

void TreskFileTreeItem::itemDoubleClicked (const juce::MouseEvent& e)
{
    juce::TreeViewItem::itemDoubleClicked (e);
    tree.sendDoubleClickMessage (juce::File (file));
}

void TreskFileTreeItem::itemSelectionChanged (bool)
{
    tree.sendSelectionChangeMessage();
}
