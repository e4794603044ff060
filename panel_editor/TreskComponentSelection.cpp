#include "panel_editor/TreskComponentSelection.h"

#include "widgets/TreskComponent.h"

void TreskComponentSelection::clearSelection()
{
    for (auto* widget : *this)
        widget->setTransform ({});

    deselectAll();
}
