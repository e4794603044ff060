#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskPanel;

/** The list of a panel's canvas layers; its rows come with the layer list. */
class TreskPanelLayerList : public juce::Component
{
public:
    explicit TreskPanelLayerList (TreskPanel& panel);

private:
    TreskPanel& panel;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelLayerList)
};
