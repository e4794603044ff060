/*
 * Types hex digits into the calculator's window through its native peer, so the keys pass through
 * focus handling as real keystrokes do, and checks that the decimal and binary fields follow.
 */
#include "../app/TreskToolWindowFixture.h"

#include "app/TreskManagerWindowManager.h"
#include "midi_devices/TreskMIDICalculator.h"

TEST_F (TreskToolWindowTest, KeysTypedIntoTheCalculatorWindowConvertAsTheUserTypes)
{
    auto& windows = TreskManagerWindowManager::of (*manager);
    EXPECT_EQ (windows.show (TreskManagerWindowManager::MIDICalculator, true), nullptr);

    auto* window = windows.show (TreskManagerWindowManager::MIDICalculator, false);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "TreskX/MIDI Calculator");
    EXPECT_TRUE (window->isShowing());

    auto* calculator = dynamic_cast<TreskMIDICalculator*> (window->getContent());
    ASSERT_NE (calculator, nullptr);

    auto& hex = calculator->getHexField();
    hex.grabKeyboardFocus();
    ASSERT_TRUE (pumpUntil ([&] { return hex.hasKeyboardFocus (false); }, 3000));
    // With everything selected, the first key replaces what the field held, so the result depends
    // only on the keys sent.
    hex.selectAll();

    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);
    // Each token is one byte: 7f gives 127, and the lone 1 is padded to 001 in decimal and
    // 00000001 in binary.
    for (const char key : juce::String ("7f 1").toStdString())
        peer->handleKeyPress (juce::KeyPress (key, juce::ModifierKeys(), (juce::juce_wchar) key));

    EXPECT_TRUE (pumpUntil ([&] { return calculator->getDecimalField().getText() == "127 001"; }, 3000))
        << calculator->getDecimalField().getText();
    EXPECT_EQ (hex.getText(), "7f 1");
    EXPECT_EQ (calculator->getBinaryField().getText(), "01111111 00000001");
}
