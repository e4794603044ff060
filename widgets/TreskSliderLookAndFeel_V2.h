#pragma once

#include "widgets/TreskSliderLookAndFeelBase.h"

/** The V2 slider look of one slider widget: a glass lozenge (or sphere and
    pointers) for the thumb. Owned by the widget. */
class TreskSliderLookAndFeel_V2 : public TreskSliderLookAndFeelBase<juce::LookAndFeel_V2>
{
public:
    using TreskSliderLookAndFeelBase::TreskSliderLookAndFeelBase;

    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height,
                                float sliderPos, float minSliderPos, float maxSliderPos,
                                const juce::Slider::SliderStyle, juce::Slider&) override;
};
