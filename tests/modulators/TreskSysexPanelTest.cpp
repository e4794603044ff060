/*
 * Checks that the SysEx message of a modulator uses its panel's processor, and through it the
 * panel's global variables and output channel. The formula is changed step by step on one message,
 * so later expectations build on the variables and channels set earlier.
 */
#include "../panel/TreskModulatorFixture.h"

#include "modulators/TreskMidiMessage.h"
#include "modulators/TreskModulatorProcessor.h"

TEST_F (TreskModulatorTest, SysExOfAModulatorReadsThePanelsGlobalVariables)
{
    auto* own = dynamic_cast<TreskSysexProcessorOwned*> (panel->getSysexProcessor());
    ASSERT_NE (own, nullptr);
    EXPECT_EQ (&own->getOwner(), static_cast<TreskMidiMessageOwner*> (panel));
    EXPECT_EQ (&own->getGlobalVariables(), &panel->getGlobalVariables());

    auto& modulator = add();
    auto* message = modulator.getMidiMessage (0);
    ASSERT_NE (message, nullptr);
    EXPECT_EQ (message->getSysexProcessor(), own);

    // Variable 5 is unset (-1): "k5" keeps its own byte; 70 lies outside the 64.
    const juce::ScopedWriteLock sl (modulator.getProcessor().getLock());
    message->setProperty (TreskIds::midiMessageType, SysEx);
    message->setProperty (TreskIds::midiMessageSysExFormula, "F0 k5 k70 tp F7");
    // tp gives 03 here, and k70 gives 00 because no such variable exists.
    EXPECT_EQ (message->toString(), "f0 05 00 03 f7");

    panel->setGlobalVariable (5, 200);
    panel->setGlobalVariable (63, 9);
    // Writing a value makes the formula read the variables again, so k5 now gives 200, or c8.
    message->setValue (0);
    EXPECT_EQ (message->toString(), "f0 c8 00 03 f7");

    // A message's own channel, when it overrides the panel's, reaches the channel items.
    message->setProperty (TreskIds::midiMessageChannelOverride, true);
    message->setProperty (TreskIds::midiMessageChannel, 7);
    message->setProperty (TreskIds::midiMessageSysExFormula, "F0 43 1y n15 F7");
    // Channel 7 goes out as 6 in the low half of 1y, giving 16. n counts from 48, so n15 is
    // variable 63, set to 9 above.
    EXPECT_EQ (message->toString(), "f0 43 16 09 f7");

    // Otherwise the panel's output channel does.
    panel->setProperty (TreskIds::panelMidiOutputChannelDevice, 12);
    message->setProperty (TreskIds::midiMessageChannelOverride, false);
    message->setValue (0);
    EXPECT_EQ (message->toString(), "f0 43 1b 09 f7");
}
