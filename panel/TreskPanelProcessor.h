#pragma once

#include <juce_core/juce_core.h>

#include "modulators/TreskPanelMidiProcessor.h"

class TreskPanel;

/** A panel's link to a plug-in host's MIDI; the per-block work comes with the
    panel processor support. */
class TreskPanelProcessor : public TreskPanelMidiProcessor
{
public:
    explicit TreskPanelProcessor (TreskPanel& owner);
    ~TreskPanelProcessor() override;

    void midiOptionChanged (int) override {}
    void midiChannelChanged (int) override {}

private:
    TreskPanel& owner;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TreskPanelProcessor)
    JUCE_DECLARE_NON_COPYABLE (TreskPanelProcessor)
};
