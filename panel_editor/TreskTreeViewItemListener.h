#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What a node of the modulator tree tells the object that shows it. */
class TreskTreeViewItemListener
{
public:
    virtual ~TreskTreeViewItemListener() = default;

    /** A left press on the item. */
    virtual void itemClicked (juce::ValueTree& node) = 0;

    /** The text to show for the node; empty for the item's own. */
    virtual juce::String getUniqueName (juce::ValueTree& node) = 0;

    /** Every press on the item, after the item's own handling. */
    virtual void itemMouseDown (const juce::MouseEvent& e, juce::ValueTree& node) = 0;

    /** A double click with a button other than the right one. */
    virtual void itemDoubleClicked (const juce::MouseEvent& e, juce::ValueTree& node) = 0;

    /** True lets the item write the new text into the node's name. */
    virtual bool renameRequested (juce::ValueTree& node, const juce::String& newName) = 0;
};
