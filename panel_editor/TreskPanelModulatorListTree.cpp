/*
 * Joins a tree browser, a draggable divider and a property panel. A clicked tree node goes
 * straight to the property panel, and markChanged turns a change into the panel's unsaved state
 * and a new window title.
 */
#include "panel_editor/TreskPanelModulatorListTree.h"

#include "panel/TreskPanel.h"
#include "panel_editor/TreskModulatorTreeViewItem.h"

TreskPanelModulatorListTree::TreskPanelModulatorListTree (TreskPanel& o)
    : propertyPanel (*this), owner (o)
{
    addAndMakeVisible (propertyPanel);
    addAndMakeVisible (tree);

    resizerBar = std::make_unique<juce::StretchableLayoutResizerBar> (&layout, 1, true);
    addAndMakeVisible (*resizerBar);

    // Negative sizes are fractions of the width: both sides start at half and can shrink to almost
    // nothing.
    layout.setItemLayout (0, -0.001, -1.0, -0.5);
    layout.setItemLayout (1, 8, 8, 8);
    layout.setItemLayout (2, -0.001, -1.0, -0.5);

    tree.setRootItem (new TreskModulatorTreeViewItem (this, owner.getObjectTree()));
}

TreskPanelModulatorListTree::~TreskPanelModulatorListTree()
{
    // A TreeView does not own its root item, so the item is taken out and detached before it is
    // deleted.
    std::unique_ptr<juce::TreeViewItem> root (tree.getRootItem());
    tree.setRootItem (nullptr);
    root.reset();
    resizerBar.reset();
    layout.clearAllItems();
}

void TreskPanelModulatorListTree::markChanged()
{
    if (owner.isRestoring())
        return;

    owner.setDirty (true);
    owner.updatePanelWindowTitle();
}

void TreskPanelModulatorListTree::resized()
{
    juce::Component* items[] = { &tree, resizerBar.get(), &propertyPanel };
    layout.layOutComponents (items, 3, 0, 0, getWidth(), getHeight(), false, true);
}

void TreskPanelModulatorListTree::itemClicked (juce::ValueTree& node)
{
    propertyPanel.showNode (node);
}
