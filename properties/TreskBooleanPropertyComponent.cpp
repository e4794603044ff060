/*
 * Edits a boolean value with a toggle button that carries a different text for each state. Clicks
 * write to the value, and refresh carries the value back to the button without a notification.
 */
#include "properties/TreskBooleanPropertyComponent.h"

TreskBooleanPropertyComponent::TreskBooleanPropertyComponent (const juce::Value& v, const juce::String& defaults)
    : value (v), defaultsText (defaults)
{
    // The text for false may itself hold a "/".
    const int slash = defaultsText.indexOfChar ('/');
    // "On/Off" gives "On" and "Off"; "Yes/No/None" gives "Yes" and "No/None". Without a slash both
    // states show the whole text.
    textForTrue = slash >= 0 ? defaultsText.substring (0, slash) : defaultsText;
    textForFalse = slash >= 0 ? defaultsText.substring (slash + 1) : defaultsText;

    addAndMakeVisible (toggle);
    toggle.addListener (this);
    // The button flips its state before telling listeners, so buttonClicked reads the new state.
    toggle.setClickingTogglesState (true);
    toggle.setButtonText (textForFalse);
    toggle.setToggleState ((bool) value.getValue(), juce::dontSendNotification);
}

TreskBooleanPropertyComponent::~TreskBooleanPropertyComponent()
{
    toggle.removeListener (this);
}

void TreskBooleanPropertyComponent::paint (juce::Graphics& g)
{
    const auto area = toggle.getBounds();
    g.setColour (findColour (juce::ComboBox::backgroundColourId));
    g.fillRect (area);
    g.setColour (findColour (juce::ComboBox::outlineColourId));
    g.drawRect (area, 1);
}

void TreskBooleanPropertyComponent::resized()
{
    toggle.setBounds (getLocalBounds());
}

void TreskBooleanPropertyComponent::refresh()
{
    toggle.setToggleState ((bool) value.getValue(), juce::dontSendNotification);
    toggle.setButtonText (toggle.getToggleState() ? textForTrue : textForFalse);
}

void TreskBooleanPropertyComponent::buttonClicked (juce::Button*)
{
    const bool state = toggle.getToggleState();
    toggle.setButtonText (state ? textForTrue : textForFalse);
    // Assigning writes through to the shared source, so other Value objects referring to it change
    // too.
    value = state;
}
