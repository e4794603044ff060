#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class TreskPanelEditor;
class TreskPanelComponentProperties;

/** The filter box above the sidebar's pages: Return hands the text to the
    General page, which narrows its rows and answers the pattern it uses;
    Escape shows every row again. */
class TreskPanelFindProperty : public juce::Component,
                               public juce::TextEditor::Listener
{
public:
    TreskPanelFindProperty (TreskPanelEditor& editor, TreskPanelComponentProperties* generalPage);
    ~TreskPanelFindProperty() override;

    juce::TextEditor& getTextEditor() noexcept { return *filterInput; }
    juce::DrawableButton& getButton() noexcept { return *filterButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;

private:
    std::unique_ptr<juce::TextEditor> filterInput;
    std::unique_ptr<juce::DrawableButton> filterButton;
    TreskPanelEditor& owner;
    juce::Component::SafePointer<TreskPanelComponentProperties> generalPage;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelFindProperty)
};
