/*
 * Puts the program's dialogs on screen with JUCE's alert windows, file choosers, dialog windows
 * and popup menus. Blocking boxes and choosers first call TreskWindowsRedraw::all, then wait for
 * the user and turn the outcome into a number, a choice or a file. The asynchronous ones return at
 * once; an answer, where there is one, comes through a callback. Alert windows assembled here by
 * hand go through TreskAlertLayout once their parts are in place, just before their modal loop.
 * The progress window is different again: an object the caller owns and drives through its own
 * methods.
 */
#include "app/TreskJuceDialogs.h"

#include "app/TreskSaveFileBox.h"
#include "app/TreskTempDialogWindow.h"
#include "app/TreskWindowsRedraw.h"
#include "foundation/TreskAlertLayout.h"

namespace
{
    /** The room a window manager's title bar and borders take around a
        window, while the window manager has not told it yet. */
    const juce::BorderSize<int> assumedFrame (32, 4, 4, 4);

    /** Moves, and shrinks when it must, a window with its frame into the
        free area of the display it is mostly on. */
    void keepOnItsDisplay (juce::Component& window)
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window.getScreenBounds());
        // With no display to go by, the window stays where it is.
        if (display == nullptr)
            return;

        // The peer's frame size is optional; until it is known, the assumed 32 on top and 4 on the
        // other sides are used.
        auto frame = assumedFrame;
        if (auto* peer = window.getPeer())
            if (const auto known = peer->getFrameSizeIfPresent())
                frame = *known;

        // The window's bounds exclude the frame, so the frame is taken off the free area as well
        // as a margin of 8. A user area of 1920 x 1080 at 0, 0 leaves 1896 x 1028 at 12, 40.
        const auto area = frame.subtractedFrom (display->userArea.reduced (8));
        auto bounds = window.getBounds();
        // A window larger than the area is cut to it, while one that fits keeps its size. In the
        // example above, a height of 1200 becomes 1028. One that already lies inside is not moved
        // either.
        bounds.setSize (juce::jmin (bounds.getWidth(), area.getWidth()), juce::jmin (bounds.getHeight(), area.getHeight()));
        window.setBounds (bounds.constrainedWithin (area));
    }
}

// Returns at once and reports nothing back, so code after the call cannot assume the message has
// been read.
void TreskJuceDialogs::showMessageBoxAsync (Icon icon, const juce::String& title, const juce::String& message,
                                            const juce::String& buttonText)
{
    juce::AlertWindow::showMessageBoxAsync (icon, title, message, buttonText);
}

// Returns the button's position counted from 1, which leaves 0 for a window dismissed without a
// button.
int TreskJuceDialogs::showModalBox (Icon icon, const juce::String& title, const juce::String& message,
                                    const juce::StringArray& buttons, const juce::String& textBlock)
{
    TreskWindowsRedraw::all();
    juce::AlertWindow window (title, message, icon);

    if (textBlock.isNotEmpty())
        window.addTextBlock (textBlock);

    for (int i = 0; i < buttons.size(); ++i)
    {
        // Return presses the first button and Escape the last. Three buttons give 1, 2 and 3, with
        // Return for 1 and Escape for 3. A lone button counts as the first, so it is given Return
        // only.
        const auto key = i == 0 ? juce::KeyPress (juce::KeyPress::returnKey)
                                : (i == buttons.size() - 1 ? juce::KeyPress (juce::KeyPress::escapeKey)
                                                           : juce::KeyPress());
        window.addButton (buttons[i], i + 1, key);
    }

    TreskAlertLayout::keepFieldsClearOfIcon (window);
    return window.runModalLoop();
}

bool TreskJuceDialogs::showOkCancelBox (Icon icon, const juce::String& title, const juce::String& message,
                                        const juce::String& okText, const juce::String& cancelText)
{
    TreskWindowsRedraw::all();
    // Without a callback JUCE waits in a modal loop and returns the answer itself. With one, as in
    // showOkCancelBoxAsync, the same function returns immediately.
    return juce::AlertWindow::showOkCancelBox (icon, title, message, okText, cancelText, nullptr, nullptr);
}

