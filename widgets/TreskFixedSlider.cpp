#include "widgets/TreskFixedSlider.h"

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
    core.setTooltipColours();
    addInternalComponent (slider.get());
    slider->setName ("treskSlider");
    slider->addListener (this);

    core.setDefaultProperties();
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
