#include "widgets/TreskSliderWidget.h"

#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"

#include <cmath>
#include <sstream>

namespace
{
    bool drawsFilmStrip (TreskSliderCore::Kind kind)
    {
        return kind == TreskSliderCore::Kind::imageSlider || kind == TreskSliderCore::Kind::fixedImageSlider;
    }
}

TreskSliderWidget::TreskSliderWidget (TreskModulator& m, TreskSliderCore::Kind k)
    : TreskComponent (m),
      kind (k),
      filmStrip (drawsFilmStrip (k) ? std::make_unique<TreskSliderFilmStrip> (*this) : nullptr),
      slider (std::make_unique<TreskSliderInternal> (*this)),
      core (*this, *slider, k)
{
    core.setTooltipColours();
    addInternalComponent (slider.get());
    slider->addListener (this);
}

TreskSliderWidget::~TreskSliderWidget()
{
    componentTree.removeListener (this);
    slider->removeListener (this);
    core.release();
    slider.reset();
}

bool TreskSliderWidget::hasEntries() const noexcept
{
    return kind == TreskSliderCore::Kind::fixedSlider || kind == TreskSliderCore::Kind::fixedImageSlider;
}

//==============================================================================
void TreskSliderWidget::setComponentValue (double newValue, bool sendChangeMessage)
{
    core.setComponentValue (newValue, sendChangeMessage);
}

double TreskSliderWidget::getComponentValue()
{
    if (kind == TreskSliderCore::Kind::slider)
        return slider->getValue();

    return std::trunc (slider->getValue()) + 0.0;
}

double TreskSliderWidget::getComponentMaxValue()
{
    if (hasEntries())
        return valueMap.getNonMappedMax();

    if (kind == TreskSliderCore::Kind::imageSlider)
        return std::trunc (slider->getMaximum()) + 0.0;

    return slider->getMaximum();
}

int TreskSliderWidget::getComponentMidiValue()
{
    const int whole = TreskModulatorProcessor::truncate (slider->getValue());
    return hasEntries() ? valueMap.getMappedValue (whole) : whole;
}

juce::String TreskSliderWidget::getComponentText()
{
    if (hasEntries())
        return getTextForValue (slider->getValue());

    std::ostringstream text;
    text << getComponentValue();
    return text.str();
}

juce::String TreskSliderWidget::getTextForValue (double value)
{
    if (hasEntries())
        return valueMap.getTextForIndex (TreskModulatorProcessor::truncate (value));

    return TreskComponent::getTextForValue (value);
}

//==============================================================================
void TreskSliderWidget::reloadResources (juce::Array<TreskPanelResource*> resources)
{
    if (filmStrip != nullptr)
        filmStrip->reloadResources (resources);
}

void TreskSliderWidget::sliderValueChanged (juce::Slider* source)
{
    core.sliderValueChanged (source);
}

void TreskSliderWidget::mouseUp (const juce::MouseEvent& e)
{
    core.mouseUp (e);
}

void TreskSliderWidget::resized()
{
    TreskComponent::resized();
    core.layout();
}

TreskSliderLookAndFeel_V2& TreskSliderWidget::getSliderLookAndFeelV2()
{
    if (lookAndFeelV2 == nullptr)
        lookAndFeelV2 = std::make_unique<TreskSliderLookAndFeel_V2> (this, componentTree);
    return *lookAndFeelV2;
}

TreskSliderLookAndFeel_V4& TreskSliderWidget::getSliderLookAndFeelV4()
{
    if (lookAndFeelV4 == nullptr)
        lookAndFeelV4 = std::make_unique<TreskSliderLookAndFeel_V4> (this, componentTree);
    return *lookAndFeelV4;
}

//==============================================================================
void TreskSliderWidget::performWork (juce::uint32 work)
{
    if (filmStrip != nullptr)
        work = filmStrip->performWork (work);

    if ((work & workLook) != 0)
        slider->rebuildLook();

    TreskComponent::performWork (work);
}

void TreskSliderWidget::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    if (tree != componentTree)
        return;

    const WorkBatch batch (*this);

    if (! handleTypeProperty (id) && ! (filmStrip != nullptr && filmStrip->handleProperty (id))
         && ! core.handleProperty (id))
    {
        TreskComponent::valueTreePropertyChanged (tree, id);
        return;
    }

    if (! isRestoring())
        requestWork (workLayout);
}
