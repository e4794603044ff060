#include "properties/TreskTextPropertyComponent.h"

#include "foundation/TreskShownText.h"

TreskTextPropertyComponent::TreskTextPropertyComponent (const juce::Value& v, int maximumCharacters, bool multiLine,
                                                        bool legible, bool masked)
    : value (v), legibility (legible)
{
    label = std::make_unique<TreskTextPropLabel> (*this, maximumCharacters, multiLine, legibility, masked);
    addAndMakeVisible (*label);

    if (multiLine)
        label->setJustificationType (juce::Justification::topLeft);

    follow();
    value.addListener (this);
}

TreskTextPropertyComponent::~TreskTextPropertyComponent()
{
    value.removeListener (this);
}

void TreskTextPropertyComponent::follow()
{
    // The label holds the text, and writes an edit into it, while an editor
    // takes it whole; else it holds the start, which its editor shows
    // read-only, and the text stays whole in the property alone.
    const auto text = value.toString();
    auto& labelValue = label->getTextValue();

    if (TreskShownText::isEditedWhole (text))
    {
        if (! labelValue.refersToSameSourceAs (value))
            labelValue.referTo (value);
    }
    else
    {
        if (labelValue.refersToSameSourceAs (value))
            labelValue.referTo (juce::Value());

        label->setText (TreskShownText::of (text), juce::dontSendNotification);
    }
}

void TreskTextPropertyComponent::valueChanged (juce::Value&)
{
    follow();
}

void TreskTextPropertyComponent::resized()
{
    label->setBounds (0, 0, getWidth(), getHeight());
}

void TreskTextPropertyComponent::refresh()
{
    if (TreskShownText::isEditedWhole (value.toString()))
        label->setText (value.toString(), juce::dontSendNotification);
    else
        follow();
}
