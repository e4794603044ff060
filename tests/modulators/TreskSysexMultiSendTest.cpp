/*
 * Checks which bytes reach an output device when a modulator whose main message is a SysEx formula
 * or a multi list gets a new value. The fixture builds the modulator and connects the panel to
 * "Loop A"; a test then sets a value as the GUI would and compares the blocks recorded for
 * "out-a".
 */
#include "../panel/TreskPanelMidiFixture.h"

/** Modulators sending SysEx formulas and multi lists on "Loop A". */
class TreskSysexMultiSendTest : public TreskPanelMidiTest
{
protected:
    TreskModulator& addSending (int type, const juce::Identifier& definition, const juce::String& text, int number = 1)
    {
        auto& m = add (TreskIds::uiSlider);
        m.setProperty (TreskIds::modulatorMax, 16383);
        auto& message = m.getProcessor().getMainMessage();
        message.setProperty (definition, text);
        message.setProperty (TreskIds::midiMessageTreskNumber, number);
        message.setProperty (TreskIds::midiMessageType, type);
        return m;
    }

    void sendOnLoopA()
    {
        panel->setProperty (TreskIds::panelMidiOutputChannelDevice, 1);
        panel->setProperty (TreskIds::panelMidiOutputDevice, "Loop A");
        adoptEditor (*panel);
        // Drops what was sent during the setup, so the compared lists hold only what the test's
        // own value sends.
        backend->clearSentBlocks();
    }
};

TEST_F (TreskSysexMultiSendTest, ASysExFormulaLeavesWithItsValue)
{
    auto& m = addSending (SysEx, TreskIds::midiMessageSysExFormula, "F0 43 10 xx F7");
    sendOnLoopA();

    m.getProcessor().setValueGeneric ({ 100, changedByGUI });
    EXPECT_EQ (sentOn ("out-a"), std::vector<juce::String> { "1:f0431064f7" });
}

TEST_F (TreskSysexMultiSendTest, AnNrpnLeavesAsFourControllersInOneBlock)
{
    auto& m = addSending (Multi, TreskIds::midiMessageMultiList, getMultiMessageTemplate ("NRPN"), 300);
    sendOnLoopA();

    m.getProcessor().setValueGeneric ({ 1000, changedByGUI });
    // Number 300 is 2 * 128 + 44 and gives 02 2c; value 1000 is 7 * 128 + 104 and gives 07 68.
    EXPECT_EQ (sentOn ("out-a"), std::vector<juce::String> { "1:b06302 2:b0622c 3:b00607 4:b02668" });
}
