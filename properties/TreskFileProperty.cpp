/*
 * Shows a stored path in a label and lets a file chooser replace it. Refreshing copies the value
 * into the label without notification, while a chosen file goes to the value first and is then
 * shown. The label keeps the full path even when it displays a shortened one, and the full path is
 * what gets written.
 */
#include "properties/TreskFileProperty.h"

#include "foundation/TreskDialogs.h"

TreskFileProperty::TreskFileProperty (const juce::Value& v)
    : value (v)
{
    pathLabel = std::make_unique<TreskDisplayLabel>();
    addAndMakeVisible (*pathLabel);
    pathLabel->setFullText (value.toString(), juce::dontSendNotification);
    pathLabel->addListener (this);
    // Clicking the label opens no editor, so users pick a new path with the button.
    pathLabel->setEditable (false);
    pathLabel->setColour (juce::Label::backgroundColourId, findColour (juce::ComboBox::backgroundColourId));
    pathLabel->setColour (juce::Label::outlineColourId, findColour (juce::ComboBox::outlineColourId));

    browseButton = std::make_unique<juce::TextButton> ("Browse", "Browse");
    browseButton->setButtonText ("Browse");
    browseButton->setColour (juce::TextButton::buttonColourId, findColour (juce::TextButton::buttonColourId));
    browseButton->setColour (juce::TextButton::textColourOffId, findColour (juce::TextButton::textColourOffId));
    addAndMakeVisible (*browseButton);
    browseButton->addListener (this);

    setSize (256, 48);
}

TreskFileProperty::~TreskFileProperty()
{
    browseButton->removeListener (this);
    pathLabel->removeListener (this);
}

void TreskFileProperty::resized()
{
    browseButton->setBounds (0, 0, 54, getHeight());
    // The button takes a fixed 54 on the left and the label the rest: 202 at the initial width of
    // 256.
    pathLabel->setBounds (54, 0, getWidth() - 54, getHeight());
}

void TreskFileProperty::refresh()
{
    // A notification here would come back through labelTextChanged and write the value just read.
    pathLabel->setFullText (value.toString(), juce::dontSendNotification);
}

void TreskFileProperty::labelTextChanged (juce::Label* changed)
{
    // Reads the full text, since getText may return the shortened display form.
    if (changed == pathLabel.get())
        value = pathLabel->getFullText();
}

void TreskFileProperty::buttonClicked (juce::Button* clicked)
{
    if (clicked == browseButton.get())
        chooseFile();
}

void TreskFileProperty::chooseFile()
{
    // No home folder: the chooser starts without a folder. This row always
    // takes the framework's chooser, whatever treskNativeFileDialogs says.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // Becomes null if this component is deleted while the chooser is open, which makes the check
    // after the call possible without touching a member.
    const juce::Component::SafePointer<juce::Component> self (this);
    const auto chosen = TreskDialogs::get().browseForFileToOpen ("Select a file", home, "*.*", false);

    // The row may be gone once the chooser returns.
    if (self == nullptr || chosen == juce::File())
        return;

    // An empty result has already returned above, so the stored path is not wiped when nothing was
    // chosen.
    value = chosen.getFullPathName();
    pathLabel->setFullText (value.toString(), juce::dontSendNotification);
}
