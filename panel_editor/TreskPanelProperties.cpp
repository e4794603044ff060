#include "panel_editor/TreskPanelProperties.h"

TreskPanelProperties::TreskPanelProperties (TreskPanelEditor& e) : editor (e)
{
    juce::ignoreUnused (editor);
    addAndMakeVisible (tabs);
}

void TreskPanelProperties::refreshAll()
{
    ++numRefreshes;
    for (auto* child : getChildren())
        child->repaint();
}

void TreskPanelProperties::setTabsAtLeft (bool atLeft)
{
    tabs.setOrientation (atLeft ? juce::TabbedButtonBar::TabsAtLeft : juce::TabbedButtonBar::TabsAtRight);
}

void TreskPanelProperties::resized()
{
    tabs.setBounds (getLocalBounds());
}
