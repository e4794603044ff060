#include "widgets/TreskImageSlider.h"

#include "foundation/TreskIds.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"

#include <cmath>
#include <sstream>

TreskImageSlider::TreskImageSlider (TreskModulator& m)
    : TreskComponent (m),
      filmStrip (*this),
      slider (std::make_unique<TreskSliderInternal> (*this)),
      core (*this, *slider, TreskSliderCore::Kind::imageSlider)
{
    core.setTooltipColours();
    addInternalComponent (slider.get());

    slider->setRange (0.0, 10.0, 0.0);
    slider->setSliderStyle (juce::Slider::LinearHorizontal);
    slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 20);
    slider->addListener (this);
    slider->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider->setLookAndFeel (&filmStrip.getLookAndFeel());

    core.setDefaultProperties();

    setSize (64, 90);
}

TreskImageSlider::~TreskImageSlider()
{
    componentTree.removeListener (this);
    slider->removeListener (this);
    core.release();
    slider.reset();
}

//==============================================================================
void TreskImageSlider::setComponentValue (double newValue, bool sendChangeMessage)
{
    core.setComponentValue (newValue, sendChangeMessage);
}

double TreskImageSlider::getComponentValue()
{
    // + 0.0 makes a truncated -0.5 read 0, not -0.
    return std::trunc (slider->getValue()) + 0.0;
}

double TreskImageSlider::getComponentMaxValue()
{
    return std::trunc (slider->getMaximum()) + 0.0;
}

int TreskImageSlider::getComponentMidiValue()
{
    return TreskModulatorProcessor::truncate (slider->getValue());
}

juce::String TreskImageSlider::getComponentText()
{
    std::ostringstream text;
    text << getComponentValue();
    return text.str();
}

//==============================================================================
void TreskImageSlider::reloadResources (juce::Array<TreskPanelResource*> resources)
{
    filmStrip.reloadResources (resources);
}

void TreskImageSlider::loadFilmStrip()
{
    filmStrip.load();
}

void TreskImageSlider::sliderValueChanged (juce::Slider* source)
{
    core.sliderValueChanged (source);
}

void TreskImageSlider::mouseUp (const juce::MouseEvent& e)
{
    core.mouseUp (e);
}

void TreskImageSlider::resized()
{
    TreskComponent::resized();
    core.layout();
}

void TreskImageSlider::performWork (juce::uint32 work)
{
    work = filmStrip.performWork (work);

    if ((work & workLook) != 0)
        slider->rebuildLook();

    TreskComponent::performWork (work);
}

//==============================================================================
void TreskImageSlider::applyTextBoxLook()
{
    // The look builds the value box with the font and justification; the
    // frames are cut again with the orientation of now.
    auto& look = filmStrip.getLookAndFeel();
    look.readOrientation();
    requestWork (TreskSliderFilmStrip::workCut);
    look.readPlacement();
    filmStrip.reinstallLook (*slider);
}

void TreskImageSlider::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    if (tree != componentTree)
        return;

    using namespace TreskIds;
    const WorkBatch batch (*this);

    if (id == uiSliderValueFont || id == uiSliderValueTextJustification)
        applyTextBoxLook();
    else if (! filmStrip.handleProperty (id) && ! core.handleProperty (id))
    {
        TreskComponent::valueTreePropertyChanged (tree, id);
        return;
    }

    if (! isRestoring())
        requestWork (workLayout);
}
