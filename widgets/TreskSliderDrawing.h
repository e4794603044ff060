#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskComponent;

/** The drawing the three slider look-and-feels share: thumb radius, track,
    the V2 thumb, the increment buttons and the value box, each following
    the properties of the widget that owns the slider. */
struct TreskSliderDrawing
{
    static int getSliderThumbRadius (juce::Slider& slider);

    static void drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height,
                                            juce::Slider::SliderStyle style, juce::Slider& slider,
                                            const juce::ValueTree& widgetTree);

    /** The glass lozenge, sphere and pointers of the V2 look. */
    static void drawGlassThumb (juce::Graphics& g, int x, int y, int width, int height,
                                float sliderPos, float minSliderPos, float maxSliderPos,
                                juce::Slider::SliderStyle style, juce::Slider& slider,
                                const juce::ValueTree& widgetTree);

    static juce::Button* createSliderButton (juce::Slider& slider, bool isIncrement, const juce::ValueTree& widgetTree);
    static juce::Label* createSliderTextBox (juce::Slider& slider, const juce::ValueTree& widgetTree, TreskComponent* widget);

    /** The value box's colours from the slider's (and its style). */
    static void applyTextBoxColours (juce::Label& box, juce::Slider& slider);

    /** Whether createSliderTextBox made this label. */
    static bool isOwnTextBox (const juce::Label& box);

    /** Marks a value box that one of the framework's own looks (exactly
        LookAndFeel_V1 to V4, not a class made from them) built. */
    static void markFrameworkTextBox (juce::Label& box, juce::LookAndFeel& builtBy);
    static bool isFrameworkTextBox (const juce::Label& box);

    /** The colours the framework's looks give a value box, from the
        slider's (and its style and scheme). */
    static void applyFrameworkTextBoxColours (juce::Label& box, juce::Slider& slider);
};
