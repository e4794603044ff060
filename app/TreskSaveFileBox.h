#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The framework's box that asks where to save a file, with its file name
    field in the keyboard focus from the start, so that a name typed at once
    is the name saved; Return on a path that names a file in another folder
    saves there at once (the framework's box only went to that folder). */
class TreskSaveFileBox
{
public:
    TreskSaveFileBox (const juce::String& title, const juce::File& initial, const juce::String& patterns,
                      bool warnAboutOverwriting);
    ~TreskSaveFileBox();

    /** Shows the box and waits for the answer: the chosen file, or none
        when it was cancelled. */
    juce::File run();

private:
    /** The framework's box, which hands the keyboard focus it gets as a
        window to the name field. */
    struct Box : public juce::FileChooserDialogBox
    {
        using juce::FileChooserDialogBox::FileChooserDialogBox;
        void focusGained (FocusChangeType cause) override;

        juce::Component::SafePointer<juce::TextEditor> nameField;
    };

    void takeReturnKey();

    juce::WildcardFileFilter filter;
    juce::FileBrowserComponent browser;
    Box box;
    juce::TextEditor* nameField = nullptr;
    juce::Button* saveButton = nullptr;

    JUCE_DECLARE_NON_COPYABLE (TreskSaveFileBox)
};
