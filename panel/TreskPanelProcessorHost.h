#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class TreskPanelProcessor;

/** The plug-in object that panels exchange MIDI and parameters with: it
    hands host MIDI to the registered panel processors and queues what the
    panels send for the host. The program's processor is one. */
class TreskPanelProcessorHost
{
public:
    virtual ~TreskPanelProcessorHost() = default;

    /** Adds a weak reference to a panel processor, once. */
    virtual void addPanelProcessor (TreskPanelProcessor* processor) = 0;

    /** Removes every reference to it. */
    virtual void removePanelProcessor (TreskPanelProcessor* processor) = 0;

    /** Queues MIDI for the host; an event at position 0 is stamped 1. */
    virtual void addMidiToOutputQueue (const juce::MidiBuffer& buffer) = 0;
    virtual void addMidiToOutputQueue (const juce::MidiMessage& message) = 0;

    /** Tells the host that the parameter at the index has the normalised value. */
    virtual void notifyHostOfParameter (int index, float normalisedValue) = 0;
};
