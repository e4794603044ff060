/*
 * Shows a folder tree whose look, root folder and script methods follow the properties in
 * componentTree. A property write reaches valueTreePropertyChanged, which either binds a method or
 * requests work by flag; performWork then reads the properties afresh and applies them to the
 * tree, its scroll bars or the listing. Clicks come back from the tree through the listener calls
 * and go out to the bound methods. The tree is built on the listing and the listing on the shared
 * scan thread, so they are made thread first and taken down in reverse.
 */
#include "widgets/TreskFileListBox.h"

#include "foundation/TreskHostEnvironment.h"
#include "foundation/TreskFontManager.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "widgets/TreskColourIds.h"

namespace
{
    /** The look-and-feel's colour for a framework colour id, as a colour text
        (lower-case hex, no prefix, no leading zeros). */
    juce::String colourText (juce::Colour colour)
    {
        // Dropped zeros take the alpha with them: 0x00263238 becomes "263238", while the opaque
        // 0xff263238 keeps all eight digits. A text of six digits or fewer therefore means a clear
        // colour, not an opaque one.
        return colour.toString();
    }

    /** The top of the path of the user's home folder. */
    juce::File topOfHome()
    {
        auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        // A root folder is its own parent, which ends the loop. From /home/user the folder becomes
        // /home, then /, whose parent is / again.
        for (auto parent = folder.getParentDirectory(); parent != folder; parent = folder.getParentDirectory())
            folder = parent;
        return folder;
    }
}

TreskFileListBox::TreskFileListBox (TreskModulator& m)
    : TreskComponent (m)
{
    using namespace TreskIds;

    // The shared thread starts with the first folder read.
    scanThread = TreskFileScanThread::getShared();
    lookAndFeel = TreskFileListBoxLF::getShared();
    // The listing keeps a reference to the thread, so scanThread has to be set before this and
    // outlive it.
    listing = std::make_unique<TreskDirectoryListing> (*scanThread);

    fileTree = std::make_unique<TreskFileTreeComponent> (*listing);
    fileTree->addListener (this);
    addInternalComponent (fileTree.get());

    // Each write runs the property handling, as a later edit would; the
    // root is read once the widget is built (or restored).
    auto set = [this] (const juce::Identifier& id, const juce::var& v) { componentTree.setProperty (id, v, nullptr); };
    auto lookColour = [this] (int colourId) { return lookAndFeel->findColour (colourId); };

    // Alpha 0 makes the box clear, which is one of the two conditions for contrastingColourOf to
    // follow the panel's look. The cast picks the 8-bit overload of withAlpha; a bare 0 would fit
    // the float one just as well.
    set (uiFileListBoxBgColour, colourText (lookColour (juce::TextButton::buttonColourId).withAlpha ((juce::uint8) 0)));
    set (uiFileListLineColour, colourText (lookColour (juce::TextButton::textColourOffId)));
    set (uiFileListIndentSize, 16);
    const auto font = getFontManager().getStringFromFont (juce::Font (14.0f));
    set (uiFileListFont, font);
    set (uiFileListTextColour, colourText (lookColour (juce::TextButton::textColourOffId)));
    set (uiFileListHighlightTextColour, colourText (lookColour (juce::TextEditor::highlightColourId)));
    set (uiFileListHighlightBgColour, colourText (lookColour (juce::TextEditor::highlightedTextColourId)));
    set (uiFileListBoxHighlightFont, font);
    set (uiFileListBoxOutline, 0);
    set (uiFileListBoxOutlineColour, colourText (lookColour (juce::TextEditor::outlineColourId)));
    set (uiFileListBoxVScrollBgColour, colourText (lookColour (juce::ScrollBar::backgroundColourId)));
    set (uiFileListBoxVScrollThumbColour, colourText (lookColour (juce::ScrollBar::thumbColourId)));
    set (uiFileListBoxVScrollTrackColour, colourText (lookColour (juce::ScrollBar::trackColourId)));
    set (uiFileListBoxHScrollBgColour, colourText (lookColour (juce::ScrollBar::backgroundColourId)));
    set (uiFileListBoxHScrollThumbColour, colourText (lookColour (juce::ScrollBar::thumbColourId)));
    set (uiFileListBoxHScrollTrackColour, colourText (lookColour (juce::ScrollBar::trackColourId)));
    set (uiFileListOpenButtonVisible, true);
    set (uiFileListFileClicked, "-- None");
    set (uiFileListFileDoubleClicked, "-- None");
    set (uiFileListCurrentRoot, topOfHome().getFullPathName());

    // The font's work sets the look-and-feel on the tree, once, at the end
    // of the build.
    setSize (128, 256);
}

