/*
 * Ties a widget's stored properties and value to the framework's progress bar. The constructor
 * writes the default properties and takes the first value from the modulator. After that, property
 * changes become work bits that performWork applies to the bar, while values go straight into
 * progress, which the bar reads by reference.
 */
#include "widgets/TreskProgressBar.h"

#include "foundation/TreskIds.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"
#include "widgets/TreskColourIds.h"

TreskProgressBar::TreskProgressBar (TreskModulator& m)
    : TreskComponent (m), bar (progress)
{
    using namespace TreskIds;
    addInternalComponent (&bar);

    auto set = [this] (const juce::Identifier& id, const juce::var& v) { componentTree.setProperty (id, v, nullptr); };
    auto& look = getLookAndFeel();

    // The colours are stored as text from the look in force now, so they stay as they are if the
    // look changes later.
    set (uiProgressBarForegroundColour, look.findColour (juce::ProgressBar::foregroundColourId).toString());
    set (uiProgressBarBackgroundColour, look.findColour (juce::ProgressBar::backgroundColourId).toString());
    set (uiProgressBarDisplayPercent, true);

    owner.setProperty (modulatorIsStatic, true, false);
    owner.setProperty (modulatorVstExported, false, false);

    // A new bar shows the value its modulator keeps in its tree (0 before
    // any), as the panel shows it once saved and opened again.
    progress = owner.valueProperty();

    setSize (128, 32);
}

TreskProgressBar::~TreskProgressBar()
{
    componentTree.removeListener (this);
}

void TreskProgressBar::setComponentValue (double newValue, bool)
{
    // The bar polls this variable on its own timer, so no repaint is requested here.
    progress = newValue;
}

int TreskProgressBar::getComponentMidiValue()
{
    // A value of 0.756 gives 75: the fraction is dropped, not rounded.
    return TreskModulatorProcessor::truncate (progress * 100.0);
}

void TreskProgressBar::setComponentText (const juce::String& newText)
{
    text = newText;
    // The framework turns the percentage off when it is given a text; the percentage work in
    // performWork can turn it on again.
    bar.setTextToDisplay (newText);
}

void TreskProgressBar::performWork (juce::uint32 work)
{
    using namespace TreskIds;

    if ((work & workColours) != 0)
    {
        TreskColourIds::set (bar, juce::ProgressBar::backgroundColourId,
                             colourFromText (getProperty (uiProgressBarBackgroundColour).toString()));
        TreskColourIds::set (bar, juce::ProgressBar::foregroundColourId,
                             colourFromText (getProperty (uiProgressBarForegroundColour).toString()));
    }

    if ((work & workPercentage) != 0)
    {
        bar.setPercentageDisplay ((bool) getProperty (uiProgressBarDisplayPercent));
        bar.repaint();
    }

    TreskComponent::performWork (work);
}

void TreskProgressBar::resized()
{
    TreskComponent::resized();
    bar.setBounds (getUsableRect());
}

void TreskProgressBar::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    if (tree != componentTree)
        return;

    using namespace TreskIds;
    const WorkBatch batch (*this);

    if (id == uiProgressBarBackgroundColour || id == uiProgressBarForegroundColour)
        requestWork (workColours);
    else if (id == uiProgressBarDisplayPercent)
        requestWork (workPercentage);
    else
    {
        // Properties of the base class leave here, so the layout request below follows only a
        // change of the bar's own properties.
        TreskComponent::valueTreePropertyChanged (tree, id);
        return;
    }

    if (! isRestoring())
        requestWork (workLayout);
}
