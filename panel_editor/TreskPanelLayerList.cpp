#include "panel_editor/TreskPanelLayerList.h"

TreskPanelLayerList::TreskPanelLayerList (TreskPanel& p) : panel (p)
{
    juce::ignoreUnused (panel);
}
