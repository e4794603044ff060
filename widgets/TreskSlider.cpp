#include "widgets/TreskSlider.h"

#include "foundation/TreskIds.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"

#include <sstream>

TreskSlider::TreskSlider (TreskModulator& m)
    : TreskComponent (m),
      slider (*this),
      core (*this, slider, TreskSliderCore::Kind::slider)
{
    core.setTooltipColours();
    addInternalComponent (&slider);

    slider.setRange (0.0, 127.0, 1.0);
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 64, 12);
    slider.addListener (this);

    core.setDefaultProperties();
}

TreskSlider::~TreskSlider()
{
    componentTree.removeListener (this);
    slider.removeListener (this);
    core.release();
}

bool TreskSlider::isOldLookAndFeelName (const juce::String& name)
{
    return name == "V3" || name == "V2" || name == "V1";
}

//==============================================================================
void TreskSlider::setComponentValue (double newValue, bool sendChangeMessage)
{
    core.setComponentValue (newValue, sendChangeMessage);
}

double TreskSlider::getComponentValue()
{
    return slider.getValue();
}

double TreskSlider::getComponentMaxValue()
{
    return slider.getMaximum();
}

int TreskSlider::getComponentMidiValue()
{
    return TreskModulatorProcessor::truncate (slider.getValue());
}

juce::String TreskSlider::getComponentText()
{
    std::ostringstream text;
    text << getComponentValue();
    return text.str();
}

//==============================================================================
void TreskSlider::sliderValueChanged (juce::Slider* source)
{
    core.sliderValueChanged (source);
}

void TreskSlider::mouseUp (const juce::MouseEvent& e)
{
    core.mouseUp (e);
}

void TreskSlider::resized()
{
    TreskComponent::resized();
    core.layout();
}

void TreskSlider::useOwnSliderLookAndFeel()
{
    if (isOldLookAndFeelName (getProperty (TreskIds::uiSliderLookAndFeel).toString()))
        slider.setLookAndFeel (&getSliderLookAndFeelV2());
    else
        slider.setLookAndFeel (&getSliderLookAndFeelV4());
}

TreskSliderLookAndFeel_V2& TreskSlider::getSliderLookAndFeelV2()
{
    if (lookAndFeelV2 == nullptr)
        lookAndFeelV2 = std::make_unique<TreskSliderLookAndFeel_V2> (this, componentTree);
    return *lookAndFeelV2;
}

TreskSliderLookAndFeel_V4& TreskSlider::getSliderLookAndFeelV4()
{
    if (lookAndFeelV4 == nullptr)
        lookAndFeelV4 = std::make_unique<TreskSliderLookAndFeel_V4> (this, componentTree);
    return *lookAndFeelV4;
}

void TreskSlider::customLookAndFeelChanged (juce::LookAndFeel* lookAndFeel)
{
    if (lookAndFeel != nullptr)
    {
        if (&slider.getLookAndFeel() != lookAndFeel)
            slider.setLookAndFeel (lookAndFeel);
        return;
    }

    slider.setLookAndFeel (nullptr);
    useOwnSliderLookAndFeel();
}

//==============================================================================
void TreskSlider::performWork (juce::uint32 work)
{
    if ((work & workLook) != 0)
        slider.rebuildLook();

    TreskComponent::performWork (work);
}

void TreskSlider::applyTextBoxLook()
{
    // The look-and-feels read these while they build the value box and buttons.
    slider.setLookAndFeel (nullptr);
    useOwnSliderLookAndFeel();
    setProperty (TreskIds::uiSliderLookAndFeelIsCustom, true);
    slider.sendLookAndFeelChange();
}

void TreskSlider::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    if (tree != componentTree)
        return;

    using namespace TreskIds;
    const WorkBatch batch (*this);

    if (id == uiSliderIncDecButtonColour || id == uiSliderIncDecTextColour || id == uiSliderValueFont
             || id == uiSliderValueTextJustification)
        applyTextBoxLook();
    else if (! core.handleProperty (id))
    {
        TreskComponent::valueTreePropertyChanged (tree, id);
        return;
    }

    if (! isRestoring())
        requestWork (workLayout);
}
