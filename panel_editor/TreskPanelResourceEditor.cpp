/*
 * Shows the panel's resources in a sortable table and runs the actions on them: adding or
 * overwriting, removing, copying sources into the panel folder, reloading and showing details with
 * a preview. The table reads a snapshot of weak references that is sorted on its own, so a row
 * number is not an index in the resource manager, and a row's resource may be gone. Actions work
 * on the manager or the resources first and then call refreshResourceList or the editor's
 * reloadResources. For the details, getResourceInformation gathers text and a picture, and
 * showResourceInformation puts them into a window.
 */
#include "panel_editor/TreskPanelResourceEditor.h"

#include "foundation/TreskBinaryTreeReader.h"
#include "foundation/TreskDialogs.h"
#include "foundation/TreskFontData.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskSvgLimits.h"
#include "foundation/TreskText.h"
#include "foundation/TreskUtilities.h"
#include "lua_api/TreskPanelNotificationType.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelResource.h"
#include "panel/TreskPanelResourceManager.h"
#include "panel_editor/ImageInfoComponent.h"
#include "panel_editor/TreskPanelEditor.h"
#include "panel_editor/TreskPanelProperties.h"

#include <algorithm>
#include <cmath>

namespace
{
    const juce::String moveTitle ("Move resources to panel folder");

    juce::String sizeText (juce::int64 bytes)
    {
        // Gives the rounded size and the exact count: 2048 bytes read "2.0 KB (2048)".
        return juce::File::descriptionOfSizeInBytes (bytes) + " (" + juce::String (bytes) + ")";
    }

    /** The data file's length; 0 for a resource that is gone. */
    juce::int64 dataSize (TreskPanelResource* r)
    {
        return r != nullptr ? r->getFile().getSize() : 0;
    }
}

TreskPanelResourceEditor::TreskPanelResourceEditor (TreskPanelEditor& e)
    : owner (e), panel (e.getPanel())
{
    // The table takes this object as its model at once and may ask for rows; the snapshot is still
    // empty then, so it gets 0.
    table = std::make_unique<juce::TableListBox> ("resourceList", this);
    addAndMakeVisible (*table);
    table->setName ("resourceList");

    auto makeButton = [this] (const juce::String& name, const juce::String& text, const juce::String& tooltip)
    {
        auto button = std::make_unique<juce::TextButton> (name);
        button->setButtonText (text);
        button->setTooltip (tooltip);
        button->addListener (this);
        addAndMakeVisible (*button);
        return button;
    };

    addButton = makeButton ("new button", "Add", "Add new resources");
    removeButton = makeButton ({}, "Remove", "Remove selected resources");
    moveButton = makeButton ({}, "Move...", "Move resources to panel folder");
    reloadButton = makeButton ({}, "Reload", "Reload all resources");

    cellFont = juce::Font (12.0f, juce::Font::plain);
    table->setRowHeight (22);
    table->setHeaderHeight (22);
    table->setMultipleSelectionEnabled (true);

    auto& header = table->getHeader();
    header.setStretchToFitActive (true);
    header.addColumn ("Name", nameColumn, 160, 128, -1, juce::TableHeaderComponent::defaultFlags);
    header.addColumn ("Size", sizeColumn, 48, 48, -1, juce::TableHeaderComponent::defaultFlags);
    header.addColumn ("Type", typeColumn, 32, 32, -1, juce::TableHeaderComponent::defaultFlags);

    setSize (216, 340);
    // Comes last because it needs the table and its columns.
    refreshResourceList();
}

TreskPanelResourceEditor::~TreskPanelResourceEditor()
{
    for (auto* button : { addButton.get(), removeButton.get(), moveButton.get(), reloadButton.get() })
        button->removeListener (this);

    // The table is a member and outlives this body, so it must let go of its model before the rest
    // of the object is torn down.
    table->setModel (nullptr);
}

//==============================================================================
void TreskPanelResourceEditor::resized()
{
    const int w = getWidth(), h = getHeight();
    // The strip below the table is 48 pixels high: 8 above the buttons, 32 for them and 8 below.
    // Reload sticks to the right edge while the other three keep fixed places at the left.
    table->setBounds (0, 0, w, h - 48);
    addButton->setBounds (8, h - 40, 72, 32);
    removeButton->setBounds (88, h - 40, 72, 32);
    moveButton->setBounds (168, h - 40, 72, 32);
    reloadButton->setBounds (w - 80, h - 40, 72, 32);
}

