#include "widgets/TreskFixedImageSlider.h"

#include "foundation/TreskIds.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"

#include <cmath>

TreskFixedImageSlider::TreskFixedImageSlider (TreskModulator& m)
    : TreskComponent (m),
      filmStrip (*this),
      slider (std::make_unique<TreskSliderInternal> (*this)),
      core (*this, *slider, TreskSliderCore::Kind::fixedImageSlider)
{
    core.setTooltipColours();
    addInternalComponent (slider.get());
    slider->setName ("treskSlider");
    slider->addListener (this);
    slider->setLookAndFeel (&filmStrip.getLookAndFeel());

    core.setDefaultProperties();

    setSize (64, 90);
}

TreskFixedImageSlider::~TreskFixedImageSlider()
{
    componentTree.removeListener (this);
    slider->removeListener (this);
    core.release();
    slider.reset();
}

//==============================================================================
void TreskFixedImageSlider::setComponentValue (double newValue, bool sendChangeMessage)
{
    core.setComponentValue (newValue, sendChangeMessage);
}

double TreskFixedImageSlider::getComponentValue()
{
    // + 0.0 makes a truncated -0.5 read 0, not -0.
    return std::trunc (slider->getValue()) + 0.0;
}

double TreskFixedImageSlider::getComponentMaxValue()
{
    return valueMap.getNonMappedMax();
}

int TreskFixedImageSlider::getComponentMidiValue()
{
    return valueMap.getMappedValue (TreskModulatorProcessor::truncate (slider->getValue()));
}

juce::String TreskFixedImageSlider::getComponentText()
{
    return getTextForValue (slider->getValue());
}

juce::String TreskFixedImageSlider::getTextForValue (double value)
{
    return valueMap.getTextForIndex (TreskModulatorProcessor::truncate (value));
}

//==============================================================================
void TreskFixedImageSlider::reloadResources (juce::Array<TreskPanelResource*> resources)
{
    filmStrip.reloadResources (resources);
}

void TreskFixedImageSlider::loadFilmStrip()
{
    filmStrip.load();
}

void TreskFixedImageSlider::sliderValueChanged (juce::Slider* source)
{
    core.sliderValueChanged (source);
}

void TreskFixedImageSlider::mouseUp (const juce::MouseEvent& e)
{
    core.mouseUp (e);
}

void TreskFixedImageSlider::resized()
{
    TreskComponent::resized();
    core.layout();
}

void TreskFixedImageSlider::performWork (juce::uint32 work)
{
    work = filmStrip.performWork (work);

    if ((work & workLook) != 0)
        slider->rebuildLook();

    TreskComponent::performWork (work);
}

//==============================================================================
void TreskFixedImageSlider::applyContent()
{
    // An empty content empties both maps; the range keeps a positive extent
    // whatever the number of entries.
    valueMap.copyFrom (owner.getProcessor().setValueMap (getProperty (TreskIds::uiFixedSliderContent).toString()));
    core.setEntryRange (valueMap.getMap().size());
}

void TreskFixedImageSlider::applyTextBoxLook()
{
    // The resource's image is read again; the look builds the value box
    // with the font and justification.
    loadFilmStrip();
    filmStrip.getLookAndFeel().readPlacement();
    filmStrip.reinstallLook (*slider);
}

void TreskFixedImageSlider::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    if (tree != componentTree)
        return;

    using namespace TreskIds;
    const WorkBatch batch (*this);

    if (id == uiFixedSliderContent)
        applyContent();
    else if (id == uiSliderValueFont || id == uiSliderValueTextJustification)
        applyTextBoxLook();
    else if (! filmStrip.handleProperty (id) && ! core.handleProperty (id))
    {
        TreskComponent::valueTreePropertyChanged (tree, id);
        return;
    }

    if (! isRestoring())
        requestWork (workLayout);
}
