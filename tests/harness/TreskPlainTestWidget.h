#pragma once

#include "widgets/TreskComponent.h"

/** The plainest widget: it keeps the value it is given and draws nothing.
    Tests derive from it to record what the panel or the editor asks of a
    widget. */
class TreskPlainTestWidget : public TreskComponent
{
public:
    explicit TreskPlainTestWidget (TreskModulator& owner) : TreskComponent (owner) {}

    void setComponentValue (double newValue, bool = false) override { value = newValue; }
    double getComponentValue() override { return value; }
    double getComponentMaxValue() override { return getMaximum(); }
    void customLookAndFeelChanged (juce::LookAndFeel*) override {}

private:
    double value = 0.0;

    JUCE_DECLARE_NON_COPYABLE (TreskPlainTestWidget)
};
