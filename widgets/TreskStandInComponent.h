#pragma once

#include "widgets/TreskComponent.h"

/** What the factory makes for a widget type whose class is not built yet:
    it keeps and saves every property of its tree, its uiType included, and
    has no value and no drawing of its own. */
class TreskStandInComponent : public TreskComponent
{
public:
    explicit TreskStandInComponent (TreskModulator& owner);

    void setComponentValue (double newValue, bool sendChangeMessage = false) override;
    double getComponentValue() override { return value; }
    double getComponentMaxValue() override { return getMaximum(); }
    void customLookAndFeelChanged (juce::LookAndFeel*) override {}

private:
    double value = 0.0;

    JUCE_DECLARE_NON_COPYABLE (TreskStandInComponent)
};
