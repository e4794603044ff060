#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "foundation/TreskSeam.h"

/** Every alert, question box, file chooser and synchronous pop-up menu of the
    program goes through this service. */
class TreskDialogs : public TreskSeam<TreskDialogs>
{
public:
    using Icon = juce::MessageBoxIconType;

    virtual ~TreskDialogs() = default;

    /** Shows a message box and returns at once. */
    virtual void showMessageBoxAsync (Icon icon, const juce::String& title, const juce::String& message,
                                      const juce::String& buttonText = "OK") = 0;

    /** Shows a modal box with the given buttons and an optional read-only text
        block; returns the result of the button pressed (1 for the first, 2 for
        the second, ..., 0 when dismissed). */
    virtual int showModalBox (Icon icon, const juce::String& title, const juce::String& message,
                              const juce::StringArray& buttons, const juce::String& textBlock = {}) = 0;

    /** True for OK. */
    virtual bool showOkCancelBox (Icon icon, const juce::String& title, const juce::String& message,
                                  const juce::String& okText = "OK", const juce::String& cancelText = "Cancel") = 0;

    /** Shows an OK/Cancel box and returns at once; when it is answered the
        callback gets true for OK. */
    virtual void showOkCancelBoxAsync (Icon icon, const juce::String& title, const juce::String& message,
                                       std::function<void (bool)> onAnswer) = 0;

    /** True for Yes. */
    virtual bool showYesNoBox (Icon icon, const juce::String& title, const juce::String& message) = 0;

    /** A modal question with a read-only text box holding the licence and the
        buttons "Yes" and "No": 1 for Yes, 0 for No or a dismissed window. */
    virtual int showLicenseBox (const juce::String& title, const juce::String& message,
                                const juce::String& licenseText) = 0;

    /** The answer of a question with a text field. */
    struct TextAnswer
    {
        int result = 0;
        juce::String text;
        int choice = -1;   // the index chosen in the list, -1 without one
    };

    /** An optional combo box below the text field, its first item chosen. */
    struct Choices
    {
        juce::String name, label;
        juce::StringArray items;
    };

    /** A modal question with one text field: the first button answers 1
        (Return), the last one 0 (Escape), those between 2, 3, ...; the text is
        the field's text when the box closed, the choice the list's index.
        A password field masks what is typed; without key shortcuts no button
        answers a key (Escape still closes the box with 0). */
    virtual TextAnswer showTextQuestion (Icon icon, const juce::String& title, const juce::String& message,
                                         const juce::String& fieldName, const juce::String& fieldLabel,
                                         const juce::String& initialText, const juce::StringArray& buttons,
                                         const Choices& choices = {}, bool passwordField = false,
                                         bool keyShortcuts = true) = 0;

    enum SaveChoice { cancel = 0, save = 1, discard = 2 };
    virtual SaveChoice showSaveDiscardCancelBox (Icon icon, const juce::String& title, const juce::String& message) = 0;

    /** File choosers; a non-existent File means the user cancelled. With
        useNativeDialog the system's own dialog is shown, else the
        framework's (the setting treskNativeFileDialogs). */
    virtual juce::File browseForFileToOpen (const juce::String& title, const juce::File& initial,
                                            const juce::String& patterns, bool useNativeDialog = false) = 0;
    virtual juce::File browseForFileToSave (const juce::String& title, const juce::File& initial,
                                            const juce::String& patterns, bool warnAboutOverwriting = true,
                                            bool useNativeDialog = false) = 0;
    virtual juce::File browseForDirectory (const juce::String& title, const juce::File& initial,
                                           bool useNativeDialog = false) = 0;

    /** Several existing files to open; empty when the user cancelled. */
    virtual juce::Array<juce::File> browseForMultipleFilesToOpen (const juce::String& title, const juce::File& initial,
                                                                  const juce::String& patterns,
                                                                  bool useNativeDialog) = 0;

    /** Shows the component (owned from now on) in a window of its own with
        the title, centred around the other component, and returns at once;
        the window is modal, resizable, closes on Escape and deletes itself
        with its content when closed. The function handed back closes it
        from the program; once the window is gone it does nothing. */
    virtual std::function<void()> launchAsyncComponent (const juce::String& title,
                                                        std::unique_ptr<juce::Component> content,
                                                        juce::Component* componentToCentreAround,
                                                        juce::Colour background) = 0;

    /** Shows the component (not owned) modally in a window with the title,
        centred around the other component (the screen when null), on the
        background colour (the window's own when transparent); returns the
        modal result, 0 when closed or escaped. */
    virtual int showModalComponent (const juce::String& title, juce::Component* component, bool resizable,
                                    juce::Component* componentToCentreAround, juce::Colour background = {}) = 0;

    /** Shows the content in a call-out box pointing at the screen area, on
        the desktop, and returns at once; the box owns the content and
        deletes it when it closes. */
    virtual void showCallOutBox (std::unique_ptr<juce::Component> content, juce::Rectangle<int> screenArea) = 0;

    /** Shows a menu and waits for the choice: the item id, or 0. */
    virtual int showPopupMenu (const juce::PopupMenu& menu,
                               const juce::PopupMenu::Options& options = juce::PopupMenu::Options()) = 0;

    /** A window with a message, one button and a progress bar that shows the
        bound value. Escape does not close it; the button ends its modal state
        and calls onButton. Message thread only. */
    class ProgressWindow
    {
    public:
        virtual ~ProgressWindow() = default;

        /** Shows it modally and returns at once. */
        virtual void showModal() = 0;

        /** Ends the modal state with the result when it is the topmost modal window. */
        virtual void endModal (int result) = 0;
        virtual void hide() = 0;

        std::function<void()> onButton;
    };

    /** The progress value must outlive the window. */
    virtual std::unique_ptr<ProgressWindow> createProgressWindow (const juce::String& title, const juce::String& message,
                                                                  const juce::String& buttonText, double& progress) = 0;
};
