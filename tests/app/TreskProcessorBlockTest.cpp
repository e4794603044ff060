#include "TreskProcessorFixture.h"

#include "panel/TreskPanel.h"

#include "TreskAllocationCounter.h"

namespace
{
    template <typename Function>
    int allocationsDuring (Function&& f)  { return treskAllocationsDuring (f); }
}

namespace
{
    juce::MidiBuffer notes (int count)
    {
        juce::MidiBuffer b;
        for (int i = 0; i < count; ++i)
            b.addEvent (juce::MidiMessage::noteOn (1, 36 + i % 64, (juce::uint8) 100), i);
        return b;
    }
}

class TreskProcessorBlockTest : public TreskProcessorTestBase {};

TEST_F (TreskProcessorBlockTest, TheCounterSeesAllocations)
{
    ASSERT_TRUE (treskAllocationsCounted());
    // Kept in a volatile, so that an optimised build cannot leave the pair out.
    EXPECT_GE (allocationsDuring ([] { int* volatile p = new int (1); delete p; }), 1);
    EXPECT_GE (allocationsDuring ([] { juce::MidiBuffer b; b.ensureSize (4096); }), 1);
    EXPECT_EQ (allocationsDuring ([] {}), 0);
}

// Blocks swap the panels' buffer with the host's, so the storage reserved at
// the first preparation ends up with the host; a host that prepares again
// (a larger block size) must get blocks that allocate nothing all the same.
TEST_F (TreskProcessorBlockTest, BlocksAfterASecondPreparationAllocateNothing)
{
    auto processor = makeProcessor();
    TreskPanel panel (*processor->getManager(), "Thru");
    panel.setProperty (TreskIds::panelMidiThruH2H, true);
    panel.setProperty (TreskIds::panelMidiOutputToHost, true);
    juce::AudioBuffer<float> audio (2, 1024);

    processor->prepareToPlay (48000.0, 256);
    {
        auto small = notes (1);
        processor->processBlock (audio, small);
    }

    processor->prepareToPlay (48000.0, 1024);

    for (int block = 0; block < 3; ++block)
    {
        SCOPED_TRACE (block);
        auto midi = notes (400);   // the host's buffer, made before the call
        processor->addMidiToOutputQueue (juce::MidiMessage::controllerEvent (1, 7, 64));

        EXPECT_EQ (allocationsDuring ([&] { processor->processBlock (audio, midi); }), 0);
        EXPECT_EQ (midi.getNumEvents(), 401);   // the thru events and the queued one
    }
}

// Host-to-device thru from the audio thread: with the panel's output routed
// to the host as well, each thru message is queued for the host there.
TEST_F (TreskProcessorBlockTest, HostToDeviceThruAllocatesNothing)
{
    auto processor = makeProcessor();
    TreskPanel panel (*processor->getManager(), "Thru");
    panel.setProperty (TreskIds::panelMidiThruH2D, true);
    panel.setProperty (TreskIds::panelMidiOutputToHost, true);
    juce::AudioBuffer<float> audio (2, 1024);
    processor->prepareToPlay (48000.0, 256);

    for (int block = 0; block < 3; ++block)
    {
        SCOPED_TRACE (block);
        auto midi = notes (400);

        EXPECT_EQ (allocationsDuring ([&] { processor->processBlock (audio, midi); }), 0);
        EXPECT_EQ (midi.getNumEvents(), 400);   // queued for the host, and out at the block's end
        EXPECT_EQ (processor->getNumQueuedForHost(), 0);
    }
}
