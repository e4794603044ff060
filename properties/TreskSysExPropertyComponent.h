#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "properties/TreskDisplayLabel.h"
#include "properties/TreskPropertyChild.h"

class TreskPanel;
class TreskSysExEditor;

/** A SysEx formula: a one-line preview that can be typed into, Edit, which
    opens the SysEx editor in a window of its own, and copy and paste through
    the clipboard. Opening the editor writes nothing; each change made in it
    is stored as one step. The window goes with the row. */
class TreskSysExPropertyComponent : public juce::Component,
                                    public juce::Label::Listener,
                                    public juce::Button::Listener,
                                    public TreskPropertyChild,
                                    public juce::ChangeListener
{
public:
    TreskSysExPropertyComponent (const juce::Value& value, const juce::ValueTree& tree,
                                 const juce::Identifier& identifier, TreskPanel* panel);

    /** Stops listening to an open SysEx editor and closes its window. */
    ~TreskSysExPropertyComponent() override;

    void resized() override;
    void labelTextChanged (juce::Label* label) override;
    void buttonClicked (juce::Button* button) override;

    /** Shows the property in the preview. */
    void refresh() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** The characters a pasted formula may hold. */
    static const juce::String allowedCharacters;

    /** The longest clipboard text taken. */
    static constexpr int maxPastedLength = 65536;

    /** The SysEx editor's window title for this property. */
    juce::String getWindowTitle() const;

    TreskDisplayLabel& getPreview() noexcept { return *preview; }
    juce::TextButton& getEditButton() noexcept { return *editButton; }
    juce::Button& getCopyButton() noexcept { return *copyButton; }
    juce::Button& getPasteButton() noexcept { return *pasteButton; }

    /** The SysEx editor in the open window, or null. */
    TreskSysExEditor* getOpenEditor() const noexcept;

private:
    void openEditor();
    void closeEditor();
    void paste();

    juce::Value value;
    std::unique_ptr<TreskDisplayLabel> preview;
    std::unique_ptr<juce::TextButton> editButton;
    std::unique_ptr<juce::Button> copyButton;
    std::unique_ptr<juce::Button> pasteButton;
    juce::ValueTree tree;
    const juce::Identifier identifier;
    TreskPanel* const panel;

    juce::Component::SafePointer<juce::Component> openEditorComponent;
    std::function<void()> closeWindow;

    JUCE_DECLARE_NON_COPYABLE (TreskSysExPropertyComponent)
};
