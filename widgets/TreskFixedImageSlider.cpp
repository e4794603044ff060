#include "widgets/TreskFixedImageSlider.h"

#include "foundation/TreskFontManager.h"
#include "foundation/TreskIds.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"

#include <cmath>

TreskFixedImageSlider::TreskFixedImageSlider (TreskModulator& m)
    : TreskComponent (m),
      lookAndFeel (*this),
      slider (std::make_unique<TreskSliderInternal> (*this)),
      core (*this, *slider, TreskSliderCore::Kind::fixedImageSlider)
{
    using namespace TreskIds;
    core.setTooltipColours();
    addInternalComponent (slider.get());
    slider->setName ("treskSlider");
    slider->addListener (this);
    slider->setLookAndFeel (&lookAndFeel);

    // Each write runs the property handling, as a later edit would; the
    // properties give the range, style and value box.
    auto set = [this] (const juce::Identifier& id, const juce::var& v) { componentTree.setProperty (id, v, nullptr); };

    set (uiSliderMin, 0);
    set (uiSliderMax, 1);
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
    set (uiFixedSliderContent, "");
    set (uiSliderLookAndFeel, "Default");
    set (uiSliderLookAndFeelIsCustom, false);
    set (uiSliderPopupBubble, false);
    set (uiSliderStyle, "RotaryVerticalDrag");
    set (uiImageSliderResource, "-- None");
    set (resourceImageWidth, 32);
    set (resourceImageHeight, 32);
    set (resourceImagePaintMode, 36);
    set (resourceImageOrientation, 1);
    set (uiSliderIncDecTextColour, findColour (juce::Label::textColourId).toString());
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
    if (lookAndFeel.namesFilmStrip (resources))
        loadFilmStrip();
}

void TreskFixedImageSlider::loadFilmStrip()
{
    requestWork (workLoadFilmStrip);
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
    lookAndFeel.readPlacement();
    slider->setLookAndFeel (nullptr);
    slider->setLookAndFeel (&lookAndFeel);
}

void TreskFixedImageSlider::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    if (tree != componentTree)
        return;

    using namespace TreskIds;
    const WorkBatch batch (*this);

    if (id == resourceImagePaintMode)
        lookAndFeel.readPlacement();
    else if (id == resourceImageWidth || id == resourceImageHeight)
        requestWork (workCutFilmStrip);
    else if (id == resourceImageOrientation)
        lookAndFeel.readOrientation();
    else if (id == uiImageSliderResource)
        loadFilmStrip();
    else if (id == uiFixedSliderContent)
        applyContent();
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
