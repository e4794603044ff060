#include "widgets/TreskSliderLookAndFeel_V2.h"

#include "widgets/TreskSliderDrawing.h"

TreskSliderLookAndFeel_V2::TreskSliderLookAndFeel_V2 (TreskComponent* w, juce::ValueTree& tree)
    : componentTree (tree), widget (w)
{
}

void TreskSliderLookAndFeel_V2::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height,
                                                          float, float, float,
                                                          const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    TreskSliderDrawing::drawLinearSliderBackground (g, x, y, width, height, style, slider, componentTree);
}

void TreskSliderLookAndFeel_V2::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height,
                                                     float sliderPos, float minSliderPos, float maxSliderPos,
                                                     const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    TreskSliderDrawing::drawGlassThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider,
                                        componentTree);
}

int TreskSliderLookAndFeel_V2::getSliderThumbRadius (juce::Slider& slider)
{
    return TreskSliderDrawing::getSliderThumbRadius (slider);
}

juce::Button* TreskSliderLookAndFeel_V2::createSliderButton (juce::Slider& slider, bool isIncrement)
{
    return TreskSliderDrawing::createSliderButton (slider, isIncrement, componentTree);
}

juce::Label* TreskSliderLookAndFeel_V2::createSliderTextBox (juce::Slider& slider)
{
    return TreskSliderDrawing::createSliderTextBox (slider, componentTree, widget);
}
