/*
 * Edits a list of MIDI messages that is kept as one string in a juce::Value. refresh splits the
 * string into messages, the working copy from which the list box gets its rows. Editing a label,
 * the add form and the remove button change that copy, and storeMessages joins it back into the
 * value. Paste and templates go the other way: they write the value first and then call refresh.
 * After each wait for the user, and in the delayed template step, the code checks that the
 * component still exists before it touches a member.
 */
#include "properties/TreskMultiMidiPropertyComponent.h"

#include "BuiltInResources.h"
#include "foundation/TreskClipboard.h"
#include "foundation/TreskDialogs.h"
#include "properties/TreskDisplayLabel.h"
#include "properties/TreskPropertyComponent.h"

// Each row label carries its row number under this key, since a label's callbacks hand over the
// label but not the row.
const juce::Identifier TreskMultiMidiPropertyComponent::rowProperty ("dOb");

namespace
{
    // Both quote characters protect a separator: the ":" between entries and the "," between
    // fields.
    const juce::String quotes ("\"'");
}

TreskMultiMidiPropertyComponent::TreskMultiMidiPropertyComponent (const juce::Value& v)
    : value (v)
{
    addButton = TreskPropertyComponent::createIconButton ("Add", BuiltInResources::file_svg, BuiltInResources::file_svgSize, "Add message");
    removeButton = TreskPropertyComponent::createIconButton ("Remove", BuiltInResources::clear_svg, BuiltInResources::clear_svgSize,
                               "Remove selected message");
    copyButton = TreskPropertyComponent::createIconButton ("Copy", BuiltInResources::copy_svg, BuiltInResources::copy_svgSize, "Copy to clipboard");
    pasteButton = TreskPropertyComponent::createIconButton ("Paste", BuiltInResources::paste_svg, BuiltInResources::paste_svgSize,
                              "Paste from clipboard");
    insertButton = TreskPropertyComponent::createIconButton ("Insert", BuiltInResources::receive_svg, BuiltInResources::receive_svgSize,
                               "Insert pre-defined");

    for (auto* button : { addButton.get(), removeButton.get(), copyButton.get(), pasteButton.get(), insertButton.get() })
    {
        addAndMakeVisible (*button);
        button->addListener (this);
    }

    list = std::make_unique<juce::ListBox> ("list", this);
    addAndMakeVisible (*list);
    list->setRowHeight (14);

    loadTemplates();
    // setSize calls resized straight away, which dereferences the five buttons and the list, so it
    // has to come after they are made. At 96 pixels high the list gets 96 - 32 = 64 pixels, enough
    // for four full rows of 14.
    setSize (256, 96);

    removeButton->setTooltip ("Remove selected");
}

TreskMultiMidiPropertyComponent::~TreskMultiMidiPropertyComponent()
{
    for (auto* button : { addButton.get(), removeButton.get(), copyButton.get(), pasteButton.get(), insertButton.get() })
        button->removeListener (this);

    // The rows' labels go with the list, before the model they call.
    list = nullptr;

    // Deleted while the form's window waits for the user: the window closes
    // with the form, which goes now.
    if (messageDialog != nullptr)
        if (auto* window = messageDialog->getTopLevelComponent(); window != messageDialog.get() && window->isCurrentlyModal())
            window->exitModalState (0);
}

void TreskMultiMidiPropertyComponent::loadTemplates()
{
    const auto text = juce::String::fromUTF8 (BuiltInResources::TreskMidiMultiTemplate_xml,
                                              BuiltInResources::TreskMidiMultiTemplate_xmlSize);
    const auto xml = juce::XmlDocument::parse (text);
    // Without parsable XML the templates stay empty, and the insert menu then has no items.
    if (xml == nullptr)
        return;

    // The array ignores case, so a later template whose name differs only in case replaces the
    // text of the earlier one and adds no menu item.
    for (auto* element : xml->getChildWithTagNameIterator ("template"))
        templates.set (element->getStringAttribute ("name"), element->getAllSubText().trim());
}

juce::StringArray TreskMultiMidiPropertyComponent::splitEntries (const juce::String& text)
{
    juce::StringArray entries;
    // Quotes stay in the entries, and neighbouring separators give an empty entry: A:"b:c"::D
    // becomes A, "b:c", an empty one and D. Joining these with ":" gives the same text again.
    entries.addTokens (text.trim(), ":", quotes);
    return entries;
}

