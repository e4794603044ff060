/*
 * Routes a block of host MIDI to the panel's input thread, its sendMidi and the host's output
 * buffer, as the panel's options ask. Option changes add this object to the processor host or
 * remove it, and destruction removes it too. Within a block, events are logged and forwarded one
 * at a time, in buffer order.
 */
#include "panel/TreskPanelProcessor.h"

#include "foundation/TreskLog.h"
#include "manager/TreskManager.h"
#include "modulators/TreskPanelMIDIInputThread.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelProcessorHost.h"

namespace
{
    constexpr int registeringOptions = TreskPanel::midiInputFromHost | TreskPanel::midiOutputToHost
                                     | TreskPanel::midiThruH2H | TreskPanel::midiThruH2D;

    // Takes channels 1 to 16: status 0x93 with channel 5 becomes 0x94. Statuses from 0xf0 up carry
    // no channel and stay unchanged.
    void rechannel (juce::MidiMessage& message, int channel)
    {
        auto* data = const_cast<juce::uint8*> (message.getRawData());

        if (message.getRawDataSize() > 0 && data[0] < 0xf0)
            data[0] = (juce::uint8) ((data[0] & 0xf0) | ((channel - 1) & 0x0f));
    }

    // Made once: a text built per event would allocate on the audio thread.
    const juce::String& hostInputName()
    {
        static const juce::String name ("VST INPUT");
        return name;
    }
}

TreskPanelProcessor::TreskPanelProcessor (TreskPanel& o) : owner (o)
{
    // Builds the shared name now, so that the first event in processMidi does not have to allocate
    // it.
    hostInputName();
}

TreskPanelProcessor::~TreskPanelProcessor()
{
    if (auto* processor = owner.getOwner().getProcessorHost())
        processor->removePanelProcessor (this);

    // Nulls the outstanding weak references before the members are destroyed.
    masterReference.clear();
}

void TreskPanelProcessor::midiOptionChanged (int optionBit)
{
    if ((optionBit & registeringOptions) == 0)
        return;

    auto* processor = owner.getOwner().getProcessorHost();

    if (processor == nullptr)
        return;

    // Tests the whole mask, not the changed bit: clearing one option keeps the registration while
    // another is set. The panel must already hold the new options, and the add can repeat for an
    // object already added.
    if ((owner.getMidiOptions() & registeringOptions) != 0)
        processor->addPanelProcessor (this);
    else
        processor->removePanelProcessor (this);
}

void TreskPanelProcessor::processMidi (const juce::MidiBuffer& midiMessages, juce::MidiBuffer& output,
                                       const juce::AudioPlayHead::PositionInfo& position)
{
    lastPosition = position;

    if (owner.isMidiOptionSet (TreskPanel::midiInputFromHostCompare))
        owner.getInputThread (false).handleMIDIBuffer (midiMessages);

    for (const auto metadata : midiMessages)
    {
        const int position = metadata.samplePosition;
        // This is a copy, so rechannel leaves the host's input buffer untouched.
        auto message = metadata.getMessage();
        message.setTimeStamp ((double) position);

        if (auto* log = TreskLog::getInstance())
            log->logMidiMessage (hostInputName(), message, (double) position, TreskLog::MidiIn);

        if (owner.isMidiOptionSet (TreskPanel::midiThruH2D))
        {
            if (owner.isMidiOptionSet (TreskPanel::midiThruH2DChannelize))
                rechannel (message, owner.getMidiChannel (1));

            owner.sendMidi (message, 0.0);
        }

        if (owner.isMidiOptionSet (TreskPanel::midiThruH2H))
        {
            if (owner.isMidiOptionSet (TreskPanel::midiThruH2HChannelize))
                rechannel (message, owner.getMidiChannel (3));

            // Reusing the sample offset keeps the event's timing within the block.
            output.addEvent (message, position);
        }
    }
}
