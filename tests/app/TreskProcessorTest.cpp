/*
 * Checks, without a manager behind the processor, how it keeps its list of panel processors and
 * its queue of outgoing MIDI. The list holds a pointer at most once, so one removal undoes two
 * additions. The queue gathers whole buffers and single messages alike until it is taken, which
 * also empties it.
 */
#include "../panel/TreskPanelFixture.h"

#include "app/TreskProcessor.h"
#include "panel/TreskPanelProcessor.h"

class TreskProcessorTest : public TreskPanelTest {};

TEST_F (TreskProcessorTest, PanelProcessorsAreListedOnceAndForgottenWhenGone)
{
    TreskProcessor processor { TreskProcessor::WithoutManager() };
    auto& panel = makePanel();

    processor.addPanelProcessor (&panel.getPanelProcessor());
    processor.addPanelProcessor (&panel.getPanelProcessor());
    EXPECT_EQ (processor.getNumPanelProcessors(), 1);

    processor.removePanelProcessor (&panel.getPanelProcessor());
    EXPECT_EQ (processor.getNumPanelProcessors(), 0);
}

TEST_F (TreskProcessorTest, OutputQueueMovesPositionZeroToOne)
{
    TreskProcessor processor { TreskProcessor::WithoutManager() };
    juce::MidiBuffer buffer;
    buffer.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    buffer.addEvent (juce::MidiMessage::noteOff (1, 60), 7);
    processor.addMidiToOutputQueue (buffer);
    // This message is expected at 1, beside the note-on moved there from 0; the note-off keeps 7.
    processor.addMidiToOutputQueue (juce::MidiMessage::controllerEvent (2, 7, 1));

    std::vector<int> positions;
    for (const auto m : processor.takeOutputQueue())
        positions.push_back (m.samplePosition);

    EXPECT_EQ (positions, (std::vector<int> { 1, 1, 7 }));
    EXPECT_EQ (buffer.getFirstEventTime(), 0);   // the given buffer is not changed
    EXPECT_TRUE (processor.takeOutputQueue().isEmpty());
}
