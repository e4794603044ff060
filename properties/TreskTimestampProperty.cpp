/*
 * Shows a stored count of milliseconds as local date and time text on a label that fills the
 * component; the constructor sets no text, so the label stays empty until refresh() runs.
 */
#include "properties/TreskTimestampProperty.h"

#include "foundation/TreskNumbers.h"

#include <ctime>

TreskTimestampProperty::TreskTimestampProperty (const juce::Value& v)
    : label (std::make_unique<juce::Label>()), value (v)
{
    addAndMakeVisible (*label);
    label->setColour (juce::Label::backgroundColourId, juce::Colour (0x33ffffff));
}

void TreskTimestampProperty::resized()
{
    label->setBounds (getLocalBounds());
}

juce::String TreskTimestampProperty::formatMilliseconds (juce::int64 milliseconds)
{
    // Truncates toward zero, as integer division does.
    const auto seconds = (std::time_t) (milliseconds / 1000);

    std::tm calendar {};
    // A year too large for std::tm makes the conversion fail; the fields are zeroed again so
    // strftime does not read half-written ones.
    if (localtime_r (&seconds, &calendar) == nullptr)
        calendar = std::tm {};

    char text[64] = {};
    std::strftime (text, sizeof (text), "%Y-%m-%d %H:%M:%S", &calendar);
    return juce::String (text);
}

void TreskTimestampProperty::refresh()
{
    if (label != nullptr)
        label->setText (formatMilliseconds (TreskNumbers::toInt64 (value.getValue(), 0)), juce::dontSendNotification);
}
