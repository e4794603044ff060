#pragma once

#include <juce_gui_extra/juce_gui_extra.h>
#include <memory>

class TreskPanelEditor;

/** The "Utility" page of the sidebar: the XML of the panel, or of the
    selected widget's modulator, in a coloured code view. The text is
    written when the page is shown and when the selection changes while it
    is shown; edits typed into it go nowhere. */
class TreskPanelUtilities : public juce::Component,
                            public juce::ChangeListener
{
public:
    explicit TreskPanelUtilities (TreskPanelEditor& editor);
    ~TreskPanelUtilities() override;

    juce::CodeDocument& getDocument() noexcept { return document; }
    juce::CodeEditorComponent& getPreview() noexcept { return *preview; }

    void visibilityChanged() override;
    void paint (juce::Graphics&) override {}
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    void rebuildPreview();

    TreskPanelEditor& owner;
    juce::CodeDocument document;
    juce::XmlTokeniser tokeniser;
    std::unique_ptr<juce::CodeEditorComponent> preview;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelUtilities)
};
