#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The small cross on a document tab that closes the tab's panel. */
class TreskDocumentPanelCloseButton : public juce::Button
{
public:
    TreskDocumentPanelCloseButton();

    void resized() override;
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    static constexpr juce::uint32 idleCross = 0xdf2e2d32;
    static constexpr juce::uint32 pressedCross = 0xdf3f3e45;
    static constexpr juce::uint32 pressedBackground = 0xdfe7e7e8;

private:
    // The two strokes of the cross for each look: normal, mouse over, pressed.
    juce::Path normalStrokes[2], overStrokes[2], downStrokes[2];

    JUCE_DECLARE_NON_COPYABLE (TreskDocumentPanelCloseButton)
};
