#pragma once

#include "foundation/TreskDialogs.h"
#include <deque>

/** Dialogs for tests: records every request and answers from a queue. */
class TreskScriptedDialogs : public TreskDialogs
{
public:
    struct Record
    {
        juce::String kind;        // "async", "modal", "okCancel", "okCancelAsync", "yesNo", "saveDiscardCancel", "license", "text", "open", "save", "directory", "menu", "component", "callOut"
        juce::String title;
        juce::String message;
        juce::StringArray buttons;
        juce::String textBlock;
        juce::File initialFile;   // file choosers
        juce::String patterns;
        juce::Point<int> componentSize {};   // "component" and "callOut": the shown component's size
        bool resizable = false;              // "component"
        juce::Colour background;             // "component": the window's background asked for
        juce::Component* centreAround = nullptr;   // "component": what the window is centred on
        juce::Component* component = nullptr;      // "component": the shown component, valid while it is open
        juce::String fieldName;   // text questions: the field, its label and its initial text
        juce::String fieldLabel;
        juce::String initialText;
        bool passwordField = false;   // text questions: the field masks what is typed
        bool keyShortcuts = true;     // text questions: the buttons answer Return and Escape
        juce::String choiceName;        // text questions with a list: its name, label and items
        juce::String choiceLabel;
        juce::StringArray choiceItems;
        bool nativeDialog = false;    // file choosers: the system's dialog asked for
        juce::StringArray menuItems;  // "menu": section headers and item texts, in order
        int menuVisibleItem = 0;      // "menu": the options it was shown with
        int menuMinimumWidth = 0;
        int menuColumns = 0;
        int menuItemHeight = 0;
        juce::Component* menuTarget = nullptr;
        juce::Rectangle<int> screenArea;     // "callOut": the area it points at
        bool warnAboutOverwriting = false;   // "save": the chooser asks before replacing a file
        Icon icon = Icon::NoIcon;            // boxes and text questions: the icon
    };

    /** The recorded requests, oldest first. */
    std::vector<Record> records;

    /** Answers taken in order by boxes and menus; when empty, boxes answer 1
        (the first button) for plain message boxes and 0 (cancel) for questions
        and menus. */
    std::deque<int> answers;

    /** Texts answered by text questions, in order; when empty they answer
        the initial text. */
    std::deque<juce::String> texts;

    /** Indices chosen in the lists of text questions, in order; when empty
        the first item (-1 for a question without a list). */
    std::deque<int> choices;

    /** Files handed out by the choosers, in order; when empty they cancel. */
    std::deque<juce::File> files;

    /** A copy of the last menu shown. */
    juce::PopupMenu lastMenu;

    /** File sets handed out by the several-files chooser, in order; when
        empty it cancels. */
    std::deque<juce::Array<juce::File>> fileSets;

    /** The contents of windows launched with launchAsyncComponent, newest
        last; a test clears them before the framework shuts down. */
    std::vector<std::unique_ptr<juce::Component>> launched;

    /** Called while a modal box or the open-file chooser is "open", after it
        was recorded. */
    std::function<void (const Record&)> onModal;

    /** Called while a pop-up menu is "open", after it was recorded. */
    std::function<void (const Record&)> onMenu;

    void showMessageBoxAsync (Icon, const juce::String& title, const juce::String& message,
                              const juce::String& buttonText) override;
    int showModalBox (Icon, const juce::String& title, const juce::String& message,
                      const juce::StringArray& buttons, const juce::String& textBlock) override;
    bool showOkCancelBox (Icon, const juce::String& title, const juce::String& message,
                          const juce::String& okText, const juce::String& cancelText) override;
    /** Records "okCancelAsync" and answers at once from the queue (Cancel
        when it is empty). */
    void showOkCancelBoxAsync (Icon, const juce::String& title, const juce::String& message,
                               std::function<void (bool)> onAnswer) override;
    bool showYesNoBox (Icon, const juce::String& title, const juce::String& message) override;
    int showLicenseBox (const juce::String& title, const juce::String& message,
                        const juce::String& licenseText) override;
    SaveChoice showSaveDiscardCancelBox (Icon, const juce::String& title, const juce::String& message) override;

    /** Records "text"; the result comes from the answers (0 when none is
        left), the text from the texts. */
    TextAnswer showTextQuestion (Icon, const juce::String& title, const juce::String& message,
                                 const juce::String& fieldName, const juce::String& fieldLabel,
                                 const juce::String& initialText, const juce::StringArray& buttons,
                                 const Choices& choices = {}, bool passwordField = false,
                                 bool keyShortcuts = true) override;
    juce::File browseForFileToOpen (const juce::String& title, const juce::File& initial, const juce::String& patterns,
                                    bool useNativeDialog) override;
    juce::File browseForFileToSave (const juce::String& title, const juce::File&, const juce::String&, bool,
                                    bool useNativeDialog) override;
    /** Records "directory" with the initial folder and the native flag. */
    juce::File browseForDirectory (const juce::String& title, const juce::File& initial,
                                   bool useNativeDialog = false) override;

    /** Records "openMultiple" and answers from the file sets. */
    juce::Array<juce::File> browseForMultipleFilesToOpen (const juce::String& title, const juce::File& initial,
                                                          const juce::String& patterns, bool useNativeDialog) override;

    /** Records "asyncComponent" with the title and the content's size, and
        keeps the content in launched; the function handed back deletes the
        content, as closing the window would, while it is still there. */
    std::function<void()> launchAsyncComponent (const juce::String& title, std::unique_ptr<juce::Component> content,
                                                juce::Component* componentToCentreAround,
                                                juce::Colour background) override;

    /** Records "menu" with the menu's texts and runs onMenu. */
    int showPopupMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options&) override;

    /** Records "component" with the title, the component's size, the
        resizable flag and the background, runs onModal, then answers from
        the queue (0 when empty). */
    int showModalComponent (const juce::String& title, juce::Component* component, bool resizable,
                            juce::Component* componentToCentreAround, juce::Colour background = {}) override;

    /** Records "callOut" with the content's size and the area, and keeps the
        content, as an open call-out box does, until it is dismissed. */
    void showCallOutBox (std::unique_ptr<juce::Component> content, juce::Rectangle<int> screenArea) override;

    /** The contents of the open call-out boxes, oldest first. */
    std::vector<std::unique_ptr<juce::Component>> callOuts;

    /** Closes the newest open call-out box, deleting its content; false when
        none is open. */
    bool dismissCallOut();

    /** Records "progressCreate" (with title, message and button), then
        "progressShow", "progressEnd", "progressHide" and "progressDelete"
        with the window's title. */
    std::unique_ptr<ProgressWindow> createProgressWindow (const juce::String& title, const juce::String& message,
                                                          const juce::String& buttonText, double& progress) override;

    /** Presses the button of the newest live progress window; false when there is none. */
    bool pressProgressButton();

    /** The number of progress windows alive now. */
    int liveProgressWindows() const { return (int) progressWindows.size(); }

    /** The installed scripted dialogs (the test main installs them). */
    static TreskScriptedDialogs& get();

    int count (const juce::String& kind) const;

private:
    friend class TreskScriptedProgressWindow;
    std::vector<ProgressWindow*> progressWindows;
    int nextAnswer (int fallback);
    juce::File nextFile();
};