bool TreskMultiMidiPropertyComponent::isPastableList (const juce::String& text)
{
    // Checked first, so that the loops below run over at most 65536 characters.
    if (text.length() > maxPastedLength)
        return false;

    // The list is one line: no writer of it puts a line break, a tab or any
    // other control character into it.
    for (auto t = text.getCharPointer(); ! t.isEmpty(); ++t)
        if (*t < 0x20 || *t == 0x7f)
            return false;

    // Each entry is empty or names a message type the form offers; how many
    // fields follow is the reader's business, as it is for typed entries.
    for (const auto& entry : splitEntries (text))
    {
        // An empty entry is accepted, as is an empty text, which has no entries and makes an empty
        // list.
        if (entry.trim().isEmpty())
            continue;

        juce::StringArray fields;
        fields.addTokens (entry, ",", quotes);

        // The first field is compared as it stands, with its case and any spaces around it;
        // splitEntries trims only the outer ends of the whole text.
        if (! MultiMidiAlert::getMessageTypes().contains (fields[0]))
            return false;
    }

    return true;
}

void TreskMultiMidiPropertyComponent::refresh()
{
    // This overwrites the working copy, so the methods that change an entry have to store it at
    // once.
    messages = splitEntries (value.toString());
    list->updateContent();
    list->repaint();
}

void TreskMultiMidiPropertyComponent::storeMessages()
{
    value = messages.joinIntoString (":");
}

int TreskMultiMidiPropertyComponent::getNumRows()
{
    return messages.size();
}

void TreskMultiMidiPropertyComponent::paintListBoxItem (int, juce::Graphics& g, int width, int height, bool selected)
{
    // Only the background is drawn here. The text comes from the label on top, whose own
    // background is transparent so that the selection colour shows through.
    g.setColour (selected ? juce::Colour (0xffadd8e6) : juce::Colours::white);
    g.fillRect (0, 0, width, height);
}

juce::Component* TreskMultiMidiPropertyComponent::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    // A message from the panel file shows by its start; one its editor does
    // not take whole opens read-only (TreskDisplayLabel).
    auto* label = dynamic_cast<TreskDisplayLabel*> (existing);

    if (label != nullptr)
    {
        // The list box reuses row components, so this label may have shown another entry before,
        // and both number and text must be renewed. No notification is sent, or labelTextChanged
        // would store an entry that nobody edited.
        label->getProperties().set (rowProperty, row);
        label->setFullText (messages[row], juce::dontSendNotification);
    }
    else
    {
        // The list box gives up the existing component here: it has to be either returned or
        // deleted.
        delete existing;
        label = new TreskDisplayLabel();
        label->setFullText (messages[row], juce::dontSendNotification);
        // A double click opens the editor, and losing the focus keeps the typed text.
        label->setEditable (false, true, false);
        label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        label->getProperties().set (rowProperty, row);
        label->addListener (this);
    }

    // The label receives the clicks instead of the row beneath it, so this component listens in to
    // select the row. Adding the same listener again to a reused label has no effect.
    label->addMouseListener (this, false);
    return label;
}

void TreskMultiMidiPropertyComponent::selectRowOf (const juce::MouseEvent& e)
{
    // mouseDown also runs for clicks on this component itself; the cast drops those. The first
    // true keeps the list from scrolling, the second deselects the other rows.
    if (auto* label = dynamic_cast<juce::Label*> (e.eventComponent))
        list->selectRow ((int) label->getProperties().getWithDefault (rowProperty, -1), true, true);
}

void TreskMultiMidiPropertyComponent::mouseDown (const juce::MouseEvent& e)
{
    selectRowOf (e);
}

void TreskMultiMidiPropertyComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    selectRowOf (e);
}

void TreskMultiMidiPropertyComponent::labelTextChanged (juce::Label* label)
{
    const int row = label->getProperties().getWithDefault (rowProperty, -1);
    if (row < 0)
        return;

    auto* shown = dynamic_cast<TreskDisplayLabel*> (label);
    // The full text is stored because the label may show only the start of a long message.
    messages.set (row, shown != nullptr ? shown->getFullText() : label->getText());
    storeMessages();
}

