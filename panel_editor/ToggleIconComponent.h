#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

/** A button that toggles when clicked and shows one icon while off and
    another while on, drawn in the list box text colour of its look-and-feel:
    darker while pressed, lighter while the mouse is over it. */
class ToggleIconComponent : public juce::Button
{
public:
    /** Icon kinds. */
    enum Icon
    {
        arrowsIcon = 1,
        eyeIcon = 3,
        crossedEyeIcon = 4
    };

    ToggleIconComponent (int iconWhenOff, int iconWhenOn);

    /** The icon of the kind drawn in black; null for a kind without one. */
    static std::unique_ptr<juce::Drawable> createIcon (int kind);

    /** The colour the icon is drawn in for the button's state. */
    static juce::Colour tint (juce::Colour colour, bool isHighlighted, bool isDown);

    void clicked() override {}
    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

private:
    const int iconWhenOff, iconWhenOn;

    JUCE_DECLARE_NON_COPYABLE (ToggleIconComponent)
};
