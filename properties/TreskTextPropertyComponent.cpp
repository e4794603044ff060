/*
 * Fills the row with one label and ties it to the property through follow(), at construction and
 * again at each refresh.
 */
#include "properties/TreskTextPropertyComponent.h"

TreskTextPropertyComponent::TreskTextPropertyComponent (const juce::Value& v, int maximumCharacters, bool multiLine,
                                                        bool legible, bool masked)
    : value (v), legibility (legible)
{
    // The label keeps a reference to this row, which owns it and so outlives it.
    label = std::make_unique<TreskTextPropLabel> (*this, maximumCharacters, multiLine, legibility, masked);
    addAndMakeVisible (*label);

    if (multiLine)
        label->setJustificationType (juce::Justification::topLeft);

    label->follow (value);
}

void TreskTextPropertyComponent::resized()
{
    label->setBounds (0, 0, getWidth(), getHeight());
}

void TreskTextPropertyComponent::refresh()
{
    label->follow (value);
}
