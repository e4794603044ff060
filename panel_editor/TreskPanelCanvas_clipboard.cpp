// Widgets through the clipboard and component files: copying the selection
// or a container with its members, pasting them back, and exporting and
// importing single widgets.

#include "panel_editor/TreskPanelCanvas.h"

#include "foundation/TreskClipboard.h"
#include "foundation/TreskDialogs.h"
#include "foundation/TreskHostEnvironment.h"
#include "foundation/TreskBinaryTreeReader.h"
#include "foundation/TreskBounds.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskUtilities.h"
#include "manager/TreskManager.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel_editor/TreskComponentSelection.h"
#include "panel_editor/TreskPanelCanvasLayer.h"
#include "panel_editor/TreskPanelEditor.h"
#include "widgets/TreskComponent.h"
#include "widgets/TreskGrouppingComponent.h"

namespace
{
    const juce::Identifier clipboardGroupTree ("groupTree");
    const juce::Identifier clipboardSelectionRect ("selectionRect");

    /** Membership of a copied widget: a copy belongs to no container. */
    void clearMembership (juce::ValueTree savedModulator)
    {
        // Changes the tree passed in, since a ValueTree parameter shares its data with the
        // caller's; callers hand over a createCopy so the live widget keeps its membership. The
        // tab id is left in place, as pasteGroupTree reads it from the saved members.
        auto widget = savedModulator.getChildWithName (TreskIds::component);
        if (! widget.isValid())
            return;

        widget.setProperty (TreskIds::componentGroupped, false, nullptr);
        widget.removeProperty (TreskIds::componentGroupName, nullptr);
        widget.removeProperty (TreskIds::componentTabName, nullptr);
    }

    /** A deep copy of the widget's modulator tree, without its host index. */
    juce::ValueTree copyOfModulatorTree (TreskComponent& widget)
    {
        auto copy = widget.getOwner().getObjectTree().createCopy();
        copy.removeProperty (TreskIds::vstIndex, nullptr);
        return copy;
    }

    void putOnClipboard (const juce::ValueTree& tree)
    {
        if (auto xml = tree.createXml())
            TreskClipboard::get().copyText (xml->toString());
    }

    // Offsets a pasted widget so that it doesn't hide its original: one at (100, 50) sized 80 by
    // 40 goes to (140, 70).
    juce::Point<int> movedByHalfItsSize (juce::Component& c)
    {
        return c.getPosition() + juce::Point<int> (c.getWidth() / 2, c.getHeight() / 2);
    }
}

//==============================================================================
juce::ValueTree TreskPanelCanvas::clipboardTree()
{
    // Each caller checks the root's type before adding widgets, so unrelated text on the clipboard
    // pastes nothing.
    return valueTreeFromXmlString (TreskClipboard::get().getText());
}

// Shared by pasting and file import: takes a saved modulator tree, strips what ties it to its old
// place and lets addNewComponent build the widget. Returns null for another tree type or if no
// widget was made, so callers must test the result before placing it.
TreskComponent* TreskPanelCanvas::addPastedComponent (const juce::ValueTree& savedModulator,
                                                      juce::Component* layerHint, bool force)
{
    if (! savedModulator.hasType (TreskIds::modulator))
        return nullptr;

    // A copy joins no container while it is set up, and keeps the panel's
    // host indexes its own; the container that adopts it writes the rest.
    auto copy = savedModulator.createCopy();
    clearMembership (copy);
    copy.removeProperty (TreskIds::vstIndex, nullptr);

    auto* widget = addNewComponent (copy, layerHint, force);
    if (widget == nullptr)
        return nullptr;

    // A widget from another panel may name a layer this one lacks.
    if (widget->getParentComponent() == nullptr)
        attachToLayer (widget, getCurrentLayer());

    widget->panelEditModeChanged (isEditMode());

    return widget;
}

