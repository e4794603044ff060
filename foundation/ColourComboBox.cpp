/*
 * Stores a colour for each item added through addColour and paints the selected one as a swatch
 * over the closed box. Names and colours also go to the look it owns, which draws the open list.
 */
#include "foundation/ColourComboBox.h"

ColourComboBox::ColourComboBox (const juce::String& componentName)
    : juce::ComboBox (componentName),
      lookAndFeel (std::make_unique<ColourComboBoxLookAndFeel>())
{
    setLookAndFeel (lookAndFeel.get());

    auto& defaults = juce::LookAndFeel::getDefaultLookAndFeel();
    // Colours set on the component win over those of its look, so the box keeps the default look's
    // colours.
    for (auto id : { juce::ComboBox::backgroundColourId, juce::ComboBox::textColourId,
                     juce::ComboBox::outlineColourId, juce::ComboBox::buttonColourId,
                     juce::ComboBox::arrowColourId })
        setColour (id, defaults.findColour (id));
}

ColourComboBox::~ColourComboBox()
{
    // The look is destroyed before the base class, which must not be left pointing at it.
    setLookAndFeel (nullptr);
}

void ColourComboBox::addColour (const juce::String& name, juce::Colour colour, int itemId)
{
    addItem (name, itemId);
    names.add (name);
    colours.add (colour);
    lookAndFeel->addColour (name, colour);
}

void ColourComboBox::paint (juce::Graphics& g)
{
    juce::ComboBox::paint (g);

    const int index = getSelectedItemIndex();
    if (getNumItems() == 0 || ! juce::isPositiveAndBelow (index, colours.size()))
        return;

    const int m = juce::jmin (getWidth(), 40);
    // A box of 200 by 24 gets its swatch at x 163, 34 wide and 18 high.
    const juce::Rectangle<int> swatch (getWidth() - m + 3, 3, juce::jmax (0, m - 6), juce::jmax (0, getHeight() - 6));
    g.setColour (colours.getReference (index));
    g.fillRect (swatch);
    g.setColour (juce::Colours::black);
    g.drawRect (swatch, 1);
}
