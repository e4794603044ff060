#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "midi_devices/MultiMidiAlert.h"
#include "properties/TreskPropertyChild.h"

/** A multi-message list, one message per row: rows are edited in place,
    added with the message form, removed, copied and pasted as text, or the
    whole list is replaced by a built-in template. The property holds the
    entries joined with ":"; a ":" inside quotes belongs to its entry. */
class TreskMultiMidiPropertyComponent : public juce::Component,
                                        public juce::ListBoxModel,
                                        public juce::Label::Listener,
                                        public juce::Button::Listener,
                                        public TreskPropertyChild
{
public:
    explicit TreskMultiMidiPropertyComponent (const juce::Value& value);
    ~TreskMultiMidiPropertyComponent() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;

    void labelTextChanged (juce::Label* label) override;
    void buttonClicked (juce::Button* button) override;

    /** Reloads the entries from the property. */
    void refresh() override;

    /** Reads the built-in templates. */
    void loadTemplates();

    /** The entries of a stored list: the trimmed text split at every ":"
        outside quotes; none for an empty text. */
    static juce::StringArray splitEntries (const juce::String& list);

    /** Whether a clipboard text may become the list: one line short enough,
        every entry empty or starting with a message type the form offers. */
    static bool isPastableList (const juce::String& text);

    /** The longest clipboard text taken. */
    static constexpr int maxPastedLength = 65536;

    const juce::StringArray& getMessages() const noexcept { return messages; }
    const juce::StringPairArray& getTemplates() const noexcept { return templates; }
    /** The message form, made when first needed (it measures the screen
        while it is built) and kept, with its choices, from then on. */
    MultiMidiAlert& getMessageDialog();
    juce::ListBox& getList() noexcept { return *list; }
    juce::Button& getAddButton() noexcept { return *addButton; }
    juce::Button& getRemoveButton() noexcept { return *removeButton; }
    juce::Button& getCopyButton() noexcept { return *copyButton; }
    juce::Button& getPasteButton() noexcept { return *pasteButton; }
    juce::Button& getInsertButton() noexcept { return *insertButton; }

    /** The row-number property of the row labels. */
    static const juce::Identifier rowProperty;

private:
    void selectRowOf (const juce::MouseEvent& e);
    void storeMessages();
    void addMessage();
    void removeMessage();
    void paste();
    void insertTemplate();

    std::unique_ptr<MultiMidiAlert> messageDialog;
    juce::StringArray messages;
    juce::Value value;
    juce::StringPairArray templates { true };
    std::unique_ptr<juce::Button> addButton;
    std::unique_ptr<juce::Button> removeButton;
    std::unique_ptr<juce::ListBox> list;
    std::unique_ptr<juce::Button> copyButton;
    std::unique_ptr<juce::Button> pasteButton;
    std::unique_ptr<juce::Button> insertButton;

    JUCE_DECLARE_NON_COPYABLE (TreskMultiMidiPropertyComponent)
};