void TreskJuceDialogs::showOkCancelBoxAsync (Icon icon, const juce::String& title, const juce::String& message,
                                             std::function<void (bool)> onAnswer)
{
    // The direct return value means nothing here, as the answer comes later: 1 is OK, and any
    // other result, such as that of a dismissed box, becomes false. onAnswer is captured by value
    // because this method has returned by the time it runs; it may be empty.
    juce::AlertWindow::showOkCancelBox (icon, title, message, "OK", "Cancel", nullptr,
                                        juce::ModalCallbackFunction::create ([onAnswer] (int result)
                                        {
                                            if (onAnswer)
                                                onAnswer (result == 1);
                                        }));
}

bool TreskJuceDialogs::showYesNoBox (Icon icon, const juce::String& title, const juce::String& message)
{
    TreskWindowsRedraw::all();
    return juce::AlertWindow::showOkCancelBox (icon, title, message, "Yes", "No", nullptr, nullptr);
}

int TreskJuceDialogs::showLicenseBox (const juce::String& title, const juce::String& message,
                                     const juce::String& licenseText)
{
    TreskWindowsRedraw::all();
    juce::AlertWindow window (title, message, juce::MessageBoxIconType::QuestionIcon);

    // The editor lives on the stack and the window does not take ownership of it, so it is taken
    // out again below.
    juce::TextEditor text;
    text.setMultiLine (true, true);
    text.setReadOnly (true);
    text.setScrollbarsShown (true);
    text.setText (licenseText, false);
    // AlertWindow arranges itself around a custom component's existing size, so the size is set
    // before the editor is added.
    text.setSize (500, 400);
    window.addCustomComponent (&text);

    window.addButton ("Yes", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton ("No", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    TreskAlertLayout::keepFieldsClearOfIcon (window);
    const int result = window.runModalLoop();
    // The editor is declared after the window and is therefore destroyed first; removing it keeps
    // the window from holding a pointer to it. Index 0 is the only custom component.
    window.removeCustomComponent (0);
    // Anything but Yes counts as No.
    return result == 1 ? 1 : 0;
}

TreskDialogs::TextAnswer TreskJuceDialogs::showTextQuestion (Icon icon, const juce::String& title,
                                                              const juce::String& message, const juce::String& fieldName,
                                                              const juce::String& fieldLabel, const juce::String& initialText,
                                                              const juce::StringArray& buttons, const Choices& choices,
                                                              bool passwordField, bool keyShortcuts)
{
    TreskWindowsRedraw::all();
    juce::AlertWindow window (title, message, icon);
    // The field name is also the key by which the text is read back after the loop.
    window.addTextEditor (fieldName, initialText, fieldLabel, passwordField);

    if (! choices.items.isEmpty())
    {
        window.addComboBox (choices.name, choices.items, choices.label);
        window.getComboBoxComponent (choices.name)->setSelectedItemIndex (0, juce::dontSendNotification);
    }

    for (int i = 0; i < buttons.size(); ++i)
    {
        // The last of several buttons returns 0, unlike in showModalBox: three buttons give 1, 2
        // and 0. A single button is not treated as the last and gives 1.
        const bool last = i == buttons.size() - 1 && buttons.size() > 1;
        const int result = last ? 0 : i + 1;
        // With keyShortcuts off, no button is given a key here, Return and Escape included.
        const auto key = ! keyShortcuts ? juce::KeyPress()
                                        : (i == 0 ? juce::KeyPress (juce::KeyPress::returnKey)
                                                  : (last ? juce::KeyPress (juce::KeyPress::escapeKey) : juce::KeyPress()));
        window.addButton (buttons[i], result, key);
    }

    TreskAlertLayout::keepFieldsClearOfIcon (window);
    TreskAlertLayout::focusTextFieldsFirst (window);

    TextAnswer answer;
    answer.result = window.runModalLoop();
    // The text is read whichever button ended the loop, so callers must look at result before
    // using it. The window still exists at this point because runModalLoop does not delete it.
    answer.text = window.getTextEditorContents (fieldName);

    // Without items there is no combo box, and answer.choice keeps the value TextAnswer starts
    // with.
    if (auto* list = choices.items.isEmpty() ? nullptr : window.getComboBoxComponent (choices.name))
        answer.choice = list->getSelectedItemIndex();

    return answer;
}

TreskDialogs::SaveChoice TreskJuceDialogs::showSaveDiscardCancelBox (Icon icon, const juce::String& title,
                                                                     const juce::String& message)
{
    TreskWindowsRedraw::all();
    const int result = juce::AlertWindow::showYesNoCancelBox (icon, title, message, "Save", "Discard", "Cancel",
                                                              nullptr, nullptr);
    // JUCE returns 1, 2 and 0 for the three buttons. Testing for 1 and 2 alone makes a box closed
    // without a choice a cancel, not a discard.
    return result == 1 ? save : (result == 2 ? discard : cancel);
}

juce::File TreskJuceDialogs::browseForFileToOpen (const juce::String& title, const juce::File& initial,
                                                  const juce::String& patterns, bool useNativeDialog)
{
    TreskWindowsRedraw::all();
    juce::FileChooser chooser (title, initial, patterns, useNativeDialog);
    // An empty juce::File tells the caller that the user cancelled.
    return chooser.browseForFileToOpen() ? chooser.getResult() : juce::File();
}

juce::File TreskJuceDialogs::browseForFileToSave (const juce::String& title, const juce::File& initial,
                                                  const juce::String& patterns, bool warnAboutOverwriting,
                                                  bool useNativeDialog)
{
    TreskWindowsRedraw::all();

    // JUCE's chooser is used here only in its native form. If that is not wanted, or the platform
    // has none, TreskSaveFileBox asks instead and gets the same overwrite flag.
    if (useNativeDialog && juce::FileChooser::isPlatformDialogAvailable())
    {
        juce::FileChooser chooser (title, initial, patterns, true);
        return chooser.browseForFileToSave (warnAboutOverwriting) ? chooser.getResult() : juce::File();
    }

    TreskSaveFileBox box (title, initial, patterns, warnAboutOverwriting);
    return box.run();
}

juce::Array<juce::File> TreskJuceDialogs::browseForMultipleFilesToOpen (const juce::String& title,
                                                                      const juce::File& initial,
                                                                      const juce::String& patterns,
                                                                      bool useNativeDialog)
{
    TreskWindowsRedraw::all();
    juce::FileChooser chooser (title, initial, patterns, useNativeDialog);
    return chooser.browseForMultipleFilesToOpen() ? chooser.getResults() : juce::Array<juce::File>();
}

// Returns without waiting. The caller gets a function that closes the window, but no result and no
// notice when the user closes it.
std::function<void()> TreskJuceDialogs::launchAsyncComponent (const juce::String& title,
                                                              std::unique_ptr<juce::Component> content,
                                                              juce::Component* componentToCentreAround,
                                                              juce::Colour background)
{
    juce::DialogWindow::LaunchOptions options;
    // Ownership moves to the options and from them to the window, so content is empty from here
    // on.
    options.content.setOwned (content.release());
    options.dialogTitle = title;
    options.dialogBackgroundColour = background;
    options.componentToCentreAround = componentToCentreAround;
    options.escapeKeyTriggersCloseButton = true;
    // A native title bar lies outside the component's bounds, which is why keepOnItsDisplay has to
    // allow for a frame.
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.useBottomRightCornerResizer = false;

    // Deleting the window ends its modal state and deletes the content.
    juce::Component::SafePointer<juce::DialogWindow> window (options.launchAsync());

    // Centred on the other component, the window may reach past the screen,
    // its title bar first.
    if (window != nullptr)
        keepOnItsDisplay (*window);

    // The SafePointer turns null once the window is deleted, for instance after the user closed
    // it, and deleting null does nothing. The function can thus be called late or twice, but on
    // the message thread, like other work on components.
    return [window]
    {
        delete window.getComponent();
    };
}

juce::File TreskJuceDialogs::browseForDirectory (const juce::String& title, const juce::File& initial,
                                                 bool useNativeDialog)
{
    TreskWindowsRedraw::all();
    juce::FileChooser chooser (title, initial, {}, useNativeDialog);
    return chooser.browseForDirectory() ? chooser.getResult() : juce::File();
}

int TreskJuceDialogs::showModalComponent (const juce::String& title, juce::Component* component, bool resizable,
                                          juce::Component* componentToCentreAround, juce::Colour background)
{
    TreskWindowsRedraw::all();
    return TreskTempDialogWindow::showModalDialog (title, component, resizable, componentToCentreAround, background);
}

// The call-out takes the content over and outlives this call. As no parent component is given,
// screenArea is in screen coordinates.
void TreskJuceDialogs::showCallOutBox (std::unique_ptr<juce::Component> content, juce::Rectangle<int> screenArea)
{
    juce::CallOutBox::launchAsynchronously (std::move (content), screenArea, nullptr);
}

int TreskJuceDialogs::showPopupMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options)
{
    // showMenu is not const, so it runs on a copy of the caller's menu. It returns 0 when nothing
    // is chosen.
    juce::PopupMenu copy (menu);
    const int result = copy.showMenu (options);

    // The caller may start a modal window at once.
    TreskWindowsRedraw::all();
    return result;
}

namespace
{
    // An alert window with a progress bar and one button. showModal returns without waiting, so
    // the owner keeps the object for as long as the window is needed, and a press of the button
    // arrives through the inherited onButton.
    class JuceProgressWindow : public TreskDialogs::ProgressWindow
    {
    public:
        // The progress bar keeps a reference to progress and reads it repeatedly, so the caller's
        // variable must outlive this object.
        JuceProgressWindow (const juce::String& title, const juce::String& message, const juce::String& buttonText,
                            double& progress)
            : window (juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow (
                  title, message, buttonText, {}, {}, juce::MessageBoxIconType::NoIcon, 1, nullptr))
        {
            // Escape can act in two ways: as the window's own cancel key, turned off here, and as
            // the button's shortcut, cleared below. Leaving either would let the key end the
            // window.
            window->setEscapeKeyCancels (false);

            // The framework also gives a lone button the Escape key.
            for (auto* child : window->getChildren())
                if (auto* button = dynamic_cast<juce::Button*> (child))
                    button->clearShortcuts();
            window->addProgressBarComponent (progress);
        }

        // A modal callback may still be waiting when the object goes. The flag is cleared before
        // the members are destroyed, so a callback that runs later leaves this object alone.
        ~JuceProgressWindow() override
        {
            *alive = false;
        }

        void showModal() override
        {
            // The callback holds its own share of the flag, which therefore stays readable after
            // the object is gone. It must be tested before anything reached through this.
            auto stillAlive = alive;
            window->setVisible (true);
            // The final false stops JUCE from deleting the window on dismissal, as the unique_ptr
            // owns it.
            window->enterModalState (true, juce::ModalCallbackFunction::create ([this, stillAlive] (int result)
            {
                // Ending it ourselves passes 1; the button passes its own result.
                if (*stillAlive && result != 1 && onButton)
                    onButton();
            }), false);
        }

        // Has an effect only while this window is the frontmost modal one. Passing 1 closes it
        // quietly; any other number looks like the button to the callback in showModal and runs
        // onButton.
        void endModal (int result) override
        {
            if (juce::Component::getCurrentlyModalComponent() == window.get())
                window->exitModalState (result);
        }

        void hide() override { window->setVisible (false); }

    private:
        // Shared with callbacks that have yet to run, and true until the destructor clears it.
        std::shared_ptr<bool> alive = std::make_shared<bool> (true);
        std::unique_ptr<juce::AlertWindow> window;
    };
}

std::unique_ptr<TreskDialogs::ProgressWindow> TreskJuceDialogs::createProgressWindow (const juce::String& title,
                                                                                     const juce::String& message,
                                                                                     const juce::String& buttonText,
                                                                                     double& progress)
{
    return std::make_unique<JuceProgressWindow> (title, message, buttonText, progress);
}
