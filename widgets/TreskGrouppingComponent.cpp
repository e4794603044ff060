/*
 * Carries the work common to widgets that hold other widgets. A dropped editor selection is
 * checked with isSelectionDrag, each widget in it is tested with canHold, and the container's own
 * setOwned then takes it in. Releasing and look-and-feel changes go the other way, from the
 * container out to its members.
 */
#include "widgets/TreskGrouppingComponent.h"

#include "foundation/TreskIds.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel_editor/TreskComponentSelection.h"
#include "panel_editor/TreskPanelEditor.h"
#include "widgets/TreskComponent.h"
#include "widgets/TreskTabsComponent.h"

bool TreskGrouppingComponent::isSelectionDrag (const juce::DragAndDropTarget::SourceDetails& details)
{
    return details.description.toString() == "__tresk_component_selection";
}

juce::Component* TreskGrouppingComponent::getHolderOf (juce::Component* component)
{
    if (auto* page = dynamic_cast<TreskTabsContentComponent*> (component))
        return &page->getOwner();

    return component != nullptr ? component->getParentComponent() : nullptr;
}

// Walks up from the container through getHolderOf rather than plain parents, so the walk does not
// stop at the parentless page of a hidden tab.
bool TreskGrouppingComponent::canHold (TreskComponent& container, TreskComponent* widget)
{
    if (widget == nullptr || widget == &container)
        return false;

    // A member that held its own container would make a cycle of parents.
    for (auto* c = getHolderOf (&container); c != nullptr; c = getHolderOf (c))
        if (c == widget)
            return false;

    return true;
}

void TreskGrouppingComponent::adoptDroppedSelection (TreskComponent& container,
                                                     const juce::DragAndDropTarget::SourceDetails& details,
                                                     int subIndex, int yOffset)
{
    if (! isSelectionDrag (details))
        return;

    auto* editor = container.getOwnerPanel().getEditor (false);
    if (editor == nullptr || editor->getSelection().getNumSelected() == 0)
        return;

    // Both lists are copied before the loop, because setOwned changes membership while it runs.
    const auto selected = editor->getSelection().getItemArray();
    const auto members = container.getOwnedChildren();
    const auto move = editor->getSelectionMoveTransform (details.localPosition.x, details.localPosition.y - yOffset);

    for (auto* widget : selected)
    {
        if (widget == nullptr || ! canHold (container, widget) || members.contains (widget)
            || (bool) widget->getProperty (TreskIds::componentIsLocked))
            continue;

        // The bounds are read before setOwned, so the move applies to where the widget lay before
        // it changed hands. Rounding goes outwards: x 10.5 with width 20 becomes 10 to 31, width
        // 21.
        const auto before = widget->getBounds();
        setOwned (widget, subIndex, true);
        widget->setBounds (before.toFloat().transformedBy (move).getSmallestIntegerContainer());
    }
}

void TreskGrouppingComponent::releaseToCanvas (TreskComponent& widget, const juce::Identifier& nameProperty)
{
    widget.putBackOnLayer();
    widget.setOwnershipProperty (TreskIds::componentGroupped, false, true);

    // From scheme 1 on the name stays on the released widget, so a name alone does not prove
    // membership.
    if (TreskComponent::toInt (widget.getOwnerPanel().getProperty (TreskIds::panelScheme)) < 1)
        widget.setProperty (nameProperty, "", false);
}

void TreskGrouppingComponent::propagateLookAndFeel (TreskComponent& container, juce::LookAndFeel* lookAndFeel)
{
    for (auto* member : container.getOwnedChildren())
    {
        // getLookAndFeel also returns an inherited one, so a member that already inherits the
        // right one is left alone. Null is still passed on, to clear a member's own setting.
        if (&member->getLookAndFeel() != lookAndFeel || lookAndFeel == nullptr)
            member->setLookAndFeel (lookAndFeel);

        member->customLookAndFeelChanged (lookAndFeel);
    }
}

