#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "foundation/ColourComboBoxLookAndFeel.h"

/** A combo box of named colours: the closed box shows a swatch of the
    selected colour at its right end, the drop-down list one beside each
    name. Entry i of its colours belongs to the item at index i; entries are
    only ever appended. */
class ColourComboBox : public juce::ComboBox
{
public:
    explicit ColourComboBox (const juce::String& componentName = {});
    ~ColourComboBox() override;

    /** Adds the item and its colour. */
    void addColour (const juce::String& name, juce::Colour colour, int itemId);

    void paint (juce::Graphics& g) override;

    ColourComboBoxLookAndFeel& getColourLookAndFeel() noexcept { return *lookAndFeel; }

private:
    juce::Array<juce::Colour> colours;
    juce::StringArray names;
    std::unique_ptr<ColourComboBoxLookAndFeel> lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (ColourComboBox)
};
