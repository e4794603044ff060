#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskComponent;

/** A widget that holds other widgets (a group, or tabs holding them on
    their pages). Membership is kept in the member's componentGroupName,
    componentTabName, componentTabId and componentGroupped, so it is saved
    with the panel. */
class TreskGrouppingComponent
{
public:
    virtual ~TreskGrouppingComponent() = default;

    /** Takes the widget in (own) or hands it back to the canvas. subIndex
        is the tab for tabs; a group ignores it. */
    virtual void setOwned (TreskComponent* widget, int subIndex, bool own) = 0;

    /** The component a widget lies in for ownership: its parent, or for
        the page of a tab that is not shown (which has no parent), the tabs
        widget. */
    static juce::Component* getHolderOf (juce::Component* component);

    /** The description of a drag of the editor's selection. */
    static bool isSelectionDrag (const juce::DragAndDropTarget::SourceDetails& details);

protected:
    /** Adopts the dropped selection of the panel editor into subIndex, each
        widget moved as the whole selection moves to the drop point (its y
        less yOffset); skips the container, its members and locked widgets. */
    void adoptDroppedSelection (TreskComponent& container, const juce::DragAndDropTarget::SourceDetails& details,
                                int subIndex, int yOffset);

    /** Hands a member back to the canvas: its layer, componentGroupped
        false, and on an old-scheme panel the name property cleared. */
    static void releaseToCanvas (TreskComponent& widget, const juce::Identifier& nameProperty);

    /** Whether the widget may go inside the container at all: not the
        container itself, nor one that holds the container. */
    static bool canHold (TreskComponent& container, TreskComponent* widget);

    /** Gives the look-and-feel to every member, and they to theirs. */
    static void propagateLookAndFeel (TreskComponent& container, juce::LookAndFeel* lookAndFeel);
};