void TreskPanelResourceEditor::lookAndFeelChanged()
{
    // The colours are set on the buttons themselves, where they take precedence over the look and
    // feel. They would therefore keep the old theme unless copied again at each change.
    for (auto* button : { addButton.get(), removeButton.get(), moveButton.get(), reloadButton.get() })
        for (auto id : { juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId,
                         juce::TextButton::textColourOffId, juce::TextButton::textColourOnId })
            button->setColour (id, findColour (id));
}

void TreskPanelResourceEditor::visibilityChanged()
{
    // Runs on showing and on hiding, so resources added or removed elsewhere turn up when the page
    // comes back.
    takeSnapshot();
    table->updateContent();
}

//==============================================================================
void TreskPanelResourceEditor::takeSnapshot()
{
    // The entries are weak references: a resource deleted after this point reads as null instead
    // of leaving a dangling pointer.
    resources.clearQuick();
    for (auto* resource : panel.getResourceManager().getResourcesCopy())
        resources.add (resource);
}

TreskPanelResource* TreskPanelResourceEditor::resourceAt (int row) const
{
    // A row out of range and a resource that has been deleted both give null, so callers need a
    // single test.
    return juce::isPositiveAndBelow (row, resources.size()) ? resources.getReference (row).get() : nullptr;
}

juce::Array<TreskPanelResource*> TreskPanelResourceEditor::getListedResources() const
{
    // Deleted resources stay in the result as null, which keeps each position equal to its row
    // number; cellClicked relies on that.
    juce::Array<TreskPanelResource*> listed;
    for (auto& r : resources)
        listed.add (r.get());
    return listed;
}

void TreskPanelResourceEditor::refreshResourceList()
{
    takeSnapshot();
    // Selection is kept by row number. Left in place, it would mark whichever resources now happen
    // to occupy those rows.
    table->deselectAllRows();
    table->updateContent();

    if (auto* sidebar = owner.findPanelProperties())
        sidebar->refreshAll();

    // The rows are already shown in the manager's order; sorting fewer than two would change
    // nothing.
    if (resources.size() >= 2)
        sortResources();
}

int TreskPanelResourceEditor::compareElements (TreskPanelResource* first, TreskPanelResource* second) const
{
    // Only name and size decide an order; for another column the elements count as equal.
    int result = 0;

    if (sortColumn == nameColumn)
    {
        // A deleted resource sorts as an empty name. The natural comparison ignores case and reads
        // digits as numbers, so "knob2" comes before "knob10".
        const auto a = first != nullptr ? first->getName() : juce::String();
        const auto b = second != nullptr ? second->getName() : juce::String();
        result = a.compareNatural (b, false);
    }
    else if (sortColumn == sizeColumn)
    {
        const auto a = dataSize (first), b = dataSize (second);
        // Compared rather than subtracted: the difference of two 64-bit sizes might not fit the
        // int result.
        result = a < b ? -1 : (a == b ? 0 : 1);
    }

    return result;
}

void TreskPanelResourceEditor::sortResources()
{
    std::sort (resources.begin(), resources.end(),
               [this] (const juce::WeakReference<TreskPanelResource>& a, const juce::WeakReference<TreskPanelResource>& b)
               {
                   // The direction flips the sign: with -1, a result of 1 becomes -1 and the
                   // larger element goes first. Equal elements give false both ways round, as
                   // std::sort requires of its predicate.
                   return compareElements (a.get(), b.get()) * sortDirection < 0;
               });
    table->updateContent();
    table->repaint();
}

void TreskPanelResourceEditor::sortOrderChanged (int newSortColumnId, bool isForwards)
{
    sortColumn = newSortColumnId;
    sortDirection = isForwards ? 1 : -1;
    sortResources();
}

//==============================================================================
int TreskPanelResourceEditor::getNumRows()
{
    return resources.size();
}

