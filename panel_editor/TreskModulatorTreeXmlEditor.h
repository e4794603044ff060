#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/** A node of the panel tree as an XML document, applied back to the node
    by "Save": only the top element's attributes count. */
class TreskModulatorTreeXmlEditor : public juce::Component,
                                    public juce::Button::Listener
{
public:
    TreskModulatorTreeXmlEditor();
    ~TreskModulatorTreeXmlEditor() override;

    /** Shows the node's XML text (a node that does not convert leaves the
        text) and remembers the node. */
    void setTree (const juce::ValueTree& node);

    /** The node "Save" applies to; invalid until one is shown. */
    const juce::ValueTree& getTree() const noexcept { return shown; }

    /** Told after "Save" changed the node. */
    std::function<void()> onNodeChanged;

    juce::CodeDocument& getDocument() noexcept { return document; }
    juce::TextButton& getSaveButton() noexcept { return saveButton; }

    /** Sets the shown node's properties to the document's top element's. */
    void applyDocument();

    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    juce::ValueTree shown;
    juce::CodeDocument document;
    std::unique_ptr<juce::CodeEditorComponent> editor;
    juce::TextButton saveButton { "Save", "Click to save XML and apply properties" };

    JUCE_DECLARE_NON_COPYABLE (TreskModulatorTreeXmlEditor)
};
