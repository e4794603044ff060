#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

/** What the rows of a value tree editor ask about their nodes: text, font,
    icon, height, and what selecting, renaming, clicking and dropping do. The
    user of the editor implements it; a row calls triggerAsyncUpdate after a
    rename, so that handleAsyncUpdate can refresh the tree. The provider must
    outlive the rows that use it. */
class TreskValueTreeEditorLookProvider : public juce::AsyncUpdater
{
public:
    ~TreskValueTreeEditorLookProvider() override = default;

    /** The row's identity (kept openness) and the text its width is measured by. */
    virtual juce::String getUniqueName (const juce::ValueTree& node) = 0;
    virtual juce::AttributedString getAttributedStringForItem (const juce::ValueTree& node) = 0;
    virtual juce::Font getFontForItem (const juce::ValueTree& node) = 0;
    virtual int getItemHeight (const juce::ValueTree& node) = 0;
    virtual bool canBeSelected (const juce::ValueTree& node) = 0;

    /** A new drawable for the row, or null. */
    virtual std::unique_ptr<juce::Drawable> getIconForItem (const juce::ValueTree& node) = 0;

    virtual void itemClicked (const juce::MouseEvent& e, juce::ValueTree& node) = 0;
    virtual void itemDoubleClicked (const juce::MouseEvent& e, juce::ValueTree& node) = 0;

    /** Asked once the rename dialog was confirmed; true lets the row write
        the new name. */
    virtual bool renameItem (juce::ValueTree& node, const juce::String& newName) = 0;
    virtual bool canBeRenamed (const juce::ValueTree& node) = 0;

    virtual bool isInterestedInDragSource (const juce::ValueTree& node,
                                           const juce::DragAndDropTarget::SourceDetails& details) = 0;
    virtual void itemDropped (juce::ValueTree& node, const juce::DragAndDropTarget::SourceDetails& details,
                              int insertIndex) = 0;

    virtual void itemOpennessChanged (bool /*isNowOpen*/) {}

    /** The description of a drag of these nodes; an empty text lets the
        row make its own. */
    virtual juce::var getDragSourceDescription (juce::Array<juce::ValueTree>& selectedNodes) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (TreskValueTreeEditorLookProvider)
};