void TreskPanelResourceEditor::paintRowBackground (juce::Graphics& g, int, int width, int height, bool selected)
{
    // The size test also protects the division by height further down.
    if (! selected || width <= 0 || height <= 0)
        return;

    const auto base = juce::Colour (0xff4364ff).withMultipliedSaturation (0.9f).withMultipliedAlpha (0.9f);
    const auto area = juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height);

    g.setGradientFill (juce::ColourGradient::vertical (base.brighter (0.2f), 0.0f, base.darker (0.25f), (float) height));
    g.fillRect (area);

    juce::Path outline;
    outline.addRectangle (area);

    const float brightness = base.getBrightness();
    // The white highlight fades with the square of the brightness, so it nearly vanishes on dark
    // colours. Here the brightness is 1 and the alpha about 0.9, which gives roughly 0.36.
    g.setColour (juce::Colours::white.withAlpha (0.4f * base.getFloatAlpha() * brightness * brightness));
    // The highlight is moved down a pixel and then squeezed, so that it lies just inside the dark
    // outline drawn next. With a height of 22 the factor is 20.4 / 22, and the edges at 0 and 22
    // land at about 0.9 and 21.3.
    g.strokePath (outline, juce::PathStrokeType (1.0f),
                  juce::AffineTransform::translation (0.0f, 1.0f).scaled (1.0f, ((float) height - 1.6f) / (float) height));

    g.setColour (juce::Colours::black.withAlpha (0.4f * base.getFloatAlpha()));
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

void TreskPanelResourceEditor::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected)
{
    // The cell is filled before the resource is looked up, so a row whose resource is gone appears
    // blank. The casts give the two ids, which come from different enums, a common type.
    g.setColour (findColour (selected ? (int) juce::DirectoryContentsDisplayComponent::highlightColourId
                                      : (int) juce::ListBox::backgroundColourId));
    g.fillRect (0, 0, width, height);

    auto* resource = resourceAt (row);
    if (resource == nullptr)
        return;

    juce::String text;
    switch (columnId)
    {
        case nameColumn: text = resource->getName(); break;
        case sizeColumn: text = sizeText (resource->getFile().getSize()); break;
        case typeColumn: text = TreskPanelResource::typeToString (resource->getType()); break;
        default: break;
    }

    g.setColour (findColour (selected ? (int) juce::DirectoryContentsDisplayComponent::highlightedTextColourId
                                      : (int) juce::ListBox::textColourId));
    g.setFont (columnId == nameColumn ? cellFont.boldened() : cellFont);
    g.drawFittedText (text, 4, 2, width - 8, height - 4, juce::Justification::left, 2, 0.0f);
}

void TreskPanelResourceEditor::cellClicked (int row, int, const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        return;

    juce::PopupMenu menu;
    menu.addSectionHeader ("Resource");
    menu.addItem (1, "More info");

    // Remembered before the menu opens, because the row may stand for another resource by the time
    // an item is chosen. The reference is weak, so a resource deleted meanwhile reads as null.
    const juce::WeakReference<TreskPanelResource> clicked (resourceAt (row));
    if (TreskDialogs::get().showPopupMenu (menu) != 1)
        return;

    // The window opens once the click's callback has ended, for the resource
    // clicked, while the page still lists it: the list may have changed meanwhile.
    juce::MessageManager::callAsync ([page = juce::Component::SafePointer<TreskPanelResourceEditor> (this), clicked]
    {
        if (page == nullptr || clicked == nullptr)
            return;

        const auto listed = page->getListedResources();
        // The row is searched again by resource, as sorting or refreshing may have moved it. A
        // result of -1 means the page no longer lists it, and no window opens.
        const int now = listed.indexOf (clicked.get());
        if (now >= 0)
            page->showResourceInformation (now);
    });
}

void TreskPanelResourceEditor::cellDoubleClicked (int row, int, const juce::MouseEvent&)
{
    showResourceInformation (row);
}

void TreskPanelResourceEditor::backgroundClicked (const juce::MouseEvent&)
{
    table->deselectAllRows();
}

//==============================================================================
void TreskPanelResourceEditor::buttonClicked (juce::Button* button)
{
    if (button == addButton.get())
        addResources();
    else if (button == removeButton.get())
        removeSelectedResources();
    else if (button == moveButton.get())
        moveResourcesToPanelFolder();
    else if (button == reloadButton.get())
        reloadSelectedResources();
}

void TreskPanelResourceEditor::notifyFailure (const juce::String& text)
{
    panel.notify (text, NotifyFailure);
}

void TreskPanelResourceEditor::warn (const juce::String& text)
{
    TreskDialogs::get().showModalBox (juce::MessageBoxIconType::WarningIcon, moveTitle, text, { "OK" });
}

