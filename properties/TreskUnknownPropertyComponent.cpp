/*
 * Puts the text of one tree property on a label at construction and reads it again in refresh();
 * it registers no listener here, so a later change in the tree shows after that call.
 */
#include "properties/TreskUnknownPropertyComponent.h"

TreskUnknownPropertyComponent::TreskUnknownPropertyComponent (const juce::Identifier& id, const juce::ValueTree& t)
    : identifier (id), tree (t)
{
    // No parent yet: the background comes from the default look-and-feel.
    label.setColour (juce::Label::backgroundColourId,
                     juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::Label::backgroundColourId));
    // Set on the label itself, which takes precedence over the look-and-feel's text colour.
    label.setColour (juce::Label::textColourId, juce::Colours::red.brighter (0.4f));
    label.setFullText (tree[identifier].toString(), juce::dontSendNotification);
    addAndMakeVisible (label);
}

void TreskUnknownPropertyComponent::resized()
{
    label.setBounds (getLocalBounds());
}

void TreskUnknownPropertyComponent::refresh()
{
    label.setFullText (tree.getPropertyAsValue (identifier, nullptr).toString(), juce::dontSendNotification);
}
