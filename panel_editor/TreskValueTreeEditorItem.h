#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "panel_editor/TreskValueTreeEditorLookProvider.h"

/** One row of a value tree editor, showing one node; its sub-rows are made
    when it opens and deleted when it closes. Everything that depends on the
    node is asked of the look-provider. */
class TreskValueTreeEditorItem : public juce::TreeViewItem,
                                 public juce::ValueTree::Listener,
                                 public juce::LookAndFeel_V4
{
public:
    /** The name identifier is the property the rename dialog starts from. */
    TreskValueTreeEditorItem (TreskValueTreeEditorLookProvider& provider, const juce::ValueTree& node,
                              const juce::Identifier& nameIdentifier);
    ~TreskValueTreeEditorItem() override;

    bool mightContainSubItems() override;
    juce::String getUniqueName() const override;
    void itemOpennessChanged (bool isNowOpen) override;
    int getItemWidth() const override;
    int getItemHeight() const override;
    bool canBeSelected() const override;
    void paintItem (juce::Graphics& g, int width, int height) override;
    void itemClicked (const juce::MouseEvent& e) override;
    void itemDoubleClicked (const juce::MouseEvent& e) override;
    void itemSelectionChanged (bool) override {}
    juce::var getDragSourceDescription() override;
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details) override;
    void itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int insertIndex) override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** F2 asks for a new name when the provider lets the node be renamed. */
    void keyPressed (const juce::KeyPress& key);

    juce::ValueTree& getNode() noexcept { return node; }

private:
    juce::ValueTree node;
    TreskValueTreeEditorLookProvider& provider;
    juce::Identifier nameIdentifier;

    JUCE_DECLARE_NON_COPYABLE (TreskValueTreeEditorItem)
};
