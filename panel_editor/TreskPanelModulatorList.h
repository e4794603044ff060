#pragma once

#include "foundation/TreskChildWindowContent.h"

class TreskPanel;

/** The list of a panel's modulators. Stand-in: it answers its window
    type and name; the list itself comes later. */
class TreskPanelModulatorList : public TreskChildWindowContent
{
public:
    explicit TreskPanelModulatorList (TreskPanel& owner);

    juce::uint8 getType() override { return 2; }
    juce::String getContentName() override { return "Panel modulator list"; }

private:
    TreskPanel& owner;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelModulatorList)
};
