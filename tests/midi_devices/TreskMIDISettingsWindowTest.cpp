/*
 * Opens the MIDI settings dialog for a panel in a real modal window, inspects it from inside its
 * own modal loop and closes it with Escape. The polling callback must be scheduled before
 * showDialog(), because the expectations after that call read what the callback stored while the
 * dialog was up.
 */
#include "../app/TreskToolWindowFixture.h"

#include "app/TreskJuceDialogs.h"
#include "app/TreskTempDialogWindow.h"
#include "midi_devices/TreskMIDISettingsDialog.h"
#include "panel_editor/TreskPanelEditor.h"

TEST_F (TreskToolWindowTest, TheRealSettingsDialogStandsOnTheEditorsBackgroundAndEscapeClosesIt)
{
    const TreskDialogs::ScopedOverride realDialogs { std::make_unique<TreskJuceDialogs>() };
    auto& panel = add ("Synth");

    struct Seen
    {
        juce::String title;
        juce::Colour background;
        // These start as false so that the checks fail if the dialog never appears and nothing is
        // stored.
        bool nativeTitleBar = false, resizable = false, settings = false;
        juce::Rectangle<int> content;
    } seen;

    // Looks at the dialog once it shows, then presses Escape in it.
    int ticks = 0;
    std::function<void()> whenShown = [&]
    {
        auto* dialog = dynamic_cast<TreskTempDialogWindow*> (juce::Component::getCurrentlyModalComponent());
        if (dialog == nullptr || ! dialog->isShowing() || dialog->getPeer() == nullptr)
        {
            // Tries again every 10 ms, up to 500 times, about five seconds. After that the modal
            // component is ended with -1, so a wrong or hidden window fails the test instead of
            // hanging it.
            if (++ticks < 500)
                juce::Timer::callAfterDelay (10, whenShown);
            else if (auto* modal = juce::Component::getCurrentlyModalComponent())
                modal->exitModalState (-1);
            return;
        }

        // Copied before Escape is sent, since the window may be gone afterwards.
        seen = { dialog->getName(), dialog->getBackgroundColour(), dialog->isUsingNativeTitleBar(), dialog->isResizable(),
                 dynamic_cast<TreskMIDISettingsDialog*> (dialog->getContentComponent()) != nullptr,
                 dialog->getContentComponent()->getBounds() };
        dialog->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    };
    juce::Timer::callAfterDelay (10, whenShown);

    TreskMIDISettingsDialog::showDialog (panel);

    auto* editor = panel.getEditor (false);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (seen.title, "MIDI Settings");
    EXPECT_TRUE (seen.settings);
    EXPECT_EQ (seen.background, editor->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    EXPECT_NE (seen.background, juce::Colour (0xffd3d3d3)) << "not the window's own grey";
    EXPECT_TRUE (seen.nativeTitleBar);
    EXPECT_TRUE (seen.resizable);
    EXPECT_EQ (seen.content.getWidth(), 500);
    EXPECT_EQ (seen.content.getHeight(), 500);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << "Escape ended the dialog";
}
