#include "panel_editor/TreskPanelProperties.h"

TreskPanelProperties::TreskPanelProperties (TreskPanelEditor& e) : editor (e)
{
    juce::ignoreUnused (editor);
}

void TreskPanelProperties::refreshAll()
{
    ++numRefreshes;
    for (auto* child : getChildren())
        child->repaint();
}
