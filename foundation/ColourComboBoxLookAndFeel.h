#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws the drop-down list of a colour combo box: a swatch of each named
    colour before its name. Names and colours are parallel lists that only
    grow. */
class ColourComboBoxLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ColourComboBoxLookAndFeel() = default;

    void addColour (const juce::String& name, juce::Colour colour);

    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;

private:
    juce::Array<juce::Colour> colours;
    juce::StringArray names;

    JUCE_DECLARE_NON_COPYABLE (ColourComboBoxLookAndFeel)
};
