/*
 * Shows one tree property as text in a label that refuses edits; nothing here listens to the tree,
 * so a changed property appears only at the next refresh().
 */
#include "properties/TreskReadOnlyProperty.h"

TreskReadOnlyProperty::TreskReadOnlyProperty (const juce::Identifier& id, const juce::ValueTree& t, TreskPanel*)
    : tree (t), identifier (id)
{
    addAndMakeVisible (label);
    label.setEditable (false);
    label.setColour (juce::Label::backgroundColourId,
                     findColour (juce::Slider::backgroundColourId).withAlpha ((juce::uint8) 128));
    label.setColour (juce::Label::outlineColourId,
                     findColour (juce::Slider::textBoxTextColourId).withAlpha ((juce::uint8) 128));
}

void TreskReadOnlyProperty::resized()
{
    // Two pixels stay free above and below: a height of 25 leaves the label 21.
    label.setBounds (0, 2, getWidth(), getHeight() - 4);
}

void TreskReadOnlyProperty::refresh()
{
    // An absent property reads as empty.
    label.setFullText (tree[identifier].toString(), juce::dontSendNotification);
}
