/*
 * Lets a single selected row see a key press first, then gives the same key to the tree view, so
 * navigation keeps working.
 */
#include "panel_editor/TreskValueTreeEditorTree.h"

#include "panel_editor/TreskValueTreeEditorItem.h"

TreskValueTreeEditorTree::TreskValueTreeEditorTree (const juce::String& componentName, TreskPanel& o)
    : juce::TreeView (componentName), owner (o)
{
    setLookAndFeel (this);
}

TreskValueTreeEditorTree::~TreskValueTreeEditorTree()
{
    // The look is a base destroyed before the view base, so the view must let go of it here.
    setLookAndFeel (nullptr);
}

bool TreskValueTreeEditorTree::keyPressed (const juce::KeyPress& key)
{
    juce::Component::SafePointer<TreskValueTreeEditorTree> self (this);

    if (getNumSelectedItems() == 1)
        if (auto* item = dynamic_cast<TreskValueTreeEditorItem*> (getSelectedItem (0)))
            item->keyPressed (key);

    // A dialog of the row may have ended the tree.
    if (self == nullptr)
        return true;

    return juce::TreeView::keyPressed (key);
}
