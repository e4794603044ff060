/*
 * Shows a directory listing as a tree and passes the rows' clicks and selection changes on to the
 * registered listeners. Construction and refresh() put a new root item over the listing; that item
 * makes the rows below it and carries out selection by file. The outline thickness is shared by
 * paint() and placeViewport(), so the drawn border and the scrolling area stay matched.
 */
#include "widgets/TreskFileTreeComponent.h"

#include "widgets/TreskFileTreeItem.h"

TreskFileTreeComponent::TreskFileTreeComponent (TreskDirectoryListing& l)
    : listing (l)
{
    // Set before the root exists: the tree view opens a hidden root as it is handed over, and that
    // opening fetches the first rows.
    setRootItemVisible (false);
    refresh();
}

TreskFileTreeComponent::~TreskFileTreeComponent()
{
    // The rows hold a reference to this tree, so they go while it is still whole.
    deleteRootItem();
}

void TreskFileTreeComponent::refresh()
{
    // The tree view does not delete a root it was given; replacing it without this would leak the
    // old rows.
    deleteRootItem();
    setRootItem (new TreskFileTreeItem (*this, listing));
}

//==============================================================================
juce::File TreskFileTreeComponent::getSelectedFile (int index) const
{
    if (auto* item = dynamic_cast<const TreskFileTreeItem*> (getSelectedItem (index)))
        return item->getFile();

    return {};
}

void TreskFileTreeComponent::setSelectedFile (const juce::File& file)
{
    if (auto* root = dynamic_cast<TreskFileTreeItem*> (getRootItem()))
        root->selectFile (file);
}

void TreskFileTreeComponent::scrollToTop()
{
    getViewport()->getVerticalScrollBar().setCurrentRangeStart (0);
}

//==============================================================================
template <typename Call>
void TreskFileTreeComponent::callListeners (Call&& call)
{
    // Turns null when a listener deletes the tree. The copied list is a local, so the loop can
    // still end without touching a member.
    const juce::Component::SafePointer<juce::Component> alive (this);
    const auto toCall = listeners;

    for (auto* listener : toCall)
    {
        if (alive == nullptr)
            return;

        // Skips a listener that an earlier one removed during this same round.
        if (listeners.contains (listener))
            call (*listener);
    }
}

void TreskFileTreeComponent::sendMouseClickMessage (const juce::File& file, const juce::MouseEvent& e)
{
    callListeners ([&] (juce::FileBrowserListener& l) { l.fileClicked (file, e); });
}

void TreskFileTreeComponent::sendDoubleClickMessage (const juce::File& file)
{
    callListeners ([&] (juce::FileBrowserListener& l) { l.fileDoubleClicked (file); });
}

void TreskFileTreeComponent::sendSelectionChangeMessage()
{
    callListeners ([] (juce::FileBrowserListener& l) { l.selectionChanged(); });
}

//==============================================================================
void TreskFileTreeComponent::setOutline (int thickness)
{
    outline = juce::jmax (0, thickness);
    placeViewport();
    repaint();
}

void TreskFileTreeComponent::placeViewport()
{
    // An outline of 2 in a tree of 100 by 50 gives a viewport at 2, 2 of 96 by 46.
    getViewport()->setBounds (outline, outline, juce::jmax (0, getWidth() - 2 * outline),
                              juce::jmax (0, getHeight() - 2 * outline));
}

void TreskFileTreeComponent::resized()
{
    juce::TreeView::resized();
    // The base class has just spread the viewport over the whole tree, so it is pulled inside the
    // outline afterwards.
    placeViewport();
}

void TreskFileTreeComponent::paint (juce::Graphics& g)
{
    const int t = outline;
    g.setColour (findColour (backgroundColourId));
    g.fillRect (t, t, getWidth() - 2 * t, getHeight() - 2 * t);

    if (t > 0)
    {
        g.setColour (findColour (outlineColourId));
        g.drawRect (getLocalBounds(), t);
    }
}
