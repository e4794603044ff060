/*
 * Keeps each widget's link to its selection in step with its membership: joining hands the widget
 * this selection, leaving hands it null, and both drop a transform left on it.
 */
#include "panel_editor/TreskComponentSelection.h"

#include "widgets/TreskComponent.h"

TreskComponentSelection::TreskComponentSelection (TreskPanelEditor& e) : owner (e)
{
}

TreskComponentSelection::~TreskComponentSelection()
{
    masterReference.clear();
}

void TreskComponentSelection::itemSelected (TreskComponent* widget)
{
    if (widget == nullptr)
        return;

    widget->joinedSelection (this);

    if (! widget->getTransform().isIdentity())
        widget->setTransform ({});
}

void TreskComponentSelection::itemDeselected (TreskComponent* widget)
{
    if (widget == nullptr)
        return;

    widget->joinedSelection (nullptr);

    if (! widget->getTransform().isIdentity())
        widget->setTransform ({});
}

void TreskComponentSelection::clearSelection()
{
    // Transforms are reset first, while the set still lists its widgets; deselectAll empties it.
    for (auto* widget : *this)
        widget->setTransform ({});

    deselectAll();
}
