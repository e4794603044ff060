/*
 * Turns tree nodes into view items and passes the user's clicks and renames on to a listener. The
 * label component made for an item reports its mouse and text events back to it, so selection is
 * handled here and not by the tree view's own click callback. The same listener is handed down to
 * sub-items, and it also supplies names and decides on renames.
 */
#include "panel_editor/TreskModulatorTreeViewItem.h"

#include "foundation/TreskIds.h"
#include "panel_editor/TreskModulatorTreeLabel.h"
#include "panel_editor/TreskTreeViewItemListener.h"

TreskModulatorTreeViewItem::TreskModulatorTreeViewItem (TreskTreeViewItemListener* l, const juce::ValueTree& n)
    : node (n), owner (l)
{
    if (l != nullptr)
        listeners.add (l);

    node.addListener (this);
}

TreskModulatorTreeViewItem::~TreskModulatorTreeViewItem()
{
    node.removeListener (this);

    // The weak reference is null when the label has gone before its item; only one still alive
    // must stop calling this item.
    if (auto* l = label.get())
    {
        l->removeMouseListener (this);
        l->getNameLabel().removeListener (this);
    }
}

juce::String TreskModulatorTreeViewItem::getUniqueName() const
{
    // Node is const in this const method; the copy is a non-const handle to the same data.
    auto n = node;
    if (owner != nullptr)
    {
        const auto name = owner->getUniqueName (n);
        if (name.isNotEmpty())
            return name;
    }

    if (node.hasProperty (TreskIds::name))
        return node.getType().toString() + "/" + node.getProperty (TreskIds::name).toString();

    return node.getType().toString();
}

bool TreskModulatorTreeViewItem::mightContainSubItems()
{
    return node.getNumChildren() > 0;
}

void TreskModulatorTreeViewItem::itemOpennessChanged (bool isNowOpen)
{
    if (! isNowOpen)
    {
        clearSubItems();
        return;
    }

    // Sub-items that are there already are kept, so opening never doubles them.
    if (getNumSubItems() > 0)
        return;

    for (const auto& child : node)
        addSubItem (new TreskModulatorTreeViewItem (owner, child));
}

int TreskModulatorTreeViewItem::getItemWidth() const
{
    // The 48 pixels cover the 24 the label leaves for its icon and 24 more: a text 100.3 wide
    // gives 101 + 48 = 149.
    return (int) std::ceil (font.getStringWidthFloat (getUniqueName())) + 48;
}

std::unique_ptr<juce::Component> TreskModulatorTreeViewItem::createItemComponent()
{
    // An earlier label may still be alive; it is cut off so that one click is not handled through
    // two labels.
    if (auto* old = label.get())
    {
        old->removeMouseListener (this);
        old->getNameLabel().removeListener (this);
    }

    auto made = std::make_unique<TreskModulatorTreeLabel> (*this, node);
    // Listens to nested components too, as most clicks land on the name label inside.
    made->addMouseListener (this, true);
    made->getNameLabel().addListener (this);
    label = made.get();
    showSelection();
    return made;
}

void TreskModulatorTreeViewItem::showSelection()
{
    if (auto* l = label.get())
        l->getNameLabel().setColour (juce::Label::backgroundColourId,
                                     isSelected() ? juce::Colour (selectedColour) : juce::Colours::transparentBlack);
}

void TreskModulatorTreeViewItem::itemSelectionChanged (bool)
{
    showSelection();
}

juce::var TreskModulatorTreeViewItem::getDragSourceDescription()
{
    return node.getProperty (TreskIds::uuid);
}

void TreskModulatorTreeViewItem::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
    {
        // A left press toggles this item and deselects the others. The listener gets itemClicked
        // even when the press deselected the item, and itemMouseDown after it.
        setSelected (! isSelected(), true);

        for (int i = listeners.size(); --i >= 0;)
            listeners.getUnchecked (i)->itemClicked (node);
    }
    else if (e.mods.isRightButtonDown())
    {
        setSelected (true, true);
    }

    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->itemMouseDown (e, node);
}

void TreskModulatorTreeViewItem::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    // The two presses of a double click have each toggled the selection, for instance on and off
    // again, so it is set outright here.
    setSelected (true, true);

    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->itemDoubleClicked (e, node);
}

void TreskModulatorTreeViewItem::labelTextChanged (juce::Label* changed)
{
    // Without an owner, or when the owner refuses, the node keeps its name.
    if (owner != nullptr && changed != nullptr && owner->renameRequested (node, changed->getText()))
    {
        node.setProperty (TreskIds::name, changed->getText(), nullptr);
        refreshView();
    }

    showSelection();
}

void TreskModulatorTreeViewItem::refreshView()
{
    treeHasChanged();
    repaintItem();
}
