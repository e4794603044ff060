#include "app/TreskSaveFileBox.h"

namespace
{
    int saveFlags (bool warnAboutOverwriting)
    {
        return juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
             | (warnAboutOverwriting ? juce::FileBrowserComponent::warnAboutOverwriting : 0);
    }
}

TreskSaveFileBox::TreskSaveFileBox (const juce::String& title, const juce::File& initial, const juce::String& patterns,
                                    bool warnAboutOverwriting)
    : filter (patterns.containsNonWhitespaceChars() ? patterns : juce::String ("*"), {}, {}),
      browser (saveFlags (warnAboutOverwriting), initial, &filter, nullptr),
      box (title, {}, browser, warnAboutOverwriting, browser.findColour (juce::AlertWindow::backgroundColourId))
{
    // The browser's one editable text field is its file name.
    for (auto* child : browser.getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*> (child); field != nullptr && ! field->isReadOnly())
            nameField = field;

    // The box's button that saves: the one named after the browser's action.
    if (auto* content = box.getContentComponent())
        for (auto* child : content->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr
                 && button->getButtonText() == browser.getActionVerb())
                saveButton = button;

    if (nameField != nullptr)
    {
        box.nameField = nameField;
        takeReturnKey();
    }
}

TreskSaveFileBox::~TreskSaveFileBox()
{
    box.exitModalState (0);
}

void TreskSaveFileBox::takeReturnKey()
{
    auto browse = nameField->onReturnKey;

    nameField->onReturnKey = [this, browse]
    {
        const auto text = nameField->getText();
        const auto typed = browser.getRoot().getChildFile (text);

        if (browse)
            browse();

        // A path to a file: the browser went to its folder and kept the name;
        // the box then saves there, as it does for a name typed alone.
        if (text.containsChar (juce::File::getSeparatorChar()) && ! typed.isDirectory() && saveButton != nullptr)
            saveButton->triggerClick();
    };
}

void TreskSaveFileBox::Box::focusGained (FocusChangeType cause)
{
    juce::FileChooserDialogBox::focusGained (cause);

    if (nameField != nullptr && nameField->isShowing())
        nameField->grabKeyboardFocus();
}

juce::File TreskSaveFileBox::run()
{
    juce::Component::SafePointer<juce::Component> focused (juce::Component::getCurrentlyFocusedComponent());

    const bool chosen = box.show();

    if (focused != nullptr && focused->isShowing())
        focused->grabKeyboardFocus();

    return chosen ? browser.getSelectedFile (0) : juce::File();
}
