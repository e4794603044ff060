/*
 * Stacks editable property rows above an XML editor with a draggable bar between them. showNode
 * fills both halves from one node, and an edit in either ends in the owner's markChanged. The rows
 * follow later changes of their properties, but a property added to the node gets a row only when
 * showNode runs again.
 */
#include "panel_editor/TreskModulatorTreePropertyPanel.h"

#include "panel_editor/TreskMarkingValueSource.h"
#include "panel_editor/TreskPanelModulatorListTree.h"

TreskModulatorTreePropertyPanel::TreskModulatorTreePropertyPanel (TreskPanelModulatorListTree& o) : owner (o)
{
    addAndMakeVisible (rows);
    addAndMakeVisible (xmlEditor);
    xmlEditor.onNodeChanged = [this] { owner.markChanged(); };

    resizerBar = std::make_unique<juce::StretchableLayoutResizerBar> (&layout, 1, false);
    addAndMakeVisible (*resizerBar);

    // Negative sizes are shares of the whole: the rows and the editor each prefer half, while the
    // bar between them is fixed at 8 pixels.
    layout.setItemLayout (0, -0.001, -1.0, -0.5);
    layout.setItemLayout (1, 8, 8, 8);
    layout.setItemLayout (2, -0.001, -1.0, -0.5);
}

TreskModulatorTreePropertyPanel::~TreskModulatorTreePropertyPanel()
{
    rows.clear();
    // The bar points to the layout, which is declared after it and would otherwise be destroyed
    // first.
    resizerBar.reset();
    layout.clearAllItems();
}

void TreskModulatorTreePropertyPanel::showNode (const juce::ValueTree& node)
{
    xmlEditor.setTree (node);
    rows.clear();

    juce::Array<juce::PropertyComponent*> made;
    for (int i = 0; i < node.getNumProperties(); ++i)
    {
        const auto property = node.getPropertyName (i);
        auto value = TreskMarkingValueSource::makeValue (node, property, [this] { owner.markChanged(); });
        made.add (new juce::TextPropertyComponent (value, property.toString(), 4096, false, true));
    }

    // The panel takes ownership of the new rows; the next clear deletes them.
    rows.addSection ({}, made);
    resized();
}

void TreskModulatorTreePropertyPanel::resized()
{
    juce::Component* items[] = { &rows, resizerBar.get(), &xmlEditor };
    layout.layOutComponents (items, 3, 0, 0, getWidth(), getHeight(), true, true);
}