void TreskPanelResourceEditor::addResources()
{
    auto& settings = owner.getManager().getManagerTree();
    auto& manager = panel.getResourceManager();

    const juce::File start (settings.getProperty (TreskIds::treskLastBrowsedResourceDir).toString());
    const auto files = TreskDialogs::get().browseForMultipleFilesToOpen (
        "Resource file", start, "*.*", (bool) settings.getProperty (TreskIds::treskNativeFileDialogs));

    for (int i = 0; i < files.size(); ++i)
    {
        const auto& file = files.getReference (i);

        // The folder of the first chosen file becomes the starting point of the next dialog. The
        // null undo manager keeps this setting out of any undo history.
        if (i == 0)
            settings.setProperty (TreskIds::treskLastBrowsedResourceDir, file.getParentDirectory().getFullPathName(), nullptr);

        // The name is the file name without its extension, so "knob.png" and "knob.svg" claim the
        // same name and the second one counts as an overwrite.
        const auto name = file.getFileNameWithoutExtension();

        if (manager.getResource (name) == nullptr)
        {
            const auto result = manager.addResource (file, {});
            if (result.failed())
                notifyFailure (result.getErrorMessage());
            // A file with a new name ends here, whether adding it worked or not; a failure is
            // reported and the next file still gets its turn.
            continue;
        }

        const bool overwrite = (bool) settings.getProperty (TreskIds::treskOverwriteResources);

        // Answering No ends the whole batch, not just this file. Files handled before stay as they
        // are, and the list is still refreshed after the loop.
        if (! overwrite
            && ! TreskDialogs::get().showYesNoBox (juce::MessageBoxIconType::QuestionIcon, "Are you sure?",
                                                   "Resource: " + name + " already exists. Overwrite?"))
            break;

        replaceResource (manager.getResourceIndex (name), file);
    }

    refreshResourceList();
}

// Replaces by removing first and adding second, and tries to bring the old resource back if the
// new file is refused. The order matters because the new file may claim the very name the old
// resource holds.
void TreskPanelResourceEditor::replaceResource (int index, const juce::File& file)
{
    auto& manager = panel.getResourceManager();
    auto* existing = manager.getResource (index);
    if (existing == nullptr)
        return;

    // What the old resource needs to come back when the new file cannot be added.
    const auto oldName = existing->getName();
    // These values are copied now, since the existing pointer must not be used once removeResource
    // has succeeded.
    const auto oldDataFile = existing->getFile();
    const auto oldSource = existing->getResourceTree().getProperty (TreskIds::resourceSourceFile);
    juce::MemoryBlock oldData;
    // Reading may fail; the flag then keeps the restore below from writing an empty block over the
    // old data file.
    const bool keptData = oldDataFile.loadFileAsData (oldData);

    // If the removal fails nothing has been added yet, so the method can simply report it and
    // stop.
    const auto removed = manager.removeResource (index);
    if (removed.failed())
    {
        notifyFailure (removed.getErrorMessage());
        return;
    }

    const auto added = manager.addResource (file, {});
    if (added.wasOk())
        return;

    notifyFailure (added.getErrorMessage());

    // Each step runs only when the one before it worked: the bytes are written back, then the data
    // file is added under the old name. The failure of the new file has been reported by then,
    // whatever the outcome here.
    if (keptData && TreskFiles::replaceWithData (oldDataFile, oldData.getData(), oldData.getSize())
        && manager.addResource (oldDataFile, oldName).wasOk())
    {
        // The restored resource is looked up by name, as the old pointer is no longer valid. It
        // was added from its data file, so its original source path is put back by hand.
        if (auto* restored = manager.getResource (oldName))
            restored->setProperty (TreskIds::resourceSourceFile, oldSource);
    }
}

void TreskPanelResourceEditor::removeSelectedResources()
{
    auto& manager = panel.getResourceManager();
    const auto selected = table->getSelectedRows();

    for (int i = selected.size(); --i >= 0;)
    {
        // A selected row whose resource has vanished in the meantime is skipped.
        auto* resource = resourceAt (selected[i]);
        if (resource == nullptr)
            continue;

        // Rows follow the table's sort order while the manager counts in its own. The index is
        // looked up anew for each resource, because an earlier removal can shift those that
        // follow.
        const int index = manager.getResourcesCopy().indexOf (resource);
        const auto result = manager.removeResource (index);
        if (result.failed())
            notifyFailure (result.getErrorMessage());
    }

    refreshResourceList();
}

