/*
 * Turns the lines of the content property into the slider's entries and range, and renews the
 * slider's look when a text box or button property changes. handleTypeProperty() chooses between
 * the two and answers false for an id that it leaves to its caller.
 */
#include "widgets/TreskFixedSlider.h"

#include "foundation/TreskIds.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"
#include "widgets/TreskSlider.h"

TreskFixedSlider::TreskFixedSlider (TreskModulator& m) : TreskSliderWidget (m, TreskSliderCore::Kind::fixedSlider)
{
    slider->setName ("treskSlider");

    core.setDefaultProperties();
}

//==============================================================================
void TreskFixedSlider::applyContent()
{
    const auto content = getProperty (TreskIds::uiFixedSliderContent).toString();

    // An empty content keeps the entries and the range.
    if (content.isEmpty())
        return;

    valueMap.copyFrom (owner.getProcessor().setValueMap (content));
    // Counts the entries of the map just copied, so it has to follow the copy.
    core.setEntryRange (valueMap.getMap().size());
}

void TreskFixedSlider::applyTextBoxLook()
{
    // Under a new name the internal slider keeps drawing with the look it
    // inherits from the widget.
    if (TreskSlider::isOldLookAndFeelName (getProperty (TreskIds::uiSliderLookAndFeel).toString()))
    {
        // Setting a look that is already set does nothing in the framework. Clearing it first
        // makes the next call a real change, on which the slider builds its text box again.
        slider->setLookAndFeel (nullptr);
        slider->setLookAndFeel (&getSliderLookAndFeelV2());
    }

    setProperty (TreskIds::uiSliderLookAndFeelIsCustom, true);
}

bool TreskFixedSlider::handleTypeProperty (const juce::Identifier& id)
{
    using namespace TreskIds;

    if (id == uiFixedSliderContent)
        applyContent();
    else if (id == uiSliderIncDecButtonColour || id == uiSliderIncDecTextColour || id == uiSliderValueFont
             || id == uiSliderValueTextJustification)
        applyTextBoxLook();
    else
        return false;

    return true;
}
