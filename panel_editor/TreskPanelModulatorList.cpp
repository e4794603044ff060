#include "panel_editor/TreskPanelModulatorList.h"

TreskPanelModulatorList::TreskPanelModulatorList (TreskPanel& o) : owner (o)
{
    juce::ignoreUnused (owner);
}
