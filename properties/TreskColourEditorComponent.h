#pragma once

#include <juce_gui_extra/juce_gui_extra.h>
#include <memory>

#include "properties/ColourPickerButton.h"
#include "properties/TreskColourLabel.h"

/** A colour as eight hexadecimal digits on its own colour, and a button that
    opens the colour selector beside it. A change message goes out whenever
    the user changes the colour, by typing or in the selector. */
class TreskColourEditorComponent : public juce::Component,
                                   public juce::ChangeListener,
                                   public juce::ChangeBroadcaster,
                                   public juce::Label::Listener,
                                   public juce::Button::Listener
{
public:
    explicit TreskColourEditorComponent (juce::ChangeListener* listener = nullptr);
    ~TreskColourEditorComponent() override;

    using juce::Component::setColour;

    /** Shows the colour; a change message only when asked. */
    void setColour (juce::Colour colour, bool sendChange);
    juce::Colour getColour() const noexcept { return colour; }

    /** Brings the label and the button in line with the colour. */
    void updateLabel();

    /** The colour a text stands for: its hexadecimal digits shifted in, the
        last eight kept, every other character skipped. */
    static juce::Colour colourFromText (const juce::String& text);

    /** The label's text colour on a colour: black on bright colours, light
        grey on dark ones. */
    static juce::Colour labelTextColourFor (juce::Colour background);

    void labelTextChanged (juce::Label* label) override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void resized() override;
    void lookAndFeelChanged() override;

    /** Presses in the open colour selector: a press and its drag are one
        gesture. */
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** Called with true when a press in the colour selector begins and with
        false when it ends, once the colours it chose were announced. */
    std::function<void (bool starts)> onSelectorGesture;

    TreskColourLabel& getLabel() noexcept { return label; }
    ColourPickerButton& getPickerButton() noexcept { return *pickerButton; }

private:
    void openColourSelector();
    bool isInSelector (const juce::MouseEvent& e) const;
    void endSelectorGesture();

    TreskColourLabel label;
    std::unique_ptr<ColourPickerButton> pickerButton;
    juce::Colour colour;

    // The open selector belongs to its call-out box, which may close, and
    // delete it, at any time.
    juce::Component::SafePointer<juce::ColourSelector> selector;
    bool selectorGestureOpen = false;

    JUCE_DECLARE_NON_COPYABLE (TreskColourEditorComponent)
};
