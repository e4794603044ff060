#pragma once

#include "widgets/TreskDirectoryListing.h"

/** The file list box's tree of files and folders below the root of a
    listing, with the framework file tree's colours (the tree's own, and
    DirectoryContentsDisplayComponent's highlight and text colours) and its
    listener interface. Its painting fills the area inside the outline with
    the background colour and draws the outline; the rows scroll in a
    viewport inside the outline. */
class TreskFileTreeComponent : public juce::TreeView
{
public:
    explicit TreskFileTreeComponent (TreskDirectoryListing& listing);
    ~TreskFileTreeComponent() override;

    TreskDirectoryListing& getListing() noexcept { return listing; }

    /** Shows the listing anew: a new root item over it. */
    void refresh();

    /** The index-th selected file; an empty file when there is none. */
    juce::File getSelectedFile (int index = 0) const;
    int getNumSelectedFiles() const { return getNumSelectedItems(); }
    void setSelectedFile (const juce::File& file);
    void deselectAllFiles() { clearSelectedItems(); }
    void scrollToTop();

    void addListener (juce::FileBrowserListener* listener) { listeners.addIfNotAlreadyThere (listener); }
    void removeListener (juce::FileBrowserListener* listener) { listeners.removeFirstMatchingValue (listener); }

    /** Tell the listeners, stopping when one of them deleted the tree. */
    void sendMouseClickMessage (const juce::File& file, const juce::MouseEvent& e);
    void sendDoubleClickMessage (const juce::File& file);
    void sendSelectionChangeMessage();

    int getItemHeight() const noexcept { return itemHeight; }

    /** The outline's thickness: the viewport lies inside it. */
    void setOutline (int thickness);
    int getOutline() const noexcept { return outline; }

    /** The colour ids that the rows and the outline use. */
    enum ColourIds
    {
        highlightColourId = 0x1000540,        // a selected row's fill
        textColourId = 0x1000541,
        highlightedTextColourId = 0x1000542,
        outlineColourId = 0x1002810
    };

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void placeViewport();
    template <typename Call> void callListeners (Call&& call);

    TreskDirectoryListing& listing;
    juce::Array<juce::FileBrowserListener*> listeners;
    int outline = 0;
    int itemHeight = 22;

    JUCE_DECLARE_NON_COPYABLE (TreskFileTreeComponent)
};
