// The text-input window of `utils` as the program shows it, on a display.

#include "../lua_api/TreskScriptBindingsFixture.h"
#include "TreskXErrors.h"

#include "app/TreskJuceDialogs.h"

namespace
{
    /** Runs inside the window's modal loop: once the alert window shows,
        types into its field and clicks the button with the text. */
    struct TextInputDriver : public juce::Timer
    {
        // The timer has to run before the window opens, because the call that opens it blocks
        // until the window closes.
        TextInputDriver (juce::String typed, juce::String button) : text (std::move (typed)), buttonText (std::move (button))
        {
            startTimer (10);
        }

        void timerCallback() override
        {
            auto* window = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());

            if (window == nullptr || ! window->isShowing())
            {
                // At 10 ms a tick this waits about ten seconds. The value -2 ends the modal state
                // without pressing either button, and shown stays false for the test to report.
                if (++ticks > 1000)   // never shown: give up rather than hang
                    if (auto* modal = juce::Component::getCurrentlyModalComponent())
                        modal->exitModalState (-2);
                return;
            }

            // Stopped before anything is typed, so that a later tick can't type the text a second
            // time while the window is closing.
            stopTimer();
            shown = true;
            title = window->getName();

            auto* field = window->getTextEditor ("userInput");
            if (field == nullptr)
            {
                window->exitModalState (-2);
                return;
            }

            // Zero for a plain field; a password field has the character it draws in place of the
            // text.
            passwordCharacter = field->getPasswordCharacter();
            // Goes through the editor's own key handling, as typing does, rather than setting the
            // text directly.
            for (auto c : text)
                field->keyPressed (juce::KeyPress ((int) c, {}, c));

            juce::TextButton* pressed = nullptr;
            for (auto* child : window->getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*> (child))
                {
                    buttons.add (button->getButtonText());
                    // Gathered over every button and both keys, so one registered shortcut
                    // anywhere makes it true.
                    for (auto key : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey })
                        shortcuts |= button->isRegisteredForShortcut (juce::KeyPress (key));
                    if (button->getButtonText() == buttonText)
                        pressed = button;
                }

            // triggerClick posts the click, so this callback returns first and the modal loop then
            // handles the button. Without a matching button the window is closed by hand, or the
            // script call would never return.
            if (pressed != nullptr)
                pressed->triggerClick();
            else
                window->exitModalState (-2);
        }

        juce::String text, buttonText, title;
        juce::StringArray buttons;
        bool shown = false, shortcuts = false;
        juce::juce_wchar passwordCharacter = 0;
        int ticks = 0;
    };

    class TreskLuaUtilsWindowTest : public TreskScriptBindingsTest
    {
    protected:
        void SetUp() override
        {
            TRESK_NEEDS_WINDOWS();
            TreskScriptBindingsTest::SetUp();
        }

        // Blocks in the modal loop until the window closes, so a driver must already be running.
        // The initial text is empty, which makes the result exactly what the driver typed.
        std::string ask (bool password)
        {
            return eval (std::string ("utils.askForTextInputWindow('Patch', 'Name of the patch', '', 'Name', ")
                         + (password ? "true" : "false") + ", 'OK', 'Cancel')");
        }
    };
}

TEST_F (TreskLuaUtilsWindowTest, TheTextInputWindowGivesWhatWasTypedOrMinusOne)
{
    const struct { bool password; const char* button; const char* result; } cases[] =
    {
        { false, "OK",     "abc" },
        { false, "Cancel", "-1" },
        { true,  "OK",     "abc" },
    };

    // Puts the real JUCE windows in place of the dialogs used so far, for the rest of this scope.
    const TreskDialogs::ScopedOverride real (std::make_unique<TreskJuceDialogs>());

    for (auto& c : cases)
    {
        TextInputDriver driver ("abc", c.button);
        const auto result = ask (c.password);
        // Needed when no alert window came up: the driver's timer would otherwise still be
        // running.
        driver.stopTimer();

        // The remaining fields are only filled in once the window was seen, so nothing after this
        // is worth checking without it.
        ASSERT_TRUE (driver.shown) << c.button;
        EXPECT_EQ (result, c.result) << c.button;
        EXPECT_EQ (driver.title, "Patch");
        EXPECT_EQ (driver.buttons, juce::StringArray ({ "OK", "Cancel" }));
        EXPECT_FALSE (driver.shortcuts) << "no button answers Return or Escape";
        EXPECT_EQ (driver.passwordCharacter != 0, c.password);
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    }
}
