/*
 * Follows a slider value from setValueGeneric to the bytes recorded by the test backend. The first
 * test checks port, timing and log entry for an ordinary value, the second the data byte and the
 * published integer for extreme ones. Both empty the list of sent blocks just before the change,
 * so the one block found must come from it.
 */
#include "TreskPanelMidiFixture.h"

#include <cmath>
#include <limits>

// A slider moved in the panel leaves on the chosen port after the global
// delay, one millisecond early, and is logged as sent.
TEST_F (TreskPanelMidiTest, ASliderValueLeavesOnTheChosenPortAfterTheGlobalDelay)
{
    TreskLog log;
    log.setOptions (TreskLog::logMidiOutputBit | TreskLog::logDeviceName | TreskLog::dumpRawBytes);
    TreskLogCapture capture (log);

    auto& slider = add (TreskIds::uiSlider, "volume");
    makeController (slider, 7);
    panel->setProperty (TreskIds::panelMidiOutputChannelDevice, 1);
    panel->setProperty (TreskIds::panelMidiGlobalDelay, 10);
    panel->setProperty (TreskIds::panelMidiOutputDevice, "Loop A");
    adoptEditor (*panel);
    backend->clearSentBlocks();

    slider.getProcessor().setValueGeneric ({ 100, changedByGUI });

    const auto blocks = backend->getSentBlocks();
    ASSERT_EQ (blocks.size(), 1u);
    EXPECT_EQ (blocks[0].portName, "Loop A");
    // The base time is 1000, and a delay of 10 less the one early millisecond gives 1009.
    EXPECT_EQ (blocks[0].startMs, 1000.0 + 9.0);
    ASSERT_EQ (blocks[0].events.size(), 1u);
    EXPECT_EQ (blocks[0].events[0].samplePosition, 1);
    // Control change on channel 1, controller 7, value 0x64, which is 100.
    EXPECT_EQ (blocks[0].events[0].bytes, std::vector<juce::uint8> ({ 0xb0, 0x07, 0x64 }));

    // The block is there as soon as the value is set, but the log entry may arrive later through
    // the message loop, hence the pumping.
    EXPECT_TRUE (pumpUntil ([&]
    {
        for (auto& m : capture.messages)
            if (m.level == TreskLog::MidiOut && m.message.contains ("Loop A") && m.message.contains ("b0 07 64"))
                return true;
        return false;
    }));
}

// Values a script sets beyond the int range leave as the clamped byte, NaN
// as 0; publishing them converts nothing out of range either.
TEST_F (TreskPanelMidiTest, ValuesBeyondTheIntRangeLeaveAsTheClampedByte)
{
    auto& knob = add (TreskIds::uiSlider, "knob");
    makeController (knob, 7);
    panel->setProperty (TreskIds::panelMidiOutputChannelDevice, 1);
    panel->setProperty (TreskIds::panelMidiOutputDevice, "Loop A");
    adoptEditor (*panel);

    constexpr int most = std::numeric_limits<int>::max(), least = std::numeric_limits<int>::min();
    // The byte and the integer are expected separately because they convert differently: 100.9 is
    // sent as 100 but reads back as 101. 3.0e9 lies just past the int maximum of 2147483647, so it
    // clamps to 0x7f and to that maximum.
    struct Row { double value; int sent; int asInt; };
    const Row rows[] = {
        { 1.0e12, 0x7f, most },
        { -1.0e12, 0x00, least },
        { std::numeric_limits<double>::quiet_NaN(), 0x00, 0 },
        { 3.0e9, 0x7f, most },
        { 100.9, 100, 101 },
        { std::numeric_limits<double>::infinity(), 0x7f, most },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.value);
        backend->clearSentBlocks();

        knob.getProcessor().setValueGeneric ({ row.value, changedByLua });

        const auto blocks = backend->getSentBlocks();
        // The second and third rows both send 0x00, so a block has to leave even when the byte
        // repeats.
        ASSERT_EQ (blocks.size(), 1u);
        ASSERT_EQ (blocks[0].events.size(), 1u);
        EXPECT_EQ (blocks[0].events[0].bytes, std::vector<juce::uint8> ({ 0xb0, 0x07, (juce::uint8) row.sent }));

        // getValueInt is checked after the pending update has run, as that is what publishes the
        // value.
        knob.getProcessor().handleUpdateNowIfNeeded();
        EXPECT_EQ (knob.getValueInt(), row.asInt);
    }
}
