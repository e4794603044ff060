#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The form in which the exporting user pastes a licence: a message with an
    information icon, a multi-line editor of 400 by 300 pixels without word
    wrap, and "OK", which ends the modal window with 1. */
class TreskLicenseForm : public juce::Component,
                         private juce::Timer
{
public:
    TreskLicenseForm();

    juce::TextEditor& getEditor() noexcept { return editor; }
    juce::Button& getOkButton() noexcept { return ok; }
    juce::String getText() const { return editor.getText(); }

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The editor takes the keys as soon as the form shows, so a paste goes
        straight into it. */
    void parentHierarchyChanged() override;

private:
    void timerCallback() override;

public:
private:
    juce::Label message;
    juce::TextEditor editor;
    juce::TextButton ok { "OK" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TreskLicenseForm)
};
