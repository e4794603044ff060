#pragma once

#include "widgets/TreskSliderLookAndFeelBase.h"

/** The V3 slider look of one slider widget: no thumb on linear sliders.
    Owned by the widget. */
class TreskSliderLookAndFeel_V3 : public TreskSliderLookAndFeelBase<juce::LookAndFeel_V3>
{
public:
    using TreskSliderLookAndFeelBase::TreskSliderLookAndFeelBase;
};