void TreskMultiMidiPropertyComponent::buttonClicked (juce::Button* button)
{
    // Add and Insert wait for the user, and the row may be deleted meanwhile
    // (a script or a new look rebuilding the sidebar).
    const juce::Component::SafePointer<juce::Component> self (this);

    if (button == addButton.get())
        addMessage();
    else if (button == removeButton.get())
        removeMessage();
    else if (button == copyButton.get())
        TreskClipboard::get().copyText (messages.joinIntoString (":"));
    else if (button == pasteButton.get())
        paste();
    else if (button == insertButton.get())
    {
        insertTemplate();   // acts later, on its own
        return;
    }

    // The number of rows may have changed, and after a removal the entries below have moved up by
    // one; updateContent renews the labels through refreshComponentForRow.
    if (self != nullptr)
        list->updateContent();
}

MultiMidiAlert& TreskMultiMidiPropertyComponent::getMessageDialog()
{
    if (messageDialog == nullptr)
        messageDialog = std::make_unique<MultiMidiAlert>();

    return *messageDialog;
}

void TreskMultiMidiPropertyComponent::addMessage()
{
    auto& form = getMessageDialog();

    // Only a missing side gets its default: a form 300 wide and 0 high becomes 300 by 500.
    if (form.getWidth() <= 0 || form.getHeight() <= 0)
        form.setSize (form.getWidth() > 0 ? form.getWidth() : 400, form.getHeight() > 0 ? form.getHeight() : 500);

    // Only the form's "OK" adds; closing the window leaves the list alone.
    const juce::Component::SafePointer<juce::Component> self (this);
    // The form belongs to this component and goes with it, so self is tested before the form is
    // read again.
    const int result = TreskDialogs::get().showModalComponent ("Add MIDI message", &form, false, this);
    if (self == nullptr || result != 1)
        return;

    messages.add (form.getMultiMessageString().trim());
    storeMessages();
}

void TreskMultiMidiPropertyComponent::removeMessage()
{
    // The result is -1 when nothing is selected; the entries are then stored unchanged.
    const int row = list->getSelectedRow (0);
    if (row >= 0)
        messages.remove (row);

    storeMessages();
}

void TreskMultiMidiPropertyComponent::paste()
{
    // Clipboard text comes from anywhere: only a list of messages is taken.
    const auto text = TreskClipboard::get().getText();
    if (! isPastableList (text))
        return;

    // The text is stored as it came, outer spaces included; refresh trims only what it splits into
    // rows.
    value = text;
    refresh();
}

void TreskMultiMidiPropertyComponent::insertTemplate()
{
    const auto names = templates.getAllKeys();

    juce::PopupMenu menu;
    // Item ids start at 1 because 0 is a menu's result for no choice; id 3 stands for names[2].
    for (int i = 0; i < names.size(); ++i)
        menu.addItem (i + 1, names[i]);

    const juce::Component::SafePointer<TreskMultiMidiPropertyComponent> self (this);
    const int chosen = TreskDialogs::get().showPopupMenu (menu, juce::PopupMenu::Options());
    if (self == nullptr || chosen <= 0 || chosen > names.size())
        return;

    // The list changes once the click's callback has ended; the row may be
    // deleted before then.
    const auto messageList = templates[names[chosen - 1]];
    // The lambda holds its own copy of the text, since templates goes with the component.
    juce::MessageManager::callAsync ([self, messageList]
    {
        if (self == nullptr)
            return;

        // A template without text keeps the stored list; one with text replaces the whole list and
        // appends nothing.
        if (messageList.isNotEmpty())
        {
            self->value = messageList;
            self->refresh();
        }

        self->list->updateContent();
    });
}

void TreskMultiMidiPropertyComponent::resized()
{
    // The left buttons have fixed places while the right two follow the width: at 256 they start
    // at 192 and 224. The list takes what is left below the 32-pixel strip.
    addButton->setBounds (8, 4, 24, 24);
    insertButton->setBounds (40, 4, 24, 24);
    removeButton->setBounds (72, 4, 24, 24);
    copyButton->setBounds (getWidth() - 64, 4, 24, 24);
    pasteButton->setBounds (getWidth() - 32, 4, 24, 24);
    list->setBounds (0, 32, getWidth(), getHeight() - 32);
}

void TreskMultiMidiPropertyComponent::paint (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (juce::Colours::white, 0.0f, 0.0f,
                                             juce::Colour (0xffe2e2e2), 0.0f, 32.0f, false));
    g.fillRect (0, 0, getWidth(), 32);

    // Painted after the first gradient, over its last three pixel rows, as the lower edge of the
    // strip: 29 + 3 = 32, where the list begins.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd6d6d6), 0.0f, 29.0f,
                                             juce::Colour (0xff767676), 0.0f, 32.0f, false));
    g.fillRect (0, 29, getWidth(), 3);
}
