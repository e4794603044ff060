// A keyboard played while its modulator receives MIDI on the input thread:
// the message changes under the processor's lock, so the thread, which
// merges received bytes into it, never sees it half changed.
#include "TreskWidgetFixture.h"

#include "modulators/TreskModulator.h"
#include "widgets/TreskMidiKeyboard.h"

#include <atomic>

TEST_F (TreskWidgetTest, AKeyboardPlayedWhileItsModulatorReceivesMidi)
{
    connectLoopback();
    auto& keyboard = makeWidgetAs<TreskMidiKeyboard> (TreskIds::uiMidiKeyboard);
    leaveEditMode();
    auto& state = keyboard.getKeyboardState();

    std::atomic<bool> stop { false };
    std::thread sender ([this, &stop]
    {
        for (int i = 0; ! stop.load(); ++i)
            backend->injectMessage ("in-a", juce::MidiMessage::controllerEvent (1, 7, i % 128));
    });

    for (int i = 0; i < 200; ++i)
    {
        state.noteOn (1, 60 + i % 12, 0.5f);
        state.noteOff (1, 60 + i % 12, 0.0f);
    }

    stop.store (true);
    sender.join();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_GE (sentEvents().size(), 400);
}
