#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class TreskPanelProcessor;

/** The audio-processor object the program is organised around. State,
    parameters and the editor come with the processor support; this holds
    the panel-processor list and the host-output collector. */
class TreskProcessor : public juce::AudioProcessor
{
public:
    TreskProcessor();
    ~TreskProcessor() override;

    /** Adds a weak reference to a panel processor, once. */
    void addPanelProcessor (TreskPanelProcessor* processor);

    /** Removes every reference to it. */
    void removePanelProcessor (TreskPanelProcessor* processor);

    int getNumPanelProcessors() const;

    /** Queues MIDI for the host; an event at position 0 is queued at 1. */
    void addMidiToOutputQueue (const juce::MidiBuffer& buffer);
    void addMidiToOutputQueue (const juce::MidiMessage& message);

    /** Takes out what was queued for the host. */
    juce::MidiBuffer takeOutputQueue();

    /** For a block with at least one event: empties the shared output buffer
        and hands the block to every registered panel processor in list order,
        under the list's lock. */
    void processPanelMidi (const juce::MidiBuffer& hostMidi, double playPosition = 0.0);

    /** What the panels added for the host in the last block. */
    const juce::MidiBuffer& getSharedOutput() const noexcept { return sharedOutput; }

    //==========================================================================
    const juce::String getName() const override { return "TreskX"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    juce::CriticalSection panelProcessorLock;
    juce::Array<juce::WeakReference<TreskPanelProcessor>> panelProcessors;

    juce::MidiBuffer sharedOutput;

    juce::CriticalSection collectorLock;
    juce::MidiBuffer outputCollector;

    JUCE_DECLARE_NON_COPYABLE (TreskProcessor)
};