//==============================================================================
void TreskPanelCanvas::copySelectionToClipboard()
{
    // The root holds one modulator tree per selected widget plus the box around them all, which
    // pasteAtPosition needs to keep their layout. With nothing selected it still replaces the
    // clipboard, with a root that has no children.
    juce::ValueTree root (TreskIds::uiPanelClipboardTree);
    juce::Rectangle<int> box;
    bool first = true;

    for (auto* widget : selection())
    {
        auto copy = copyOfModulatorTree (*widget);
        clearMembership (copy);
        root.appendChild (copy, nullptr);

        // Widgets at (20, 30) sized 40 by 10 and at (50, 60) sized 10 by 10 give the box 20 30 40
        // 40.
        box = first ? widget->getBounds() : box.getUnion (widget->getBounds());
        first = false;
    }

    root.setProperty (clipboardSelectionRect, box.toString(), nullptr);
    putOnClipboard (root);
}

void TreskPanelCanvas::pasteFromClipboard()
{
    auto& selected = selection();
    // Cleared first so that the widgets added below become the whole selection; the group branch
    // selects none itself.
    selected.clearSelection();

    const auto root = clipboardTree();

    if (root.hasType (TreskIds::uiPanelClipboardTree))
    {
        for (const auto& child : root)
        {
            if (auto* widget = addPastedComponent (child, nullptr, true))
            {
                widget->setTopLeftPosition (movedByHalfItsSize (*widget));
                selected.addToSelection (widget);
            }
        }
    }
    else if (root.hasType (clipboardGroupTree))
    {
        // Negative coordinates ask pasteGroupTree for the half-size offset instead of a fixed
        // place.
        pasteGroupTree (root, -1, -1);
    }
}

void TreskPanelCanvas::pasteAtPosition (const juce::MouseEvent& e)
{
    const auto root = clipboardTree();

    // The position counts on the layer that receives the widgets.
    auto* layer = dynamic_cast<TreskPanelCanvasLayer*> (e.eventComponent);
    // A press on something other than a layer falls back to the current layer; with neither, the
    // event's own coordinates are used.
    juce::Component* receiver = layer != nullptr ? layer : getCurrentLayer();
    const auto at = receiver != nullptr ? e.getEventRelativeTo (receiver).getPosition() : e.getPosition();

    if (root.hasType (TreskIds::uiPanelClipboardTree))
    {
        // The box's corner is the origin of the copied layout. With r at (20, 30) and the press at
        // (200, 100), widgets saved at (20, 30) and (50, 60) land at (200, 100) and (230, 130).
        const auto r = TreskBounds::fromText (root.getProperty (clipboardSelectionRect).toString());

        for (const auto& child : root)
            if (auto* widget = addPastedComponent (child, e.eventComponent, true))
                widget->setTopLeftPosition (at + widget->getPosition() - r.getPosition());
    }
    else if (root.hasType (clipboardGroupTree))
    {
        // Clamped because pasteGroupTree takes a negative coordinate to mean that no position was
        // given.
        pasteGroupTree (root, juce::jmax (0, at.x), juce::jmax (0, at.y));
    }
}

void TreskPanelCanvas::copyWithChildren (TreskComponent* container)
{
    if (container == nullptr)
        return;

    // Builds a groupTree root with one child, the container's modulator tree, in which the
    // members' modulator trees sit beside the container's own component child. Members keep their
    // saved membership here; addPastedComponent clears it when they are pasted.
    auto copy = copyOfModulatorTree (*container);
    clearMembership (copy);

    for (auto* member : container->getOwnedChildren())
        if (member != nullptr)
            copy.appendChild (copyOfModulatorTree (*member), nullptr);

    juce::ValueTree root (clipboardGroupTree);
    root.appendChild (copy, nullptr);
    putOnClipboard (root);
}

