/*
 * Sets up the continuous slider and decides which look its inner framework slider wears. A look
 * handed in from outside wins; without one, the name in uiSliderLookAndFeel picks the old or the
 * new built-in look.
 */
#include "widgets/TreskSlider.h"

#include "foundation/TreskIds.h"

TreskSlider::TreskSlider (TreskModulator& m) : TreskSliderWidget (m, TreskSliderCore::Kind::slider)
{
    slider->setRange (0.0, 127.0, 1.0);
    slider->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 64, 12);

    core.setDefaultProperties();
}

bool TreskSlider::isOldLookAndFeelName (const juce::String& name)
{
    return name == "V3" || name == "V2" || name == "V1";
}

//==============================================================================
void TreskSlider::useOwnSliderLookAndFeel()
{
    if (isOldLookAndFeelName (getProperty (TreskIds::uiSliderLookAndFeel).toString()))
        slider->setLookAndFeel (&getSliderLookAndFeelV2());
    else
        slider->setLookAndFeel (&getSliderLookAndFeelV4());
}

void TreskSlider::customLookAndFeelChanged (juce::LookAndFeel* lookAndFeel)
{
    if (lookAndFeel != nullptr)
    {
        // getLookAndFeel also finds an inherited look, so a slider that already gets this one from
        // a parent is left alone.
        if (&slider->getLookAndFeel() != lookAndFeel)
            slider->setLookAndFeel (lookAndFeel);
        return;
    }

    slider->setLookAndFeel (nullptr);
    useOwnSliderLookAndFeel();
}

void TreskSlider::applyTextBoxLook()
{
    // The look-and-feels read these while they build the value box and buttons.
    slider->setLookAndFeel (nullptr);
    // Setting a look that is already in place does nothing in the framework; the null just before
    // makes this count as a change.
    useOwnSliderLookAndFeel();
    setProperty (TreskIds::uiSliderLookAndFeelIsCustom, true);
    slider->sendLookAndFeelChange();
}

bool TreskSlider::handleTypeProperty (const juce::Identifier& id)
{
    using namespace TreskIds;

    if (id != uiSliderIncDecButtonColour && id != uiSliderIncDecTextColour && id != uiSliderValueFont
         && id != uiSliderValueTextJustification)
        return false;

    applyTextBoxLook();
    return true;
}
