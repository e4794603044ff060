/*
 * Implements the TreskDialogs interface with JUCE windows. The main function installs one instance
 * through TreskDialogs::install before the application starts, and callers reach it through
 * TreskDialogs::get(), as TreskManagerWindowManager::showModalDialog does, so they depend on the
 * interface alone. Blocking questions give the answer as their result, while showOkCancelBoxAsync
 * passes it to a callback. The class declares no data of its own: what a dialog needs arrives in
 * its arguments.
 */
#pragma once

#include "foundation/TreskDialogs.h"

/** The dialogs of the program: the framework's alert windows, file choosers
    and menus. */
class TreskJuceDialogs : public TreskDialogs
{
public:
    void showMessageBoxAsync (Icon icon, const juce::String& title, const juce::String& message,
                              const juce::String& buttonText) override;
    int showModalBox (Icon icon, const juce::String& title, const juce::String& message,
                      const juce::StringArray& buttons, const juce::String& textBlock) override;
    bool showOkCancelBox (Icon icon, const juce::String& title, const juce::String& message,
                          const juce::String& okText, const juce::String& cancelText) override;
    /* The answer arrives through onAnswer and not as a result, so whatever the callback captures
       must still be alive when it runs, which can be after this call has returned. */
    void showOkCancelBoxAsync (Icon icon, const juce::String& title, const juce::String& message,
                               std::function<void (bool)> onAnswer) override;
    bool showYesNoBox (Icon icon, const juce::String& title, const juce::String& message) override;
    int showLicenseBox (const juce::String& title, const juce::String& message,
                        const juce::String& licenseText) override;
    /* Default arguments are picked from the type the call is made through, not from the object
       behind it. A call through TreskDialogs uses the defaults declared there, so a default
       changed here alone has no effect on such calls. */
    TextAnswer showTextQuestion (Icon icon, const juce::String& title, const juce::String& message,
                                 const juce::String& fieldName, const juce::String& fieldLabel,
                                 const juce::String& initialText, const juce::StringArray& buttons,
                                 const Choices& choices = {}, bool passwordField = false,
                                 bool keyShortcuts = true) override;
    SaveChoice showSaveDiscardCancelBox (Icon icon, const juce::String& title, const juce::String& message) override;
    juce::File browseForFileToOpen (const juce::String& title, const juce::File& initial,
                                    const juce::String& patterns, bool useNativeDialog) override;
    juce::File browseForFileToSave (const juce::String& title, const juce::File& initial,
                                    const juce::String& patterns, bool warnAboutOverwriting,
                                    bool useNativeDialog) override;
    juce::File browseForDirectory (const juce::String& title, const juce::File& initial,
                                   bool useNativeDialog = false) override;
    juce::Array<juce::File> browseForMultipleFilesToOpen (const juce::String& title, const juce::File& initial,
                                                          const juce::String& patterns, bool useNativeDialog) override;
    std::function<void()> launchAsyncComponent (const juce::String& title, std::unique_ptr<juce::Component> content,
                                                juce::Component* componentToCentreAround,
                                                juce::Colour background) override;
    int showModalComponent (const juce::String& title, juce::Component* component, bool resizable,
                            juce::Component* componentToCentreAround, juce::Colour background = {}) override;
    void showCallOutBox (std::unique_ptr<juce::Component> content, juce::Rectangle<int> screenArea) override;
    int showPopupMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options) override;
    /* The progress value is a reference to the caller's variable. Declare that variable before the
       window's pointer: locals are destroyed in reverse order, so the variable then outlives the
       window. */
    std::unique_ptr<ProgressWindow> createProgressWindow (const juce::String& title, const juce::String& message,
                                                          const juce::String& buttonText, double& progress) override;
};
