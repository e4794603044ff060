#include "widgets/TreskSlider.h"

#include "foundation/TreskFontManager.h"
#include "foundation/TreskIds.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"

#include <cmath>
#include <sstream>

TreskSlider::TreskSlider (TreskModulator& m)
    : TreskComponent (m),
      slider (*this),
      core (*this, slider, TreskSliderCore::Kind::slider)
{
    using namespace TreskIds;
    core.setTooltipColours();
    addInternalComponent (&slider);

    slider.setRange (0.0, 127.0, 1.0);
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 64, 12);
    slider.addListener (this);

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

    core.choosePanelLook();

    set (uiSliderIncDecButtonColour, findColour (juce::Slider::backgroundColourId).toString());
    set (uiSliderIncDecTextColour, findColour (juce::Label::textColourId).toString());

    set (uiSliderTrackCornerSize, 5);
    set (uiSliderThumbCornerSize, 3);
    set (uiSliderThumbWidth, 0);
    set (uiSliderThumbHeight, 0);
    set (uiSliderThumbFlatOnLeft, false);
    set (uiSliderThumbFlatOnRight, false);
    set (uiSliderThumbFlatOnTop, false);
    set (uiSliderThumbFlatOnBottom, false);

    set (uiSliderValuePosition, 4);
    set (uiSliderValueWidth, 64);
    set (uiSliderValueHeight, 10);
    set (uiSliderValueTextJustification, "centred");
    set (uiSliderValueFont, getFontManager().getStringFromFont (juce::Font (12.0f)));
    set (uiSliderValueTextColour, findColour (juce::Slider::textBoxTextColourId).toString());
    set (uiSliderValueHighlightColour, findColour (juce::Slider::textBoxHighlightColourId).toString());
    set (uiSliderValueBgColour, "0x00ffffff");
    set (uiSliderValueOutlineColour, "0x00ffffff");

    set (uiSliderLookAndFeelIsCustom, false);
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
void TreskSlider::applyRange()
{
    using namespace TreskIds;
    // A number that is no usable range number reads as the default.
    const double max = core.rangeNumber (uiSliderMax, 127.0);
    const double min = core.rangeNumber (uiSliderMin, 0.0);
    double interval = core.rangeNumber (uiSliderInterval, 1.0);

    // Neither a zero step nor an empty range reaches the framework.
    if (interval == 0.0)
        interval = std::abs (max - min) + 1.0;

    const double end = max > min ? max : min + interval * 0.66;
    slider.setRange (min, end, interval);

    owner.setProperty (modulatorMin, slider.getMinimum(), false);
    owner.setProperty (modulatorMax, slider.getMaximum(), false);
}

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

    if (id == uiSliderMin || id == uiSliderMax || id == uiSliderInterval)
        applyRange();
    else if (id == uiSliderDecimalPlaces)
        core.applyDecimalPlaces();
    else if (id == uiSliderRotaryFillColour)
        core.applySliderColour (juce::Slider::rotarySliderFillColourId, id);
    else if (id == uiSliderRotaryOutlineColour)
        core.applySliderColour (juce::Slider::rotarySliderOutlineColourId, id);
    else if (id == uiSliderTrackColour)
        core.applySliderColour (juce::Slider::trackColourId, id);
    else if (id == uiSliderThumbColour)
        core.applySliderColour (juce::Slider::thumbColourId, id);
    else if (id == uiSliderIncDecButtonColour || id == uiSliderIncDecTextColour || id == uiSliderValueFont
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