TreskFileListBox::~TreskFileListBox()
{
    // Goes first, so that no property change can request work for a tree that is already gone.
    componentTree.removeListener (this);

    fileTree->removeListener (this);
    // The tree goes before the listing it was built on, and before this box lets go of the
    // look-and-feel set on it: a look must not be destroyed while a component still uses it.
    fileTree.reset();

    // Leaves the scan thread once a slice that runs now has ended.
    listing.reset();

    fileClickedMethod = nullptr;
    fileDoubleClickedMethod = nullptr;
    lookAndFeel.reset();

    // The last box to let go stops the thread and waits for it.
    scanThread.reset();
}

//==============================================================================
void TreskFileListBox::setComponentValue (double, bool)
{
}

double TreskFileListBox::getComponentMaxValue()
{
    return listing->getNumFiles();
}

juce::String TreskFileListBox::getComponentText()
{
    const auto selected = fileTree->getSelectedFile (0);
    return selected == juce::File() ? juce::String() : selected.getFullPathName();
}

void TreskFileListBox::resized()
{
    TreskComponent::resized();
    fileTree->setBounds (getUsableRect());
}

//==============================================================================
void TreskFileListBox::refresh()
{
    // The listing swaps in an empty snapshot at once and reads the folder only from a later turn
    // of the message loop. The tree is refreshed second so that it meets the emptied listing, not
    // the old entries.
    listing->refresh();
    fileTree->refresh();
}

void TreskFileListBox::setSelectedFile (const juce::File& file) { fileTree->setSelectedFile (file); }
void TreskFileListBox::scrollToTop() { fileTree->scrollToTop(); }
void TreskFileListBox::deselectAllFiles() { fileTree->deselectAllFiles(); }
juce::File TreskFileListBox::getSelectedFile (int index) { return fileTree->getSelectedFile (index); }
int TreskFileListBox::getNumSelectedFiles() { return fileTree->getNumSelectedFiles(); }

juce::File TreskFileListBox::rootFolderFor (const juce::String& text)
{
    // Only a leading slash counts: "/srv/a" is used as it stands, while "srv/a" and an empty text
    // both give the documents folder. Whether the folder exists is not checked here; the listing
    // stays empty when it does not.
    if (text.startsWithChar ('/'))
        return juce::File (text);

    return TreskHostEnvironment::get().getDocumentsFolder();
}

//==============================================================================
void TreskFileListBox::fileClicked (const juce::File& file, const juce::MouseEvent&)
{
    callFileMethod (fileClickedMethod.get(), file);
}

void TreskFileListBox::fileDoubleClicked (const juce::File& file)
{
    callFileMethod (fileDoubleClickedMethod.get(), file);
}

void TreskFileListBox::callFileMethod (TreskLuaMethod* method, const juce::File& file)
{
    // The methods are held by weak reference, so one that has been deleted since it was bound
    // arrives here as null, just like one that was never bound.
    if (method == nullptr || ! method->isValid())
        return;

    if (auto* lua = getOwnerPanel().getLuaManager())
        lua->getMethodManager().call (method, &owner, file);
}

void TreskFileListBox::bindMethod (juce::WeakReference<TreskLuaMethod>& method, const juce::String& name)
{
    // "-- None" names no method, so it unbinds too.
    auto* lua = getOwnerPanel().getLuaManager();
    // A panel without a script manager leaves the method unbound, and later clicks then end at the
    // null check in callFileMethod.
    method = lua != nullptr ? lua->getMethodManager().getMethod (name) : nullptr;
}

