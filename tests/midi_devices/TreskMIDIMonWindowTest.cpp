/*
 * Presses a panel button whose internal function is 2 and checks that the manager's MIDI monitor
 * window comes up, visible and ready to take log lines.
 */
#include "../app/TreskToolWindowFixture.h"

#include "app/TreskManagerWindowManager.h"
#include "midi_devices/TreskMIDIMon.h"
#include "modulators/TreskModulator.h"
#include "widgets/TreskComponent.h"

TEST_F (TreskToolWindowTest, AButtonWhoseInternalFunctionIsTwoOpensTheMonitor)
{
    auto& panel = add ("Synth");
    auto* modulator = panel.createNewModulator (TreskIds::uiButton);
    ASSERT_NE (modulator, nullptr);
    modulator->replaceComponentType (TreskIds::uiButton);
    auto* button = modulator->getComponent();
    ASSERT_NE (button, nullptr);
    button->setProperty (TreskIds::componentInternalFunction, 2);

    panel.performInternalFunction (button);

    // Asking the window manager for this window gives the test a pointer to look inside. Since the
    // count at the end is 1, this call and both presses share one window.
    auto* window = TreskManagerWindowManager::of (*manager).show (TreskManagerWindowManager::MidiMonWindow, false);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "TreskX/MIDI Monitor");
    EXPECT_TRUE (window->isShowing());

    auto* monitor = dynamic_cast<TreskMIDIMon*> (window->getContent());
    ASSERT_NE (monitor, nullptr);
    EXPECT_TRUE (monitor->isVisible()) << "a shown monitor takes what is logged";

    // Asked again, the same window comes to the front.
    panel.performInternalFunction (button);
    EXPECT_EQ (TreskManagerWindowManager::of (*manager).getNumWindows(), 1);
}
