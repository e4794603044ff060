#include "widgets/TreskFixedImageSlider.h"

#include "foundation/TreskIds.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"

TreskFixedImageSlider::TreskFixedImageSlider (TreskModulator& m)
    : TreskSliderWidget (m, TreskSliderCore::Kind::fixedImageSlider)
{
    slider->setName ("treskSlider");
    slider->setLookAndFeel (&getImageLookAndFeel());

    core.setDefaultProperties();

    setSize (64, 90);
}

bool TreskFixedImageSlider::handleTypeProperty (const juce::Identifier& id)
{
    using namespace TreskIds;

    if (id == uiFixedSliderContent)
    {
        // An empty content empties both maps; the range keeps a positive
        // extent whatever the number of entries.
        valueMap.copyFrom (owner.getProcessor().setValueMap (getProperty (uiFixedSliderContent).toString()));
        core.setEntryRange (valueMap.getMap().size());
        return true;
    }

    if (id != uiSliderValueFont && id != uiSliderValueTextJustification)
        return false;

    // The resource's image is read again; the look builds the value box
    // with the font and justification.
    loadFilmStrip();
    getFilmStripParts().getLookAndFeel().readPlacement();
    getFilmStripParts().reinstallLook (*slider);
    return true;
}