void TreskPanelCanvas::pasteGroupTree (const juce::ValueTree& root, int x, int y)
{
    if (! root.hasType (clipboardGroupTree))
        return;

    const auto containerTree = root.getChild (0);
    auto* container = addPastedComponent (containerTree, nullptr, true);
    if (container == nullptr)
        return;

    container->setTopLeftPosition (x < 0 || y < 0 ? movedByHalfItsSize (*container) : juce::Point<int> (x, y));

    // If the pasted container isn't a TreskGrouppingComponent, the members are still pasted but
    // join nothing.
    auto* holder = dynamic_cast<TreskGrouppingComponent*> (container);
    const bool isTabs = container->getProperty (TreskIds::uiType).toString() == TreskIds::uiTabs.toString();

    for (const auto& child : containerTree)
    {
        // The container's own component data is a child here too and must not be taken for a
        // member.
        if (! child.hasType (TreskIds::modulator))
            continue;

        // Taken from the saved tree before the member is pasted; a container that isn't a tab
        // widget gets 1 for each member instead.
        const int tab = TreskComponent::toInt (child.getChildWithName (TreskIds::component)
                                                    .getProperty (TreskIds::componentTabId));

        if (auto* member = addPastedComponent (child, nullptr, true))
            if (holder != nullptr)
                holder->setOwned (member, isTabs ? tab : 1, true);
    }
}

//==============================================================================
void TreskPanelCanvas::exportComponent (TreskComponent* widget)
{
    if (widget == nullptr)
        return;

    auto& modulator = widget->getOwner();
    auto& panel = editor.getPanel();

    // The folder comes from the saved panel: only an absolute path is taken.
    const auto stored = editor.getProperty (TreskIds::lastBrowsedComponentDir).toString();
    auto folder = juce::File::isAbsolutePath (stored) ? juce::File (stored) : TreskHostEnvironment::get().getDocumentsFolder();

    if (stored.isEmpty())
        editor.setProperty (TreskIds::lastBrowsedComponentDir, folder.getFullPathName(), false);

    // Characters not allowed in file names are dropped, so a widget named Osc/1 is offered as
    // Osc1.component.
    const auto proposed = TreskFiles::childOf (folder, juce::File::createLegalFileName (
                                                           modulator.getProperty (TreskIds::name).toString())
                                                           + ".component");
    const bool native = (bool) panel.getOwner().getManagerTree().getProperty (TreskIds::treskNativeFileDialogs);

    auto chosen = TreskDialogs::get().browseForFileToSave ("Tresk component file", proposed, "*.component", true, native);
    // An empty File means no file was chosen, and nothing is written.
    if (chosen == juce::File())
        return;

    chosen = chosen.withFileExtension ("component");
    editor.setProperty (TreskIds::lastBrowsedComponentDir, chosen.getParentDirectory().getFullPathName(), false);

    juce::MemoryOutputStream data;
    // The whole tree goes out, host index and membership included; importComponentFile drops them
    // through addPastedComponent. Writing to memory first means the file is touched only once the
    // data is complete.
    modulator.getObjectTree().writeToStream (data);

    if (! TreskFiles::replaceWithData (chosen, data.getData(), data.getDataSize()))
        TreskDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Export component",
                                                 "Can't write the component file: " + chosen.getFullPathName());
}

void TreskPanelCanvas::exportSelectedComponents()
{
    // A copy, so the loop stays valid if the selection changes while a dialog is open.
    const auto widgets = selection().getItemArray();

    for (auto* widget : widgets)
        exportComponent (widget);
}

TreskComponent* TreskPanelCanvas::importComponentFile (const juce::File& file, int x, int y)
{
    // Read whole, within the size every tree file is held to.
    if (! file.existsAsFile() || file.getSize() > (juce::int64) TreskFileLimits::maxFileSize)
        return nullptr;

    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return nullptr;

    // Data that can't be read gives an invalid tree, which stops the import before the canvas is
    // touched.
    const auto tree = TreskBinaryTreeReader::read (data);
    if (! tree.isValid())
        return nullptr;

    auto* widget = addPastedComponent (tree, nullptr, false);

    if (widget != nullptr)
        widget->setTopLeftPosition (x, y);

    return widget;
}
