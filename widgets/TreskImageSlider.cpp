#include "widgets/TreskImageSlider.h"

#include "foundation/TreskIds.h"

TreskImageSlider::TreskImageSlider (TreskModulator& m) : TreskSliderWidget (m, TreskSliderCore::Kind::imageSlider)
{
    slider->setRange (0.0, 10.0, 0.0);
    slider->setSliderStyle (juce::Slider::LinearHorizontal);
    slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 20);
    slider->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider->setLookAndFeel (&getImageLookAndFeel());

    core.setDefaultProperties();

    setSize (64, 90);
}

bool TreskImageSlider::handleTypeProperty (const juce::Identifier& id)
{
    if (id != TreskIds::uiSliderValueFont && id != TreskIds::uiSliderValueTextJustification)
        return false;

    // The look builds the value box with the font and justification; the
    // frames are cut again with the orientation of now.
    auto& look = getImageLookAndFeel();
    look.readOrientation();
    requestWork (TreskSliderFilmStrip::workCut);
    look.readPlacement();
    getFilmStripParts().reinstallLook (*slider);
    return true;
}
