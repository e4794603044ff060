/*
 * Edits a SysEx formula held in a value by three routes: typing in the preview, pasting, and a
 * separate editor window. Each route ends in an assignment to the value, and since this class does
 * not listen to the value, paste and editor changes call refresh() to update the preview. The
 * window's editor reports back through change messages, so the row must stop listening and close
 * the window before it goes; closeEditor() does both.
 */
#include "properties/TreskSysExPropertyComponent.h"

#include "BuiltInResources.h"
#include "foundation/TreskClipboard.h"
#include "foundation/TreskDialogs.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskText.h"
#include "midi_devices/TreskSysExEditor.h"
#include "panel/TreskPanel.h"
#include "properties/TreskPropertyComponent.h"

const juce::String TreskSysExPropertyComponent::allowedCharacters ("0123456789abcdefABCDEFxyXYlsLSMmkKrzi :;");

TreskSysExPropertyComponent::TreskSysExPropertyComponent (const juce::Value& v, const juce::ValueTree& t,
                                                          const juce::Identifier& id, TreskPanel* p)
    : value (v), tree (t), identifier (id), panel (p)
{
    preview = std::make_unique<TreskDisplayLabel> ("sysexPreview", "F0 00 F7");
    addAndMakeVisible (*preview);
    preview->setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::plain));
    preview->setJustificationType (juce::Justification::centredLeft);
    // A single click opens the field, and leaving it keeps what was typed, because the last
    // argument turns discarding off.
    preview->setEditable (true, false, false);
    preview->addListener (this);
    preview->setColour (juce::Label::backgroundColourId, findColour (juce::ComboBox::backgroundColourId));
    preview->setColour (juce::Label::outlineColourId, findColour (juce::ComboBox::outlineColourId));
    preview->setColour (juce::TextEditor::highlightColourId, findColour (juce::TextEditor::focusedOutlineColourId));

    editButton = std::make_unique<juce::TextButton> ("editButton");
    editButton->setButtonText ("Edit");
    addAndMakeVisible (*editButton);
    editButton->addListener (this);

    copyButton = TreskPropertyComponent::createIconButton ("Copy", BuiltInResources::copy_svg, BuiltInResources::copy_svgSize, "Copy to clipboard");
    addAndMakeVisible (*copyButton);
    copyButton->addListener (this);

    pasteButton = TreskPropertyComponent::createIconButton ("Paste", BuiltInResources::paste_svg, BuiltInResources::paste_svgSize,
                              "Paste from clipboard");
    addAndMakeVisible (*pasteButton);
    pasteButton->addListener (this);

    // Setting the size calls resized(), which uses all four children, so they must exist by now.
    setSize (200, 25);
    preview->setFullText (value.toString(), juce::dontSendNotification);
}

TreskSysExPropertyComponent::~TreskSysExPropertyComponent()
{
    closeEditor();

    preview->removeListener (this);
    // The cast gives the list one element type; a TextButton pointer beside Button pointers would
    // not deduce.
    for (auto* button : { static_cast<juce::Button*> (editButton.get()), copyButton.get(), pasteButton.get() })
        button->removeListener (this);
}

void TreskSysExPropertyComponent::resized()
{
    editButton->setBounds (0, 0, 48, 24);
    copyButton->setBounds (52, 0, 24, 24);
    pasteButton->setBounds (80, 0, 24, 24);
    // The buttons and their gaps of 4 take up 108 pixels, so at the initial width of 200 the
    // preview gets 92.
    preview->setBounds (108, 0, getWidth() - 108, getHeight());
}

void TreskSysExPropertyComponent::refresh()
{
    preview->setFullText (value.toString(), juce::dontSendNotification);
}

void TreskSysExPropertyComponent::labelTextChanged (juce::Label* label)
{
    if (label == preview.get())
        value = preview->getFullText();
}

void TreskSysExPropertyComponent::buttonClicked (juce::Button* button)
{
    if (button == editButton.get())
        openEditor();
    else if (button == copyButton.get())
        TreskClipboard::get().copyText (value.toString());
    else if (button == pasteButton.get())
        paste();
}

void TreskSysExPropertyComponent::paste()
{
    // Clipboard text comes from anywhere: only a formula of the allowed
    // characters and of a sane length is taken.
    const auto text = TreskClipboard::get().getText();

    // A text of exactly 65536 characters still passes. A refused one leaves both property and
    // preview as they were. Only the characters are checked, not whether they form a valid
    // message.
    if (text.length() > maxPastedLength || ! text.containsOnly (allowedCharacters))
        return;

    value = text;
    refresh();
}

juce::String TreskSysExPropertyComponent::getWindowTitle() const
{
    if (panel == nullptr)
        return "SysEx editor";

    const auto panelName = panel->getProperty (TreskIds::name).toString();
    // A tree without a parent gives an invalid one here, which has no type, so the title falls
    // back to the short form. A midi tree below a modulator gives, for example, "Panel/Cutoff/"
    // and the property's identifier.
    const auto parent = tree.getParent();

    // Names from a panel file may be of any length: a title shows their start.
    if (tree.hasType (TreskIds::midi) && parent.hasType (TreskIds::modulator))
        return TreskText::forDisplay (panelName) + "/" + TreskText::forDisplay (parent[TreskIds::name].toString()) + "/"
             + identifier.toString();

    return TreskText::forDisplay (panelName) + "/SysEx editor";
}

TreskSysExEditor* TreskSysExPropertyComponent::getOpenEditor() const noexcept
{
    // The pointer clears itself when the editor is deleted, so a window the user has closed counts
    // as no open editor.
    return dynamic_cast<TreskSysExEditor*> (openEditorComponent.getComponent());
}

void TreskSysExPropertyComponent::openEditor()
{
    // One window per row.
    closeEditor();

    auto editor = std::make_unique<TreskSysExEditor> (value, panel);

    // What the editor announced while it was built is no edit of the user's.
    editor->dispatchPendingMessages();
    editor->addChangeListener (this);
    // Taken before the move below, which leaves the local pointer empty.
    openEditorComponent = editor.get();

    const auto background = findColour (juce::TextEditor::backgroundColourId);
    closeWindow = TreskDialogs::get().launchAsyncComponent (getWindowTitle(), std::move (editor), this, background);
}

void TreskSysExPropertyComponent::closeEditor()
{
    if (auto* editor = getOpenEditor())
    {
        // Listening ends first, so nothing the editor announces while its window closes is written
        // to the property.
        editor->removeChangeListener (this);

        // Called only while the editor lives. If it is gone already, the leftover function is just
        // dropped below, which also makes a second closeEditor() do nothing.
        if (closeWindow)
            closeWindow();
    }

    openEditorComponent = nullptr;
    closeWindow = nullptr;
}

void TreskSysExPropertyComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* editor = getOpenEditor();
    if (editor == nullptr || source != editor)
        return;

    // A change message carries only its sender, so the formula is fetched from the editor here.
    value = editor->getSysExFormula();
    refresh();
}
