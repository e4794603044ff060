#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskPanelEditor;

/** The strip in which a panel editor shows short notices: a band in the
    colour of the notice's level with one line of bold white text. */
class TreskPanelNotifier : public juce::Component
{
public:
    explicit TreskPanelNotifier (TreskPanelEditor& editor);
    ~TreskPanelNotifier() override;

    /** The background colour of a notification level. */
    static juce::Colour getColourForLevel (int level);

    void setNotification (const juce::String& text, int level);

    juce::Colour getBackgroundColour() const noexcept { return background; }
    juce::Label& getLabel() { return label; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    TreskPanelEditor& editor;
    juce::Colour background { 0xffd3d3d3 };
    juce::Label label;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelNotifier)
};
