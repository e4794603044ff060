/*
 * Keeps one colour in step between an editable hexadecimal label, a picker button and a colour
 * selector opened in a call-out box. Typed text and selector changes both end in the same three
 * steps: store the colour, refresh the label and button, broadcast a change message. Mouse events
 * from the selector are watched as well, so that a press and its drag can be bracketed by
 * onSelectorGesture. Change messages are asynchronous, so the pending ones are delivered before
 * the closing call.
 */
#include "properties/TreskColourEditorComponent.h"

#include "foundation/TreskDialogs.h"
#include "widgets/TreskComponent.h"

TreskColourEditorComponent::TreskColourEditorComponent (juce::ChangeListener* listener)
    : colour (0)
{
    addAndMakeVisible (label);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (label.getFont().withStyle (juce::Font::bold));
    // A single click starts the edit, and losing the focus keeps what was typed instead of
    // discarding it.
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
    // The pointer turns null by itself once the call-out box has deleted the selector. One that is
    // still open would go on calling this editor after its destruction, so both registrations are
    // withdrawn.
    if (selector != nullptr)
    {
        selector->removeChangeListener (this);
        selector->removeMouseListener (this);
    }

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
    // Each channel is scaled to 80 per cent and cut to a whole number: 255 becomes 204, while 0
    // stays 0, so black stays black.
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
    // toHexString drops leading zeros, so the padding restores them: ARGB 0x000000FF gives "ff"
    // and shows as "000000FF". Without notification the new text does not come back through
    // labelTextChanged.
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
    // Rewrites what was typed as the full eight digits of the colour that was read from it.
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
    // Set silently and before this editor listens, so opening the selector does not count as a
    // change of colour.
    newSelector->setCurrentColour (colour, juce::dontSendNotification);
    newSelector->addChangeListener (this);
    // True includes the selector's nested children, which are the components that receive most
    // presses.
    newSelector->addMouseListener (this, true);

    // A selector left open from an earlier press stays open but no longer
    // speaks to this editor.
    endSelectorGesture();
    // Must follow the end of the gesture, because that step delivers the old selector's last
    // colour through the listener removed here.
    if (selector != nullptr)
    {
        selector->removeChangeListener (this);
        selector->removeMouseListener (this);
    }
    // The raw pointer has to be taken before the move below hands the selector over.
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

bool TreskColourEditorComponent::isInSelector (const juce::MouseEvent& e) const
{
    // The editor's own mouse events reach the same mouseDown and mouseUp overrides as those of the
    // selector, so the origin of the event decides whether it counts.
    return selector != nullptr && e.eventComponent != nullptr
        && (e.eventComponent == selector.getComponent() || selector->isParentOf (e.eventComponent));
}

void TreskColourEditorComponent::mouseDown (const juce::MouseEvent& e)
{
    // A second press during an open gesture, such as another finger, must not announce a second
    // start.
    if (! isInSelector (e) || selectorGestureOpen)
        return;

    selectorGestureOpen = true;
    if (onSelectorGesture)
        onSelectorGesture (true);
}

void TreskColourEditorComponent::mouseUp (const juce::MouseEvent& e)
{
    if (isInSelector (e))
        endSelectorGesture();
}

void TreskColourEditorComponent::endSelectorGesture()
{
    if (! selectorGestureOpen)
        return;

    // The last colours of the drag still travel as change messages: they
    // belong to the gesture.
    if (selector != nullptr)
        selector->dispatchPendingMessages();
    // The selector's flush above runs changeListenerCallback, which queues this editor's own
    // message; this call then delivers it. In the opposite order the last colour would arrive
    // after the gesture had ended.
    dispatchPendingMessages();

    selectorGestureOpen = false;
    if (onSelectorGesture)
        onSelectorGesture (false);
}

void TreskColourEditorComponent::resized()
{
    if (pickerButton == nullptr)
        return;

    const int h = getHeight();
    // The button is a square at the right edge with a gap of 2 beside it: at 200 by 24 it starts
    // at x 176 and the label is 174 wide.
    pickerButton->setBounds (getWidth() - h, 0, h, h);
    label.setBounds (0, 0, getWidth() - h - 2, h);
}

void TreskColourEditorComponent::lookAndFeelChanged()
{
    if (pickerButton != nullptr)
        pickerButton->repaint();
}
