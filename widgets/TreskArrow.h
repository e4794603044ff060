#pragma once

#include "widgets/TreskComponent.h"

/** The arrow (uiArrow): an arrow outline along the widget's middle line,
    pointing up, down, left or right, turned by uiArrowRotation degrees about
    the widget's centre. Everything is read from the tree as it paints. Its
    modulator is static; its value is always 1. */
class TreskArrow : public TreskComponent
{
public:
    explicit TreskArrow (TreskModulator& owner);
    ~TreskArrow() override;

    void setComponentValue (double, bool = false) override {}
    double getComponentValue() override { return 1.0; }
    double getComponentMaxValue() override { return 1.0; }
    int getComponentMidiValue() override { return 1; }
    void customLookAndFeelChanged (juce::LookAndFeel*) override {}

    void paint (juce::Graphics& g) override;

    /** The outline before its rotation; empty for an orientation other than
        0 up, 1 down, 2 left and 3 right. */
    juce::Path getArrowPath() const;

    /** The rotation about the widget's centre. */
    juce::AffineTransform getArrowTransform() const;

    static constexpr float maxArrowSize = 4096.0f;
    static constexpr int maxStrokeThickness = 255;

private:
    int strokeThickness() const;

    JUCE_DECLARE_NON_COPYABLE (TreskArrow)
};
