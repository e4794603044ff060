#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "properties/TreskPropertyChild.h"

class TreskPanelUndoManager;

/** A number edited as a bar: it shows the property clamped to the range and
    snapped to the step, and writes only what the user drags, clicks or types,
    always as a floating-point number. A drag is one undo step. */
class TreskSliderPropertyComponent : public juce::Component,
                                     public juce::Slider::Listener,
                                     public TreskPropertyChild,
                                     private juce::Value::Listener
{
public:
    TreskSliderPropertyComponent (const juce::Value& value, double minimum, double maximum, double step,
                                  TreskPanelUndoManager* undoManager = nullptr);
    ~TreskSliderPropertyComponent() override;

    void resized() override;

    /** Does nothing: the user's changes write through sliderValueChanged. */
    virtual void setValue (double newValue);

    /** The slider's current value. */
    virtual double getValue() const;

    void sliderValueChanged (juce::Slider* changed) override;
    void sliderDragStarted (juce::Slider* changed) override;
    void sliderDragEnded (juce::Slider* changed) override;

    void refresh() override;

    juce::Slider& getSlider() noexcept { return slider; }

private:
    void valueChanged (juce::Value&) override;
    void showProperty();

    juce::Slider slider;
    juce::Value value;
    TreskPanelUndoManager* const undoManager;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE (TreskSliderPropertyComponent)
};
