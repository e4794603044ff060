#include "app/TreskProcessor.h"

#include "panel/TreskPanelProcessor.h"

TreskProcessor::TreskProcessor()
    : juce::AudioProcessor (BusesProperties())
{
}

TreskProcessor::~TreskProcessor() = default;

void TreskProcessor::addPanelProcessor (TreskPanelProcessor* processor)
{
    const juce::ScopedLock sl (panelProcessorLock);

    for (auto& p : panelProcessors)
        if (p.get() == processor)
            return;

    panelProcessors.add (processor);
}

void TreskProcessor::removePanelProcessor (TreskPanelProcessor* processor)
{
    const juce::ScopedLock sl (panelProcessorLock);

    for (int i = panelProcessors.size(); --i >= 0;)
        if (panelProcessors.getReference (i).get() == processor)
            panelProcessors.remove (i);
}

int TreskProcessor::getNumPanelProcessors() const
{
    const juce::ScopedLock sl (panelProcessorLock);
    return panelProcessors.size();
}

void TreskProcessor::addMidiToOutputQueue (const juce::MidiBuffer& buffer)
{
    const juce::ScopedLock sl (collectorLock);

    for (const auto metadata : buffer)
        outputCollector.addEvent (metadata.getMessage(), juce::jmax (1, metadata.samplePosition));
}

void TreskProcessor::addMidiToOutputQueue (const juce::MidiMessage& message)
{
    const juce::ScopedLock sl (collectorLock);
    outputCollector.addEvent (message, juce::jmax (1, (int) message.getTimeStamp()));
}

juce::MidiBuffer TreskProcessor::takeOutputQueue()
{
    const juce::ScopedLock sl (collectorLock);
    juce::MidiBuffer taken;
    taken.swapWith (outputCollector);
    return taken;
}

void TreskProcessor::processPanelMidi (const juce::MidiBuffer& hostMidi, double playPosition)
{
    if (hostMidi.isEmpty())
        return;

    sharedOutput.clear();

    // Held through the calls: a panel processor leaves the list under this
    // lock before it is deleted.
    const juce::ScopedLock sl (panelProcessorLock);

    for (auto& entry : panelProcessors)
        if (auto* processor = entry.get())
            processor->processMidi (hostMidi, sharedOutput, playPosition);
}

void TreskProcessor::processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    audio.clear();

    if (! midi.isEmpty())
    {
        processPanelMidi (midi, 0.0);
        midi.swapWith (sharedOutput);
    }

    midi.addEvents (takeOutputQueue(), 0, -1, 0);
}
