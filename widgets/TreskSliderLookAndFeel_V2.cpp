#include "widgets/TreskSliderLookAndFeel_V2.h"

void TreskSliderLookAndFeel_V2::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height,
                                                     float sliderPos, float minSliderPos, float maxSliderPos,
                                                     const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    TreskSliderDrawing::drawGlassThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider,
                                        componentTree);
}
