#include "TreskPanelMidiFixture.h"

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
    EXPECT_EQ (blocks[0].startMs, 1000.0 + 9.0);
    ASSERT_EQ (blocks[0].events.size(), 1u);
    EXPECT_EQ (blocks[0].events[0].samplePosition, 1);
    EXPECT_EQ (blocks[0].events[0].bytes, std::vector<juce::uint8> ({ 0xb0, 0x07, 0x64 }));

    EXPECT_TRUE (pumpUntil ([&]
    {
        for (auto& m : capture.messages)
            if (m.level == TreskLog::MidiOut && m.message.contains ("Loop A") && m.message.contains ("b0 07 64"))
                return true;
        return false;
    }));
}
