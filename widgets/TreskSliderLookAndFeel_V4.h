#pragma once

#include "widgets/TreskSliderLookAndFeelBase.h"

/** The V4 slider look of one slider widget: the framework's own linear track
    and round thumb, sized by the thumb radius. Owned by the widget. */
class TreskSliderLookAndFeel_V4 : public TreskSliderLookAndFeelBase<juce::LookAndFeel_V4>
{
public:
    using TreskSliderLookAndFeelBase::TreskSliderLookAndFeelBase;
};