//==============================================================================
juce::Colour TreskFileListBox::colourOf (const juce::Identifier& property) const
{
    return colourFromText (getProperty (property).toString());
}

juce::Colour TreskFileListBox::contrastingColourOf (const juce::Identifier& property) const
{
    const auto colour = colourOf (property);

    // The default is the box's own look's text colour, made for a dark
    // background: over the panel it follows the panel's look instead.
    const auto ownDefault = lookAndFeel->findColour (juce::TextButton::textColourOffId);
    // Only values are compared, so a property set on purpose to the default colour follows the
    // panel too. The background must be wholly clear: with an alpha of 1 the box already keeps its
    // own colour.
    if (colour != ownDefault || ! colourOf (TreskIds::uiFileListBoxBgColour).isTransparent())
        return colour;

    // The property itself keeps its text; only the colour handed to the tree differs. Once the
    // background is made visible, the next colour work brings the property's own colour back.
    return TreskColourIds::find (*this, juce::TextButton::textColourOffId);
}

void TreskFileListBox::lookAndFeelChanged()
{
    requestWork (workTreeColours);
}

void TreskFileListBox::parentHierarchyChanged()
{
    TreskComponent::parentHierarchyChanged();
    requestWork (workTreeColours);
}

void TreskFileListBox::applyTreeColours()
{
    using namespace TreskIds;
    auto& tree = *fileTree;
    // Only the line and text colours go through contrastingColourOf; the others are taken from
    // their properties as they are, whatever lies behind the box.
    TreskColourIds::set (tree, juce::TreeView::backgroundColourId, colourOf (uiFileListBoxBgColour));
    TreskColourIds::set (tree, juce::TreeView::linesColourId, contrastingColourOf (uiFileListLineColour));
    TreskColourIds::set (tree, TreskFileTreeComponent::textColourId, contrastingColourOf (uiFileListTextColour));
    TreskColourIds::set (tree, TreskFileTreeComponent::highlightColourId, colourOf (uiFileListHighlightTextColour));
    TreskColourIds::set (tree, TreskFileTreeComponent::outlineColourId, colourOf (uiFileListBoxOutlineColour));
    tree.repaint();
}

void TreskFileListBox::applyScrollBarColours()
{
    using namespace TreskIds;
    // Colours are set on each bar and not on the tree, so that the horizontal and the vertical bar
    // can differ.
    auto apply = [this] (juce::ScrollBar& bar, const juce::Identifier& background, const juce::Identifier& thumb,
                         const juce::Identifier& track)
    {
        TreskColourIds::set (bar, juce::ScrollBar::backgroundColourId, colourOf (background));
        TreskColourIds::set (bar, juce::ScrollBar::thumbColourId, colourOf (thumb));
        TreskColourIds::set (bar, juce::ScrollBar::trackColourId, colourOf (track));
    };

    auto& viewport = *fileTree->getViewport();
    apply (viewport.getHorizontalScrollBar(), uiFileListBoxHScrollBgColour, uiFileListBoxHScrollThumbColour,
           uiFileListBoxHScrollTrackColour);
    apply (viewport.getVerticalScrollBar(), uiFileListBoxVScrollBgColour, uiFileListBoxVScrollThumbColour,
           uiFileListBoxVScrollTrackColour);
}

