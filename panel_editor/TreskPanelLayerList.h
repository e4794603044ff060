#pragma once

#include "foundation/TreskChildWindowContent.h"

class TreskPanel;

/** The list of a panel's canvas layers, shown in a tool window. Stand-in:
    it answers its window type and name; its rows come with the layer list. */
class TreskPanelLayerList : public TreskChildWindowContent
{
public:
    explicit TreskPanelLayerList (TreskPanel& panel);

    juce::uint8 getType() override { return 3; }
    juce::String getContentName() override { return "Panel layers"; }

private:
    TreskPanel& panel;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelLayerList)
};
