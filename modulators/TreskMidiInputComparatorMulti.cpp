#include "modulators/TreskMidiInputComparatorMulti.h"

#include "midi_devices/TreskMIDIDeviceManager.h"
#include "modulators/TreskMidiText.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"
#include "panel/TreskPanel.h"

TreskMidiInputComparatorMulti::TreskMidiInputComparatorMulti (TreskPanel& o)
    : owner (o), messageSelector (inputDevice)
{
    clear();
}

TreskMidiInputComparatorMulti::~TreskMidiInputComparatorMulti()
{
    stopTimer();
}

void TreskMidiInputComparatorMulti::add (TreskModulator* modulator, TreskMidiMessage& message)
{
    int length = 0;   // of getData, without building it

    for (const auto& part : message.getParts())
    {
        length += part.midiMessage.getRawDataSize();
        const int type = classifyMidiMessage (part.midiMessage);

        if (type >= (int) typeFlags.size())
            typeFlags.resize ((size_t) type + 1, 0);

        if (type >= 0)
            typeFlags[(size_t) type] = 1;
    }

    lengths.insert (length);
    auto& processor = modulator->getProcessor();
    multiTable.add (message.getInputPattern(), { modulator, &processor, &processor.getMainMessage() });
}

void TreskMidiInputComparatorMulti::clear()
{
    typeFlags.assign (15, 0);
    multiTable.clear();
    lengths.clear();

    const juce::ScopedLock sl (pendingLock);
    pendingMessage.getParts().clearQuick();
    pendingData.reset();
}

void TreskMidiInputComparatorMulti::removeModulator (TreskModulator* modulator)
{
    multiTable.remove (modulator);
}

int TreskMidiInputComparatorMulti::getPendingSize() const
{
    const juce::ScopedLock sl (pendingLock);
    return (int) pendingData.getSize();
}

void TreskMidiInputComparatorMulti::apply (const TreskInputTargets& targets)
{
    for (const auto& target : targets)
    {
        target.processor->setValueFromMIDI (pendingMessage, messageSelector);

        if (matchObserver)
            matchObserver (*target.modulator);

        // The panel publishes the value before it hands on the message.
        TreskModulatorProcessor::PublishBatch::handOverGathering();
        owner.queueMultiMidiMessage (pendingMessage);
    }
}

void TreskMidiInputComparatorMulti::match (const juce::MidiMessage& received)
{
    // Without multi messages there is nothing to collect or drop.
    if (lengths.empty())
        return;

    startTimer (collectTimeoutMs);

    const juce::ScopedLock sl (pendingLock);

    const int type = classifyMidiMessage (received);
    bool collected = false;

    if (juce::isPositiveAndBelow (type, (int) typeFlags.size()) && typeFlags[(size_t) type] == 1)
    {
        pendingMessage.getParts().add (TreskMidiMessagePart (received));
        pendingData.append (received.getRawData(), (size_t) received.getRawDataSize());
        collected = lengths.count ((int) pendingData.getSize()) > 0;
    }

    bool matched = false;

    if (collected)
    {
        for (const auto* entry : multiTable.getCache())
        {
            if (fitsInputPattern (entry->first, pendingData))
            {
                apply (entry->second);
                matched = true;
            }
        }

        if (! matched)
        {
            for (const auto& entry : multiTable.getMap())
            {
                if (fitsInputPattern (entry.first, pendingData))
                {
                    apply (entry.second);
                    multiTable.updateCache (entry);
                    matched = true;
                }
            }
        }
    }

    if (matched || (int) pendingData.getSize() >= *lengths.rbegin())
    {
        pendingMessage.getParts().clearQuick();
        pendingData.reset();
    }
}

void TreskMidiInputComparatorMulti::timerCallback()
{
    {
        const juce::ScopedLock sl (pendingLock);
        pendingMessage.getParts().clearQuick();
        pendingData.reset();
    }

    stopTimer();
}

juce::String TreskMidiInputComparatorMulti::dumpMaps() const
{
    using namespace TreskInputDump;
    return star() + "\t\tMAP Multi size=" + juce::String ((int) multiTable.getMap().size()) + star() + mid()
         + multiTable.dumpEntries() + mid() + end();
}
