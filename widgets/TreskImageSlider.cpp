#include "widgets/TreskImageSlider.h"

#include "foundation/TreskFontManager.h"
#include "foundation/TreskIds.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"

#include <cmath>
#include <sstream>

TreskImageSlider::TreskImageSlider (TreskModulator& m)
    : TreskComponent (m),
      lookAndFeel (*this),
      slider (std::make_unique<TreskSliderInternal> (*this)),
      core (*this, *slider, TreskSliderCore::Kind::imageSlider)
{
    using namespace TreskIds;
    core.setTooltipColours();
    addInternalComponent (slider.get());

    slider->setRange (0.0, 10.0, 0.0);
    slider->setSliderStyle (juce::Slider::LinearHorizontal);
    slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 20);
    slider->addListener (this);
    slider->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider->setLookAndFeel (&lookAndFeel);

    // Each write runs the property handling, as a later edit would.
    auto set = [this] (const juce::Identifier& id, const juce::var& v) { componentTree.setProperty (id, v, nullptr); };

    set (uiSliderMin, 0);
    set (uiSliderMax, 127);
    set (uiSliderInterval, 1);
    set (uiSliderDecimalPlaces, 0);
    set (uiSliderValueSuffix, "");
    set (uiSliderSetNotificationOnlyOnRelease, false);
    set (uiSliderDoubleClickEnabled, true);
    set (uiSliderDoubleClickValue, 0);
    set (uiSliderVelocitySensitivity, 1.0);
    set (uiSliderVelocityThreshold, 1);
    set (uiSliderVelocityOffset, 0.0);
    set (uiSliderVelocityMode, false);
    set (uiSliderVelocityModeKeyTrigger, true);
    set (uiSliderSpringMode, false);
    set (uiSliderSpringValue, 0);
    set (uiSliderMouseWheelInterval, 1);
    set (uiSliderLookAndFeel, "Default");
    set (uiSliderLookAndFeelIsCustom, false);
    set (uiSliderPopupBubble, false);
    set (uiSliderStyle, "RotaryVerticalDrag");
    set (uiImageSliderResource, "-- None");
    set (resourceImageWidth, 32);
    set (resourceImageHeight, 32);
    set (resourceImagePaintMode, 36);
    set (resourceImageOrientation, 1);
    set (uiSliderValuePosition, 4);
    set (uiSliderValueWidth, 64);
    set (uiSliderValueHeight, 12);
    set (uiSliderValueTextJustification, "centred");
    set (uiSliderValueFont, getFontManager().getStringFromFont (juce::Font (12.0f)));
    set (uiSliderValueTextColour, findColour (juce::Slider::textBoxTextColourId).toString());
    set (uiSliderValueHighlightColour, findColour (juce::Slider::textBoxHighlightColourId).toString());
    set (uiSliderValueBgColour, "0x00ffffff");
    set (uiSliderValueOutlineColour, "0x00ffffff");
    set (uiSliderLookAndFeelIsCustom, false);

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
    if (lookAndFeel.namesFilmStrip (resources))
        loadFilmStrip();
}

void TreskImageSlider::loadFilmStrip()
{
    requestWork (workLoadFilmStrip);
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
    if ((work & workLoadFilmStrip) != 0)
    {
        filmStrip = lookAndFeel.findFilmStrip();
        lookAndFeel.cutFrames (filmStrip);
        work |= workLayout;
    }
    else if ((work & workCutFilmStrip) != 0)
    {
        lookAndFeel.cutFrames (filmStrip);
    }

    if ((work & workLook) != 0)
        slider->rebuildLook();

    TreskComponent::performWork (work);
}

//==============================================================================
void TreskImageSlider::applyRange()
{
    using namespace TreskIds;
    const double interval = core.rangeNumber (uiSliderInterval, 0.0);
    const double max = core.rangeNumber (uiSliderMax, 0.0);
    const double min = core.rangeNumber (uiSliderMin, 0.0);

    // An end not above the start never reaches the framework.
    slider->setRange (min, max > min ? max : min + 0.66, interval);

    owner.setProperty (modulatorMax, slider->getMaximum(), false);
    owner.setProperty (modulatorMin, slider->getMinimum(), false);
}

void TreskImageSlider::applyTextBoxLook()
{
    // The look builds the value box with the font and justification; the
    // frames are cut again with the orientation of now.
    lookAndFeel.readOrientation();
    requestWork (workCutFilmStrip);
    lookAndFeel.readPlacement();
    slider->setLookAndFeel (nullptr);
    slider->setLookAndFeel (&lookAndFeel);
}

void TreskImageSlider::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    if (tree != componentTree)
        return;

    using namespace TreskIds;
    const WorkBatch batch (*this);

    if (id == uiImageSliderResource)
        loadFilmStrip();
    else if (id == resourceImageWidth || id == resourceImageHeight)
        requestWork (workCutFilmStrip);
    else if (id == resourceImagePaintMode)
        lookAndFeel.readPlacement();
    else if (id == resourceImageOrientation)
        lookAndFeel.readOrientation();
    else if (id == uiSliderMin || id == uiSliderMax || id == uiSliderInterval)
        applyRange();
    else if (id == uiSliderDecimalPlaces)
        core.applyDecimalPlaces();
    else if (id == uiSliderValueFont || id == uiSliderValueTextJustification)
        applyTextBoxLook();
    else if (! core.handleProperty (id))
    {
        TreskComponent::valueTreePropertyChanged (tree, id);
        return;
    }

    if (! isRestoring())
        requestWork (workLayout);
}