void TreskPanelResourceEditor::moveResourcesToPanelFolder()
{
    const auto folder = panel.getResourceManager().getResourcesFolder();
    const auto path = folder.getFullPathName();

    if (! TreskDialogs::get().showYesNoBox (juce::MessageBoxIconType::QuestionIcon, moveTitle,
                                            "Do you want to move all resources to the panel folder (location="
                                                + path + ")?"))
    {
        owner.reloadResources ({});
        return;
    }

    // A plain file that occupies the folder's path cannot be used and is not replaced; the user is
    // warned and nothing is copied.
    if (folder.exists() && ! folder.isDirectory())
    {
        warn ("Failed to access resources folder '" + path + "'.");
        return;
    }

    if (! folder.exists())
    {
        // A panel never saved has no folder to create.
        const auto created = path.isNotEmpty() ? folder.createDirectory()
                                               : juce::Result::fail ("The panel has no file yet");
        if (created.failed())
        {
            warn ("Failed to create resources folder '" + path + "'.\n" + created.getErrorMessage());
            return;
        }
    }

    // Collects just the resources whose copy succeeded, so the editor is not handed the skipped
    // ones.
    juce::Array<TreskPanelResource*> moved;

    // Walks the whole snapshot; the selection in the table plays no part in moving.
    for (auto& reference : resources)
    {
        auto* resource = reference.get();
        if (resource == nullptr)
            continue;

        const auto source = resource->getSourceFile();
        // A source already in the folder, or in a subfolder of it, stays where it is and gives no
        // warning. An empty path is tested first, since it names no file that could lie anywhere.
        if (source.getFullPathName().isNotEmpty() && source.isAChildOf (folder))
            continue;

        // A source that names nothing is copied under the data file's name, which fails.
        const auto fileName = source.getFullPathName().isNotEmpty() ? source.getFileName()
                                                                    : resource->getFile().getFileName();
        // Only the file name is kept. Of two sources "a/knob.png" and "b/knob.png" the first is
        // copied; the second then finds its target taken and is skipped with a warning.
        const auto target = TreskFiles::childOf (folder, fileName);

        if (target.exists())
        {
            warn ("Target file '" + target.getFullPathName() + "' already exists, resource will be skiped.");
            continue;
        }

        if (source.getFullPathName().isNotEmpty() && source.existsAsFile() && TreskFiles::copyReplacing (source, target))
        {
            // Reached only after a finished copy. A failed one leaves the resource with its
            // previous source, so a partial move still leaves each resource pointing at one file.
            resource->loadSourceFile (target);
            moved.add (resource);
            resource->reloadIfSourceChanged();
        }
        else
        {
            warn ("Could not copy resource to file '" + target.getFullPathName() + "', resource will be skiped.");
        }
    }

    owner.reloadResources (moved);
}

void TreskPanelResourceEditor::reloadSelectedResources()
{
    juce::Array<TreskPanelResource*> chosen;
    const auto selected = table->getSelectedRows();

    // With no selection the button works on all resources listed, as its tooltip says; otherwise
    // on the selected ones alone.
    if (selected.size() > 0)
    {
        for (int i = 0; i < selected.size(); ++i)
            if (auto* resource = resourceAt (selected[i]))
                chosen.add (resource);
    }
    else
    {
        for (auto& reference : resources)
            if (auto* resource = reference.get())
                chosen.add (resource);
    }

    // The resources check their sources before the editor is given the same list, so it works with
    // the reloaded state.
    for (auto* resource : chosen)
        resource->reloadIfSourceChanged();

    owner.reloadResources (chosen);
}

//==============================================================================
bool TreskPanelResourceEditor::isFontFile (const juce::File& file)
{
    const auto path = file.getFullPathName();
    // Both kinds of separator count, so paths of either style work. The dot must come after the
    // last one: in "/fonts.ttf/readme" the dot is at 6 and the separator at 10, so the file has no
    // extension.
    const int separator = juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\'));
    const int dot = path.lastIndexOfChar ('.');

    if (dot <= separator)
        return false;

    // The extension keeps its dot and is put in lower case, so "Title.TTF" matches ".ttf".
    const auto extension = path.substring (dot).toLowerCase();
    return extension == ".ttf" || extension == ".otf" || extension == ".woff" || extension == ".woff2";
}

