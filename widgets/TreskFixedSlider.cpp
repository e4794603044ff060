#include "widgets/TreskFixedSlider.h"

#include "foundation/TreskFontManager.h"
#include "foundation/TreskIds.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"
#include "widgets/TreskSlider.h"

#include <cmath>

TreskFixedSlider::TreskFixedSlider (TreskModulator& m)
    : TreskComponent (m),
      slider (std::make_unique<TreskSliderInternal> (*this)),
      core (*this, *slider, TreskSliderCore::Kind::fixedSlider)
{
    using namespace TreskIds;
    core.setTooltipColours();
    addInternalComponent (slider.get());
    slider->setName ("treskSlider");
    slider->addListener (this);

    // Each write runs the property handling, as a later edit would. The
    // range comes with the content.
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
    set (uiSliderPopupBubble, false);
    set (uiFixedSliderContent, "");
    set (uiSliderLookAndFeel, "Default");
    set (uiSliderLookAndFeelIsCustom, false);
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
    set (uiSliderValueBgColour, "0x00ffffff");
    set (uiSliderValueHighlightColour, findColour (juce::Slider::textBoxHighlightColourId).toString());
    set (uiSliderValueOutlineColour, "0x00ffffff");

    set (uiSliderLookAndFeelIsCustom, false);
}

TreskFixedSlider::~TreskFixedSlider()
{
    componentTree.removeListener (this);
    slider->removeListener (this);
    core.release();
    slider.reset();
}

//==============================================================================
void TreskFixedSlider::setComponentValue (double newValue, bool sendChangeMessage)
{
    core.setComponentValue (newValue, sendChangeMessage);
}

double TreskFixedSlider::getComponentValue()
{
    // + 0.0 makes a truncated -0.5 read 0, not -0.
    return std::trunc (slider->getValue()) + 0.0;
}

double TreskFixedSlider::getComponentMaxValue()
{
    return valueMap.getNonMappedMax();
}

int TreskFixedSlider::getComponentMidiValue()
{
    return valueMap.getMappedValue (TreskModulatorProcessor::truncate (slider->getValue()));
}

juce::String TreskFixedSlider::getComponentText()
{
    return getTextForValue (slider->getValue());
}

juce::String TreskFixedSlider::getTextForValue (double value)
{
    return valueMap.getTextForIndex (TreskModulatorProcessor::truncate (value));
}

//==============================================================================
void TreskFixedSlider::sliderValueChanged (juce::Slider* source)
{
    core.sliderValueChanged (source);
}

void TreskFixedSlider::mouseUp (const juce::MouseEvent& e)
{
    core.mouseUp (e);
}

void TreskFixedSlider::resized()
{
    TreskComponent::resized();
    core.layout();
}

TreskSliderLookAndFeel_V2& TreskFixedSlider::getSliderLookAndFeelV2()
{
    if (lookAndFeelV2 == nullptr)
        lookAndFeelV2 = std::make_unique<TreskSliderLookAndFeel_V2> (this, componentTree);
    return *lookAndFeelV2;
}

void TreskFixedSlider::performWork (juce::uint32 work)
{
    if ((work & workLook) != 0)
        slider->rebuildLook();

    TreskComponent::performWork (work);
}

//==============================================================================
void TreskFixedSlider::applyContent()
{
    const auto content = getProperty (TreskIds::uiFixedSliderContent).toString();

    // An empty content keeps the entries and the range.
    if (content.isEmpty())
        return;

    valueMap.copyFrom (owner.getProcessor().setValueMap (content));
    core.setEntryRange (valueMap.getMap().size());
}

void TreskFixedSlider::applyTextBoxLook()
{
    // Under a new name the internal slider keeps drawing with the look it
    // inherits from the widget.
    if (TreskSlider::isOldLookAndFeelName (getProperty (TreskIds::uiSliderLookAndFeel).toString()))
    {
        slider->setLookAndFeel (nullptr);
        slider->setLookAndFeel (&getSliderLookAndFeelV2());
    }

    setProperty (TreskIds::uiSliderLookAndFeelIsCustom, true);
}

void TreskFixedSlider::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    if (tree != componentTree)
        return;

    using namespace TreskIds;
    const WorkBatch batch (*this);

    if (id == uiFixedSliderContent)
        applyContent();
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
