/*
 * Ties a bar to a number property in both directions. The property reaches the bar through
 * showProperty(), which notifies nobody, and the user's moves reach the property through
 * sliderValueChanged(), converted by toStored(). A number entered as text also passes entered(),
 * for the case where the bar does not move and so reports nothing. A drag keeps an undo gesture
 * open from start to end.
 */
#include "properties/TreskSliderPropertyComponent.h"

#include "panel/TreskPanelUndoManager.h"

#include <cmath>

TreskSliderPropertyComponent::TreskSliderPropertyComponent (const juce::Value& v, double minimum, double maximum,
                                                            double step, TreskPanelUndoManager* um)
    : value (v), undoManager (um)
{
    addAndMakeVisible (slider);
    slider.setRange (minimum, maximum, step);
    slider.setSliderStyle (juce::Slider::LinearBar);

    // The slider follows the property without referring to it, so showing a
    // value it must clamp or snap never writes it back.
    showProperty();
    value.addListener (this);
    slider.addListener (this);
    slider.onEntered = [this] (double number) { entered (number); };
}

TreskSliderPropertyComponent::~TreskSliderPropertyComponent()
{
    // A row deleted in mid-drag hears no sliderDragEnded(); a gesture left open would keep later
    // writes from beginning transactions of their own.
    if (dragging && undoManager != nullptr)
        undoManager->endGesture();

    slider.removeListener (this);
    value.removeListener (this);
}

void TreskSliderPropertyComponent::resized()
{
    slider.setBounds (getLocalBounds());
}

void TreskSliderPropertyComponent::setValue (double) {}

double TreskSliderPropertyComponent::getValue() const
{
    return slider.getValue();
}

void TreskSliderPropertyComponent::showProperty()
{
    // The framework slider never settles on a number that is not finite.
    const auto v = (double) value.getValue();
    slider.setValue (std::isfinite (v) ? v : slider.getMinimum(), juce::dontSendNotification);
}

void TreskSliderPropertyComponent::valueChanged (juce::Value&)
{
    showProperty();
}

void TreskSliderPropertyComponent::refresh()
{
    showProperty();
}

bool TreskSliderPropertyComponent::holdsWholeNumbers() const
{
    // Whole steps from a whole minimum: every number the bar can show is whole.
    const auto step = slider.getInterval();
    const auto minimum = slider.getMinimum();
    return step >= 1.0 && std::floor (step) == step && std::floor (minimum) == minimum;
}

juce::var TreskSliderPropertyComponent::toStored (double number) const
{
    constexpr double intLimit = 2147483647.0;
    // With a range of 0 to 127 in steps of 1, 64.0 becomes the integer 64. Past the int limit the
    // number stays a double, since the cast would be undefined.
    if (holdsWholeNumbers() && std::floor (number) == number && std::abs (number) <= intLimit)
        return (int) number;

    return number;
}

void TreskSliderPropertyComponent::sliderValueChanged (juce::Slider*)
{
    const auto shown = toStored (slider.getValue());
    const auto stored = value.getValue();

    // The kind is compared as well as the number: a stored 64.0 or a text "64" does not pass for
    // the integer 64.
    if (stored.isDouble() == shown.isDouble() && stored.isInt() == shown.isInt() && (double) stored == (double) shown)
        return;

    value = shown;
}

TreskSliderPropertyComponent::Bar::Bar()
{
    // A virtual call made while the base class is constructed cannot reach lookAndFeelChanged()
    // below, so the first text box is looked up here.
    listenToTextBox();
}

TreskSliderPropertyComponent::Bar::~Bar()
{
    if (textBox != nullptr)
        textBox->removeListener (this);
}

void TreskSliderPropertyComponent::Bar::lookAndFeelChanged()
{
    juce::Slider::lookAndFeelChanged();
    listenToTextBox();
}

void TreskSliderPropertyComponent::Bar::listenToTextBox()
{
    for (auto* child : getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label != textBox.getComponent())
        {
            if (textBox != nullptr)
                textBox->removeListener (this);

            textBox = label;
            textBox->addListener (this);
            return;
        }
    }
}

void TreskSliderPropertyComponent::Bar::editorShown (juce::Label*, juce::TextEditor& field)
{
    // Added after the text box itself, so told first, while the field exists.
    field.addListener (this);
    shownText = field.getText();
    typed = false;
}

void TreskSliderPropertyComponent::Bar::textEditorFocusLost (juce::TextEditor& field)
{
    // The editor posts its change notices, so one may still be under way when the focus goes: the
    // text is compared too. The flag alone catches a number typed again unchanged. A field merely
    // opened and left enters nothing.
    if (typed || field.getText() != shownText)
        enter (field);
}

void TreskSliderPropertyComponent::Bar::enter (juce::TextEditor& field)
{
    if (onEntered)
        onEntered (getValueFromText (field.getText()));
}

void TreskSliderPropertyComponent::entered (double number)
{
    // A number the bar shows already moves nothing, so no change follows:
    // the property, which may hold another number, takes it here.
    const juce::NormalisableRange<double> range (slider.getMinimum(), slider.getMaximum(), slider.getInterval(),
                                                 slider.getSkewFactor(), slider.isSymmetricSkew());
    // In a range of 0 to 127, a typed 200 becomes 127. If the bar stands at 100 it moves and
    // sliderValueChanged() writes; if it stands at 127 already, for a property of 150, the write
    // happens here.
    const auto shown = range.snapToLegalValue (number);
    if (shown == slider.getValue())
        value = toStored (shown);
}

void TreskSliderPropertyComponent::sliderDragStarted (juce::Slider*)
{
    if (undoManager == nullptr || dragging)
        return;

    // The flag pairs each beginGesture() with one endGesture(), here or in the destructor.
    dragging = true;
    undoManager->beginNewTransaction();
    undoManager->beginGesture();
}

void TreskSliderPropertyComponent::sliderDragEnded (juce::Slider*)
{
    if (! dragging)
        return;

    dragging = false;
    if (undoManager != nullptr)
        undoManager->endGesture();
}
