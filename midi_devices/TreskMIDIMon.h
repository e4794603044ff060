#pragma once

#include "foundation/TreskChildWindowContent.h"

class TreskManager;

/** The MIDI monitor window's content. Stand-in: it answers its window
    type and name; the monitored traffic comes with the monitor itself. */
class TreskMIDIMon : public TreskChildWindowContent
{
public:
    explicit TreskMIDIMon (TreskManager& owner);

    juce::uint8 getType() override { return 1; }
    juce::String getContentName() override { return "MIDI Monitor"; }

private:
    TreskManager& owner;

    JUCE_DECLARE_NON_COPYABLE (TreskMIDIMon)
};
