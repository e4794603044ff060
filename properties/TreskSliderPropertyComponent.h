#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "properties/TreskPropertyChild.h"

class TreskPanelUndoManager;

/** A number edited as a bar: it shows the property clamped to the range and
    snapped to the step, and writes only what the user drags, clicks or types:
    as an integer when the bar holds whole numbers only (a whole minimum and
    step), else as a floating-point number; a typed number is written even
    when the bar shows it already. A drag is one undo step. */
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
    bool holdsWholeNumbers() const;
    juce::var toStored (double number) const;

    /** The bar, telling which number the user enters in its text box (with
        Return, or typed and left), also one its text box shows already. */
    class Bar : public juce::Slider,
                private juce::Label::Listener,
                private juce::TextEditor::Listener
    {
    public:
        Bar();
        ~Bar() override;

        /** The text box is made anew with each look. */
        void lookAndFeelChanged() override;

        std::function<void (double entered)> onEntered;

    private:
        void listenToTextBox();
        void labelTextChanged (juce::Label*) override {}
        void editorShown (juce::Label*, juce::TextEditor& field) override;
        void textEditorTextChanged (juce::TextEditor&) override { typed = true; }
        void textEditorReturnKeyPressed (juce::TextEditor& field) override { enter (field); }
        void textEditorFocusLost (juce::TextEditor& field) override;
        void enter (juce::TextEditor& field);

        juce::Component::SafePointer<juce::Label> textBox;
        juce::String shownText;
        bool typed = false;
    };

    void entered (double number);

    Bar slider;
    juce::Value value;
    TreskPanelUndoManager* const undoManager;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE (TreskSliderPropertyComponent)
};
