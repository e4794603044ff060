#include "widgets/TreskSliderLookAndFeel_V3.h"

#include "widgets/TreskSliderDrawing.h"

TreskSliderLookAndFeel_V3::TreskSliderLookAndFeel_V3 (TreskComponent* w, juce::ValueTree& tree)
    : componentTree (tree), widget (w)
{
}

void TreskSliderLookAndFeel_V3::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height,
                                                          float, float, float,
                                                          const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    TreskSliderDrawing::drawLinearSliderBackground (g, x, y, width, height, style, slider, componentTree);
}

void TreskSliderLookAndFeel_V3::drawLinearSliderThumb (juce::Graphics&, int, int, int, int, float, float, float,
                                                     const juce::Slider::SliderStyle, juce::Slider&)
{
}

int TreskSliderLookAndFeel_V3::getSliderThumbRadius (juce::Slider& slider)
{
    return TreskSliderDrawing::getSliderThumbRadius (slider);
}

juce::Button* TreskSliderLookAndFeel_V3::createSliderButton (juce::Slider& slider, bool isIncrement)
{
    return TreskSliderDrawing::createSliderButton (slider, isIncrement, componentTree);
}

juce::Label* TreskSliderLookAndFeel_V3::createSliderTextBox (juce::Slider& slider)
{
    return TreskSliderDrawing::createSliderTextBox (slider, componentTree, widget);
}