// Makes a preview of at most 150 pixels a side. Film strips are shown as five sampled frames,
// extremely long images are cut, and the rest is scaled down with its proportions kept.
juce::Image TreskPanelResourceEditor::createThumbnail (const juce::Image& image) const
{
    if (! image.isValid())
        return {};

    constexpr int side = 150;
    const int w = image.getWidth(), h = image.getHeight();
    const int longer = juce::jmax (w, h), shorter = juce::jmin (w, h);

    // A strip is an image whose long side is a whole multiple, at least five, of the short one;
    // its frames are taken as squares. For 64 x 6400 that means n = 100 frames of f = 64 and tiles
    // of t = 30, so the thumbnail measures 30 x 150.
    if (longer % shorter == 0 && longer / shorter >= 5)
    {
        const int n = longer / shorter;
        const int f = shorter;
        // Five tiles of 30 fill the 150 pixels exactly; smaller frames keep their own size and are
        // not enlarged.
        const int t = juce::jmin (f, 30);
        const bool horizontal = w > h;

        juce::Image thumbnail (juce::Image::ARGB, horizontal ? 5 * t : t, horizontal ? t : 5 * t, true);
        juce::Graphics g (thumbnail);
        // Spreads the samples from the first frame to the last: 100 frames give 0, 25, 50, 75 and
        // 99, and the minimum of 5 gives 0, 1, 2, 3 and 4. With n at least 5 no frame appears
        // twice and none lies outside the image.
        const int samples[] = { 0, n / 4, n / 2, 3 * n / 4, n - 1 };

        for (int k = 0; k < 5; ++k)
        {
            const auto frameArea = horizontal ? juce::Rectangle<int> (samples[k] * f, 0, f, f)
                                              : juce::Rectangle<int> (0, samples[k] * f, f, f);
            const auto tile = image.getClippedImage (frameArea).rescaled (t, t, juce::Graphics::highResamplingQuality);
            g.drawImageAt (tile, horizontal ? k * t : 0, horizontal ? 0 : k * t);
        }

        // The separators go over the tiles, so they show on opaque frames too.
        g.setColour (juce::Colour (0xff555555));
        for (int k = 1; k < 5; ++k)
        {
            if (horizontal)
                g.fillRect (k * t, 0, 1, t);
            else
                g.fillRect (0, k * t, t, 1);
        }

        return thumbnail;
    }

    auto source = image;

    // Scaled as a whole, such an image would shrink to a hair. Its beginning is kept instead, up
    // to five times the short side: 2003 x 10 is cut to 50 x 10 when its ratio exceeds the limit.
    if ((double) longer / (double) shorter > maxSideRatio)
    {
        const int kept = juce::jmin (longer, 5 * shorter);
        source = image.getClippedImage (w > h ? juce::Rectangle<int> (0, 0, kept, h) : juce::Rectangle<int> (0, 0, w, kept));
    }

    const int sw = source.getWidth(), sh = source.getHeight();
    // Small images are returned unscaled, so their pixels stay sharp.
    if (sw <= side && sh <= side)
        return source;

    // The smaller factor makes both sides fit: 600 x 300 gives 0.25 and 0.5, so s is 0.25 and the
    // result 150 x 75. The lower bound of 1 keeps a very thin side from rounding down to an empty
    // image.
    const double s = juce::jmin ((double) side / sw, (double) side / sh);
    return source.rescaled (juce::jmax (1, (int) (s * sw)), juce::jmax (1, (int) (s * sh)),
                            juce::Graphics::highResamplingQuality);
}

