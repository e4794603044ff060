#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include "modulators/TreskPanelMidiProcessor.h"

class TreskPanel;

/** A panel's link to a plug-in host's MIDI. Registered with the processor
    while one of the host options (input, output, host-to-host or
    host-to-device thru) is on; for each block it hands the host's MIDI to the
    panel's matching and carries out the two thru options from the host. */
class TreskPanelProcessor : public juce::AsyncUpdater,
                            public TreskPanelMidiProcessor
{
public:
    explicit TreskPanelProcessor (TreskPanel& owner);

    /** Leaves the processor's list, so that no block reaches a deleted panel. */
    ~TreskPanelProcessor() override;

    void midiOptionChanged (int optionBit) override;
    void midiChannelChanged (int) override {}

    /** One block of host MIDI; messages for the host are added to output.
        Audio thread. */
    void processMidi (const juce::MidiBuffer& midiMessages, juce::MidiBuffer& output,
                      const juce::AudioPlayHead::PositionInfo& position);

    /** The host's position as the last block gave it. Audio thread. */
    const juce::AudioPlayHead::PositionInfo& getLastPosition() const noexcept { return lastPosition; }

    void handleAsyncUpdate() override {}

private:
    TreskPanel& owner;
    juce::AudioPlayHead::PositionInfo lastPosition;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TreskPanelProcessor)
    JUCE_DECLARE_NON_COPYABLE (TreskPanelProcessor)
};
