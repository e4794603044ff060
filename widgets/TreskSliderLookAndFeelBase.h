#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/TreskSliderDrawing.h"

class TreskComponent;

/** What the three slider looks share on top of their framework look: the track
    with the widget's corner size, the thumb radius, and the value box and
    increment buttons in the widget's font, justification and colours.
    The thumb is drawn by none unless a look overrides it. */
template <class FrameworkLook>
class TreskSliderLookAndFeelBase : public FrameworkLook
{
public:
    TreskSliderLookAndFeelBase (TreskComponent* w, juce::ValueTree& tree) : componentTree (tree), widget (w) {}

    void drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height,
                                     float, float, float,
                                     const juce::Slider::SliderStyle style, juce::Slider& slider) override
    {
        TreskSliderDrawing::drawLinearSliderBackground (g, x, y, width, height, style, slider, componentTree);
    }

    void drawLinearSliderThumb (juce::Graphics&, int, int, int, int, float, float, float,
                                const juce::Slider::SliderStyle, juce::Slider&) override
    {
    }

    int getSliderThumbRadius (juce::Slider& slider) override
    {
        return TreskSliderDrawing::getSliderThumbRadius (slider);
    }

    juce::Button* createSliderButton (juce::Slider& slider, bool isIncrement) override
    {
        return TreskSliderDrawing::createSliderButton (slider, isIncrement, componentTree);
    }

    juce::Label* createSliderTextBox (juce::Slider& slider) override
    {
        return TreskSliderDrawing::createSliderTextBox (slider, componentTree, widget);
    }

    juce::Font getSliderPopupFont (juce::Slider&) override { return {}; }
    int getSliderPopupPlacement (juce::Slider&) override { return 0; }

    TreskComponent* getWidget() const noexcept { return widget; }

protected:
    juce::ValueTree& componentTree;
    TreskComponent* widget;

    JUCE_DECLARE_NON_COPYABLE (TreskSliderLookAndFeelBase)
};