// The flags are tested one by one, not as alternatives, because one call can carry several of
// them. Each step reads its properties now, so after several writes only the last value counts.
void TreskFileListBox::performWork (juce::uint32 work)
{
    using namespace TreskIds;

    if ((work & workTreeLook) != 0)
    {
        // Setting the look a component already has does nothing in the framework. Clearing it
        // first makes the second call a real change, so the tree is told of it even though the
        // pointer is the same.
        fileTree->setLookAndFeel (nullptr);
        fileTree->setLookAndFeel (lookAndFeel.get());
    }

    if ((work & workTreeColours) != 0)
        applyTreeColours();

    if ((work & workScrollBarColours) != 0)
        applyScrollBarColours();

    if ((work & workIndent) != 0)
    {
        const int indent = TreskNumbers::toInt (getProperty (uiFileListIndentSize), 16, 0, TreskNumbers::maxPixels);
        // The work is requested on every change of the property, so the comparison keeps a size
        // already in force from disturbing the tree.
        if (indent != fileTree->getIndentSize())
            fileTree->setIndentSize (indent);
    }

    if ((work & workOpenButtons) != 0)
    {
        // The property may hold a text: "true" and "1" convert to true, "0" and an empty text to
        // false.
        const bool visible = (bool) getProperty (uiFileListOpenButtonVisible);
        if (visible != fileTree->areOpenCloseButtonsVisible())
            fileTree->setOpenCloseButtonsVisible (visible);
    }

    if ((work & workOutline) != 0)
        fileTree->setOutline (TreskNumbers::toInt (getProperty (uiFileListBoxOutline), 0, 0, TreskNumbers::maxPixels));

    if ((work & workRoot) != 0)
    {
        // The listing ignores the folder it already lists. Changing the root from "" to "music"
        // gives the documents folder both times and starts no second scan; reading the same folder
        // again takes refresh().
        listing->setDirectory (rootFolderFor (getProperty (uiFileListCurrentRoot).toString()));
        fileTree->refresh();
    }

    // The whole mask is passed on, so flags not tested above, such as workLayout, reach the base
    // class. Without this call they would be lost.
    TreskComponent::performWork (work);
}

void TreskFileListBox::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    // A value tree also reports changes in its children to its listeners; those are not properties
    // of this widget.
    if (tree != componentTree)
        return;

    using namespace TreskIds;
    // Lives until the function returns, so the two requests one write can make, such as workIndent
    // and then workLayout, fall within the same batch.
    const WorkBatch batch (*this);

    // A new property needs a branch in this chain: an id that matches none goes to the base class
    // and returns before the layout request at the end.
    if (id == uiFileListBoxBgColour || id == uiFileListLineColour || id == uiFileListTextColour
        || id == uiFileListHighlightTextColour || id == uiFileListBoxOutlineColour)
        requestWork (workTreeColours);
    else if (id == uiFileListBoxVScrollBgColour || id == uiFileListBoxVScrollThumbColour
             || id == uiFileListBoxVScrollTrackColour || id == uiFileListBoxHScrollBgColour
             || id == uiFileListBoxHScrollThumbColour || id == uiFileListBoxHScrollTrackColour)
        requestWork (workScrollBarColours);
    else if (id == uiFileListIndentSize)
        requestWork (workIndent);
    else if (id == uiFileListBoxOutline)
        requestWork (workOutline);
    else if (id == uiFileListFont)
        requestWork (workTreeLook);
    else if (id == uiFileListOpenButtonVisible)
        requestWork (workOpenButtons);
    else if (id == uiFileListCurrentRoot)
        requestWork (workRoot);
    else if (id == uiFileListFileClicked || id == uiFileListFileDoubleClicked)
    {
        // The empty text keeps the method bound before.
        const auto name = getProperty (id).toString();
        // Leaves before the layout request as well, so an empty text has no effect here at all.
        // "-- None" is not empty and goes on to unbind.
        if (name.isEmpty())
            return;

        // The conditional yields a reference to one of the two members, so bindMethod writes
        // straight into the right one.
        bindMethod (id == uiFileListFileClicked ? fileClickedMethod : fileDoubleClickedMethod, name);
    }
    else if (id != uiFileListHighlightBgColour && id != uiFileListBoxHighlightFont)
    {
        // The two ids excluded above have no work of their own, but they are this widget's, so
        // they skip the base class and go on to the layout request.
        TreskComponent::valueTreePropertyChanged (tree, id);
        return;
    }

    // While the widget is being restored only this layout request is held back; the flags
    // requested above still stand.
    if (! isRestoring())
        requestWork (workLayout);
}