TreskPanelResourceEditor::Information TreskPanelResourceEditor::getResourceInformation (TreskPanelResource& resource)
{
    Information info;
    auto& text = info.text;
    const auto dataFile = resource.getFile();

    text << "Load time: " << juce::Time (resource.getLoadedTime()).toString (true, true, true, true) << "\n"
         << "Data file: " << dataFile.getFullPathName() << "\n"
         << "Source file: " << resource.getSourceFile().getFullPathName() << "\n"
         << "Source hash: " << juce::String (resource.getHashCode()) << "\n";

    // The resource's own reader: the one scripts may hold too.
    if (auto* reader = resource.asAudioFormat())
    {
        text << "Type: Audio\n"
             << "Format name: " << reader->getFormatName() << "\n"
             << "Sample rate: " << juce::String (reader->sampleRate) << "\n"
             << "Bits per sample: " << juce::String ((int) reader->bitsPerSample) << "\n"
             << "Length in samples: " << juce::String (reader->lengthInSamples) << "\n"
             << "Number of channels: " << juce::String ((int) reader->numChannels) << "\n"
             << "Metadata:\n"
             << "\t" << reader->metadataValues.getDescription();
    }

    // Asked for independently of the audio part above; the font and SVG branches below are reached
    // only when no valid image comes back.
    const auto image = resource.asImage();

    if (image.isValid())
    {
        const int w = image.getWidth(), h = image.getHeight();
        text << "Type: Image\n"
             << "Width: " << w << "\n"
             << "Height: " << h << "\n"
             << "Has alpha: " << (image.getFormat() != juce::Image::RGB ? 1 : 0) << "\n";

        // The text speaks of a strip from six frames on, whereas createThumbnail samples from
        // five: 320 x 64 gets a sampled thumbnail but no strip line. Width is tested first, and
        // the two branches cannot both apply.
        if (w >= 6 * h && w % h == 0)
            text << "Detected horizontal image strip with " << (w / h) << " frames\n"
                 << "Frame size: " << h << "x" << h << "\n";
        else if (h >= 6 * w && h % w == 0)
            text << "Detected vertical image strip with " << (h / w) << " frames\n"
                 << "Frame size: " << w << "x" << w << "\n";

        info.picture = createThumbnail (image);
        text << "Thumbnail size: " << info.picture.getWidth() << "x" << info.picture.getHeight() << "\n";
    }
    else if (isFontFile (dataFile))
    {
        describeFont (dataFile, info);
    }
    else if (dataFile.getFileExtension().toLowerCase() == ".svg")
    {
        describeSvg (dataFile, info);
    }

    return info;
}

