#include "panel_editor/TreskComponentSelection.h"

#include "widgets/TreskComponent.h"

TreskComponentSelection::TreskComponentSelection (TreskPanelEditor& e) : owner (e)
{
}

void TreskComponentSelection::itemSelected (TreskComponent* widget)
{
    if (widget != nullptr && ! widget->getTransform().isIdentity())
        widget->setTransform ({});
}

void TreskComponentSelection::itemDeselected (TreskComponent* widget)
{
    if (widget != nullptr && ! widget->getTransform().isIdentity())
        widget->setTransform ({});
}

void TreskComponentSelection::clearSelection()
{
    for (auto* widget : *this)
        widget->setTransform ({});

    deselectAll();
}
