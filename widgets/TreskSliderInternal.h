#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskComponent;

/** The framework slider inside every slider widget. It reads the text box
    with the widget's suffix, writes it in the widget's number form (or the
    entry text of the fixed types), and moves one wheel interval per wheel
    event. It starts without a text box: the owner gives it one when it is
    built. The owner creates it, deletes it and outlives it. */
class TreskSliderInternal : public juce::Slider
{
public:
    explicit TreskSliderInternal (TreskComponent& owner);

    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    /** The framework's rebuild of the text box and buttons is the owner's
        look work: done once at the end of a restore or property change. */
    void lookAndFeelChanged() override;

    /** A value box that the widget's own looks or a framework look built
        takes new colours in place; anything else is built anew. */
    void colourChanged() override;

    /** The framework's rebuild of the text box and buttons, now. */
    void rebuildLook();

    TreskComponent& getOwner() noexcept { return owner; }

private:
    juce::Label* findValueBox() const;

    TreskComponent& owner;

    JUCE_DECLARE_NON_COPYABLE (TreskSliderInternal)
};
