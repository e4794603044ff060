#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The square button of a colour editor that opens the colour selector: a
    rounded fill in the text-button colour with an eyedropper that stands out
    from it. It never takes the keyboard focus. */
class ColourPickerButton : public juce::Button
{
public:
    ColourPickerButton();

    /** Black on bright colours, white on dark ones. */
    static juce::Colour contrastOf (juce::Colour fill);

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    std::unique_ptr<juce::Drawable> eyedropper;
    juce::Colour eyedropperColour { juce::Colours::black };

    JUCE_DECLARE_NON_COPYABLE (ColourPickerButton)
};
