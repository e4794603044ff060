#pragma once

#include "app/TreskChildWindowContent.h"

class TreskManager;

/** The MIDI calculator window's content. Stand-in: it answers its window
    type and name; the conversions come with the calculator itself. */
class TreskMIDICalculator : public TreskChildWindowContent
{
public:
    explicit TreskMIDICalculator (TreskManager& owner);

    juce::uint8 getType() override { return 3; }
    juce::String getContentName() override { return "MIDI Calculator"; }

private:
    TreskManager& owner;

    JUCE_DECLARE_NON_COPYABLE (TreskMIDICalculator)
};