// Appends the font's details to the text and draws a sample of it. When no typeface comes out of
// the file, a drawn placeholder takes the sample's place; a file that is missing or unreadable
// gets text only.
void TreskPanelResourceEditor::describeFont (const juce::File& file, Information& info)
{
    auto& text = info.text;

    if (! file.existsAsFile())
    {
        text << "Type: Font (file not found)\n"
             << "Font file does not exist: " << file.getFullPathName() << "\n";
        return;
    }

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
    {
        text << "Type: Font (error loading)\n"
             << "Error creating font preview\n";
        return;
    }

    // Bytes that hold no font would crash the framework's typeface.
    juce::Typeface::Ptr typeface;
    if (TreskFontData::isFontData (bytes))
        typeface = juce::Typeface::createSystemTypefaceFor (bytes.getData(), bytes.getSize());

    // A null typeface covers both bytes that were not accepted as a font and a typeface the system
    // failed to create; both fall through to the placeholder.
    if (typeface != nullptr)
    {
        text << "Type: Font\n"
             << "Font name: " << typeface->getName() << "\n"
             << "Font style: " << typeface->getStyle() << "\n";

        juce::Image preview (juce::Image::ARGB, 300, 120, true);
        juce::Graphics g (preview);
        g.fillAll (juce::Colour (0xffd3d3d3));
        g.setColour (juce::Colour (0xff000000));

        const juce::Font font (typeface);
        auto line = [&g, &font] (const juce::String& s, float height, int y, int h)
        {
            // One font object serves all the sample lines; withHeight returns a resized copy and
            // leaves it unchanged.
            g.setFont (font.withHeight (height));
            g.drawText (s, 10, y, 280, h, juce::Justification::left, true);
        };

        line ("Sample Text", 28.0f, 10, 35);
        line ("The quick brown fox jumps", 18.0f, 45, 25);
        line ("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 14.0f, 70, 20);
        line ("abcdefghijklmnopqrstuvwxyz", 14.0f, 85, 20);
        line ("0123456789 !@#$%^&*()", 14.0f, 100, 20);

        // Image is a shared handle, so the assignment passes on the drawn pixels without copying
        // them.
        info.picture = preview;
        text << "Font preview generated\n";
        return;
    }

    text << "Type: Font\n"
         << "Font file: " << file.getFileName() << "\n"
         << "Size: " << juce::File::descriptionOfSizeInBytes (file.getSize()) << "\n"
         << "Note: Preview not available (typeface loading not supported)\n";

    juce::Image placeholder (juce::Image::ARGB, 200, 80, true);
    juce::Graphics g (placeholder);
    g.fillAll (juce::Colour (0xfff0f0f0));
    g.setColour (juce::Colour (0xff555555));
    g.setFont (juce::Font (24.0f, juce::Font::bold));
    g.drawText ("FONT", placeholder.getBounds(), juce::Justification::centred, true);
    g.setColour (juce::Colour (0xff808080));
    g.setFont (juce::Font (12.0f, juce::Font::plain));
    g.drawText (file.getFileNameWithoutExtension(), 5, 60, 190, 15, juce::Justification::centred, true);
    g.setColour (juce::Colour (0xffd3d3d3));
    g.drawRect (placeholder.getBounds(), 1);

    info.picture = placeholder;
    text << "Font placeholder generated\n";
}

// Goes through reading, parsing, checking and rendering in turn. Each stage that fails adds one
// line to the text and returns without a picture, so the details window shows the text alone.
void TreskPanelResourceEditor::describeSvg (const juce::File& file, Information& info)
{
    auto& text = info.text;

    juce::MemoryBlock bytes;
    if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
    {
        text << "Error processing SVG file\n";
        return;
    }

    // Text from outside: bounded in length and depth before it is parsed.
    std::unique_ptr<juce::XmlElement> svg;
    if (bytes.getSize() <= (size_t) TreskXmlLimits::maxTextLength)
        svg = TreskXmlLimits::parse (TreskText::fromUtf8 (bytes.getData(), bytes.getSize()));

    // Text over the length limit leaves svg null and ends here, together with text that does not
    // parse and XML with another root element.
    if (svg == nullptr || ! svg->hasTagName ("svg"))
    {
        text << "Invalid SVG format\n";
        return;
    }

    text << "Type: SVG Vector Image\n";

    // The attributes are quoted as written, units included, so "24mm" stays "24mm". The line is
    // left out unless both are present.
    const auto width = svg->getStringAttribute ("width"), height = svg->getStringAttribute ("height");
    if (width.isNotEmpty() && height.isNotEmpty())
        text << "SVG dimensions: " << width << " x " << height << "\n";

    // References that loop or images too large for the reader refuse it.
    std::unique_ptr<juce::Drawable> drawable;
    // An empty result from the check means there is no objection; any other leaves the drawable
    // null, with the same message as an SVG that cannot be turned into one.
    if (TreskSvgLimits::check (*svg, TreskFileLimits::maxFileSize).isEmpty())
        drawable = juce::Drawable::createFromSVG (*svg);

    if (drawable == nullptr)
    {
        text << "Failed to create SVG drawable\n";
        return;
    }

    // Sizes that are empty, negative or not numbers at all count as 100 by 100.
    const auto bounds = drawable->getDrawableBounds();
    double aspect = 1.0;
    if (! bounds.isEmpty() && bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f)
        aspect = (double) bounds.getWidth() / (double) bounds.getHeight();

    // A bound that is infinite or not a number fails this test. The picture is then a plain grey
    // square of 150 x 150, because drawWithin is skipped.
    const bool sane = std::isfinite (aspect) && aspect > 0.0 && bounds.isFinite();
    if (! sane)
        aspect = 1.0;

    // The longer side stays at 150 and the other follows: an aspect of 2 gives 150 x 75, one of
    // 0.5 gives 75 x 150. At an aspect of 400 the height would truncate to 0, so it is held at 1.
    int w = 150, h = 150;
    if (aspect > 1.0)
        h = juce::jmax (1, (int) (150.0 / aspect));
    else
        w = juce::jmax (1, (int) (150.0 * aspect));

    juce::Image picture (juce::Image::ARGB, w, h, true);
    juce::Graphics g (picture);
    g.fillAll (juce::Colour (0xffd3d3d3));
    if (sane)
        drawable->drawWithin (g, picture.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);

    info.picture = picture;
    text << "SVG rendered to thumbnail: " << w << "x" << h << "\n";
}

// Shared by the double click and the context menu. The row is looked up at the moment of the call,
// and one without a resource opens nothing.
void TreskPanelResourceEditor::showResourceInformation (int row)
{
    auto* resource = resourceAt (row);
    if (resource == nullptr)
        return;

    auto info = getResourceInformation (*resource);
    std::unique_ptr<juce::Component> content;

    // Audio resources, for example, usually bring no picture; their text goes into a plain label
    // of fixed size.
    if (info.picture.isValid())
    {
        content = std::make_unique<ImageInfoComponent> (info.text, info.picture);
    }
    else
    {
        auto label = std::make_unique<juce::Label> (juce::String(), info.text);
        label->setFont (juce::Font (12.0f, juce::Font::plain));
        label->setJustificationType (juce::Justification::centred);
        label->setSize (400, 150);
        content = std::move (label);
    }

    // Moving the content hands its ownership to the dialog, so it outlives this method.
    TreskDialogs::get().launchAsyncComponent ("Resource information", std::move (content), this, juce::Colour (0xffd3d3d3));
}
