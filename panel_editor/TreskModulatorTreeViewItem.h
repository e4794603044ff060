/*
 * Links one node of a value tree to one row of a JUCE tree view. It listens on three sides: to the
 * node for changes that need a redraw, to the row's label component for mouse presses and edited
 * text, and to its own selection state for the label's colour. The tree view owns the label, the
 * item only watches it.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskTreeViewItemListener;
class TreskModulatorTreeLabel;

/** One node of the panel tree in the modulator tree. Its sub-items are made
    when it opens and deleted when it closes. */
class TreskModulatorTreeViewItem : public juce::TreeViewItem,
                                   public juce::MouseListener,
                                   public juce::ValueTree::Listener,
                                   public juce::Label::Listener
{
public:
    TreskModulatorTreeViewItem (TreskTreeViewItemListener* listener, const juce::ValueTree& node);
    ~TreskModulatorTreeViewItem() override;

    juce::ValueTree& getNode() noexcept { return node; }
    /* Null until the tree view has asked for a component, and again once that component is
       deleted. */
    TreskModulatorTreeLabel* getLabel() const { return label.get(); }

    /** The listener's name for the node, else type "/" name, else the type. */
    juce::String getUniqueName() const override;

    bool mightContainSubItems() override;
    void itemOpennessChanged (bool isNowOpen) override;
    int getItemWidth() const override;
    int getItemHeight() const override { return 24; }
    bool canBeSelected() const override { return true; }
    std::unique_ptr<juce::Component> createItemComponent() override;
    /* Empty because presses reach mouseDown through the label, where the selection is changed. */
    void itemClicked (const juce::MouseEvent&) override {}
    void itemSelectionChanged (bool isNowSelected) override;
    juce::var getDragSourceDescription() override;
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) override { return true; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    /* A value tree also reports changes below the node, so an item refreshes for its descendants'
       changes too. */
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { refreshView(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { refreshView(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { refreshView(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { refreshView(); }
    void valueTreeParentChanged (juce::ValueTree&) override { refreshView(); }

    void labelTextChanged (juce::Label* changed) override;

    static constexpr juce::uint32 selectedColour = 0xff048cf5;

private:
    void refreshView();
    void showSelection();

    juce::Array<TreskTreeViewItemListener*> listeners;
    /* Weak because the tree view may delete the component at any time during the item's life. */
    juce::WeakReference<TreskModulatorTreeLabel> label;
    juce::ValueTree node;
    /* Used only to measure the name for getItemWidth. */
    juce::Font font;
    /* May be null: names then come from the node alone and renames are ignored. */
    TreskTreeViewItemListener* owner;

    JUCE_DECLARE_NON_COPYABLE (TreskModulatorTreeViewItem)
};
