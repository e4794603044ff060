#include "TreskProcessorFixture.h"

#include "panel/TreskPanel.h"

#include <cstdlib>
#include <new>

// Counts the allocations this thread makes while counting is armed. Replaces
// the global allocation functions of this test program only.
namespace
{
    thread_local bool countingArmed = false;
    thread_local int allocations = 0;

    void* allocate (std::size_t size)
    {
        if (countingArmed)
            ++allocations;

        if (auto* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }

    /** The allocations made by the function on this thread. */
    template <typename Function>
    int allocationsDuring (Function&& f)
    {
        allocations = 0;
        countingArmed = true;
        f();
        countingArmed = false;
        return allocations;
    }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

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
