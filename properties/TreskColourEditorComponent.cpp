#include "properties/TreskColourEditorComponent.h"

#include "app/TreskDialogs.h"
#include "widgets/TreskComponent.h"

TreskColourEditorComponent::TreskColourEditorComponent (juce::ChangeListener* listener)
    : colour (0)
{
    addAndMakeVisible (label);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (label.getFont().withStyle (juce::Font::bold));
    label.setEditable (true, false, false);
    label.addListener (this);

    pickerButton = std::make_unique<ColourPickerButton>();
    pickerButton->setTooltip ("Choose custom colour");
    pickerButton->addListener (this);
    addAndMakeVisible (*pickerButton);

    if (listener != nullptr)
        addChangeListener (listener);
}

TreskColourEditorComponent::~TreskColourEditorComponent()
{
    if (selector != nullptr)
        selector->removeChangeListener (this);

    pickerButton->removeListener (this);
    label.removeListener (this);
}

juce::Colour TreskColourEditorComponent::colourFromText (const juce::String& text)
{
    return TreskComponent::colourFromText (text);
}

juce::Colour TreskColourEditorComponent::labelTextColourFor (juce::Colour background)
{
    const auto contrast = ColourPickerButton::contrastOf (background);
    const auto dim = [] (juce::uint8 c) { return (juce::uint8) (c * 0.8); };
    return juce::Colour (dim (contrast.getRed()), dim (contrast.getGreen()), dim (contrast.getBlue()));
}

void TreskColourEditorComponent::setColour (juce::Colour newColour, bool sendChange)
{
    colour = newColour;
    updateLabel();

    if (sendChange)
        sendChangeMessage();
}

void TreskColourEditorComponent::updateLabel()
{
    if (pickerButton == nullptr)
        return;

    label.setColour (juce::Label::backgroundColourId, colour);
    label.setColour (juce::Label::textColourId, labelTextColourFor (colour));
    label.setText (juce::String::toHexString ((int) colour.getARGB()).paddedLeft ('0', 8).toUpperCase(),
                   juce::dontSendNotification);
    label.repaint();
    pickerButton->repaint();
}

void TreskColourEditorComponent::labelTextChanged (juce::Label* changed)
{
    if (changed != &label)
        return;

    colour = colourFromText (label.getText());
    updateLabel();
    sendChangeMessage();
}

void TreskColourEditorComponent::buttonClicked (juce::Button* clicked)
{
    if (clicked == pickerButton.get())
        openColourSelector();
}

void TreskColourEditorComponent::openColourSelector()
{
    auto newSelector = std::make_unique<juce::ColourSelector>();
    newSelector->setSize (300, 400);
    newSelector->setCurrentColour (colour, juce::dontSendNotification);
    newSelector->addChangeListener (this);

    // A selector left open from an earlier press stays open but no longer
    // speaks to this editor.
    if (selector != nullptr)
        selector->removeChangeListener (this);
    selector = newSelector.get();

    pickerButton->setToggleState (true, juce::dontSendNotification);
    TreskDialogs::get().showCallOutBox (std::move (newSelector), pickerButton->getScreenBounds());
}

void TreskColourEditorComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* from = dynamic_cast<juce::ColourSelector*> (source);
    if (from == nullptr)
        return;

    colour = from->getCurrentColour();
    updateLabel();
    sendChangeMessage();
    pickerButton->setToggleState (false, juce::dontSendNotification);
}

void TreskColourEditorComponent::resized()
{
    if (pickerButton == nullptr)
        return;

    const int h = getHeight();
    pickerButton->setBounds (getWidth() - h, 0, h, h);
    label.setBounds (0, 0, getWidth() - h - 2, h);
}

void TreskColourEditorComponent::lookAndFeelChanged()
{
    if (pickerButton != nullptr)
        pickerButton->repaint();
}
