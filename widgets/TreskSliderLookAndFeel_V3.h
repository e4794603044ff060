#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskComponent;

/** The V3 slider look of one slider widget: no thumb on linear sliders; a track
    with the widget's corner size; value box and increment buttons in the
    widget's font, justification and colours. Owned by the widget. */
class TreskSliderLookAndFeel_V3 : public juce::LookAndFeel_V3
{
public:
    TreskSliderLookAndFeel_V3 (TreskComponent* widget, juce::ValueTree& widgetTree);

    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height,
                                     float sliderPos, float minSliderPos, float maxSliderPos,
                                     const juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height,
                                float sliderPos, float minSliderPos, float maxSliderPos,
                                const juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    juce::Button* createSliderButton (juce::Slider&, bool isIncrement) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Font getSliderPopupFont (juce::Slider&) override { return {}; }
    int getSliderPopupPlacement (juce::Slider&) override { return 0; }

    TreskComponent* getWidget() const noexcept { return widget; }

private:
    juce::ValueTree& componentTree;
    TreskComponent* widget;

    JUCE_DECLARE_NON_COPYABLE (TreskSliderLookAndFeel_V3)
};
