/*
 * Shows one entry of a value list as a clickable link, opens an address on a click and steps to
 * the next entry. Property changes arrive in valueTreePropertyChanged, are turned into work bits
 * and are carried out by performWork, which calls the apply methods. The position lives in
 * currentIndex; the caption is derived from it through valueMap. The inner button handles the
 * address by itself, while the stepping runs through the listener callback, so the two do not
 * depend on each other.
 */
#include "widgets/TreskHyperlink.h"

#include "foundation/TreskLauncher.h"
#include "foundation/TreskLog.h"
#include "foundation/TreskFontManager.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskShownText.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"
#include "panel/TreskPanel.h"
#include "widgets/TreskClickStep.h"
#include "widgets/TreskColourIds.h"

//==============================================================================
TreskHyperlinkButton::TreskHyperlinkButton()
    : juce::HyperlinkButton ("Hyperlink", juce::URL())
{
}

void TreskHyperlinkButton::setAddress (const juce::String& newAddress)
{
    // Kept as text: clicked() hands it over itself, so the framework's URL
    // stays empty (and is never copied over: its assignment copies an empty
    // block from a null pointer).
    address = newAddress;
    setTooltip (TreskShownText::balanced (newAddress));
}

// An empty address is the normal state of a link that opens nothing, so it returns without a log
// entry. Otherwise the address must pass isAllowedUrl before openUrl sees it.
void TreskHyperlinkButton::clicked()
{
    // The framework's own launch would go through a shell.
    if (address.isEmpty())
        return;

    if (TreskLauncher::isAllowedUrl (address))
        TreskLauncher::get().openUrl (address);
    else
        TreskLog::log ("TreskHyperlink refused to open: " + address, TreskLog::Warn);
}

//==============================================================================
TreskHyperlink::TreskHyperlink (TreskModulator& m)
    : TreskComponent (m)
{
    using namespace TreskIds;

    addInternalComponent (&button);
    button.addListener (this);

    // Defaults go straight into the tree without an undo manager, so building the widget leaves no
    // undo step.
    auto set = [this] (const juce::Identifier& id, const juce::var& v) { componentTree.setProperty (id, v, nullptr); };

    set (uiButtonContent, "False\nTrue");
    set (uiHyperlinkColour, getLookAndFeel().findColour (juce::HyperlinkButton::textColourId).toString());
    set (uiHyperlinkFont, "14.0 Regular");
    set (uiHyperlinkFitTextToSize, true);
    set (uiHyperlinkTextJustification, "centred");
    set (uiHyperlinkOpensUrl, true);

    setSize (128, 48);
}

// Both registrations are undone here, while valueMap and button still exist; a callback arriving
// after the members are gone would use dead objects.
TreskHyperlink::~TreskHyperlink()
{
    componentTree.removeListener (this);
    button.removeListener (this);
}

//==============================================================================
void TreskHyperlink::setComponentValue (double newValue, bool sendChangeMessage)
{
    // Value 1.9 gives position 1, which in the default list shows "True". The caption is updated
    // whether or not the value is sent, so calls from outside can pass false and cause no echo.
    currentIndex = TreskModulatorProcessor::truncate (newValue);
    button.setButtonText (TreskShownText::of (valueMap.getTextForIndex (currentIndex)));

    if (sendChangeMessage)
        owner.getProcessor().setValueGeneric ({ (double) currentIndex, changedByGUI }, true, false);
}

double TreskHyperlink::getComponentMaxValue()
{
    // Positions count from 0, so the default two entries give a maximum of 1.
    return (double) (valueMap.getMap().size() - 1);
}

int TreskHyperlink::getComponentMidiValue()
{
    return valueMap.getMappedValue (currentIndex);
}

juce::String TreskHyperlink::getComponentText()
{
    return TreskShownText::wholeOf (button.getButtonText(), valueMap.getTextForIndex (currentIndex));
}

void TreskHyperlink::setComponentText (const juce::String& text)
{
    setComponentValue ((double) valueMap.getNonMappedValue (text), false);
}

// The framework calls the button's own clicked() before its listeners, so the address has already
// been dealt with here, even when begin refuses the step.
void TreskHyperlink::buttonClicked (juce::Button*)
{
    if (! TreskClickStep::begin (*this, nullptr, getToggleState()))
        return;

    const int next = TreskClickStep::next (currentIndex, valueMap.getMap().size());

    button.setButtonText (TreskShownText::of (valueMap.getTextForIndex (next)));
    setComponentValue ((double) next, true);
}

//==============================================================================
void TreskHyperlink::applyContent()
{
    // The processor takes the new text first and the widget copies the list it returns, so both
    // count the same entries. The position then goes back to 0 without sending, since an old
    // position such as 4 may not exist in a shorter list.
    valueMap.copyFrom (owner.getProcessor().setValueMap (getProperty (TreskIds::uiButtonContent).toString()));
    setComponentValue (0.0, false);
}

void TreskHyperlink::applyFont()
{
    using namespace TreskIds;
    // With uiHyperlinkFitTextToSize on, the framework derives the text height from the button's
    // height, and the height in the font text has no effect.
    button.setFont (getFontManager().getFontFromString (getProperty (uiHyperlinkFont).toString()),
                    (bool) getProperty (uiHyperlinkFitTextToSize),
                    juce::Justification (justificationFromText (getProperty (uiHyperlinkTextJustification).toString())));
}

void TreskHyperlink::applyAddress()
{
    using namespace TreskIds;
    // Turning uiHyperlinkOpensUrl off hands over an empty address, which makes clicked() do
    // nothing and clears the tooltip; clicks still step through the entries.
    button.setAddress ((bool) getProperty (uiHyperlinkOpensUrl) ? getProperty (uiHyperlinkUrl).toString() : juce::String());
}

void TreskHyperlink::performWork (juce::uint32 work)
{
    if ((work & workContent) != 0)
        applyContent();

    if ((work & workColour) != 0)
        TreskColourIds::set (button, juce::HyperlinkButton::textColourId,
                             colourFromText (getProperty (TreskIds::uiHyperlinkColour).toString()));

    if ((work & workFont) != 0)
        applyFont();

    if ((work & workAddress) != 0)
        applyAddress();

    // The base gets the full mask after the widget's own bits are done, so its share of the work
    // finds the new content and font in place.
    TreskComponent::performWork (work);
}

void TreskHyperlink::resized()
{
    TreskComponent::resized();
    button.setBounds (getUsableRect());
}

void TreskHyperlink::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    // A tree listener also hears changes in child trees, which are not this widget's properties.
    if (tree != componentTree)
        return;

    using namespace TreskIds;
    const WorkBatch batch (*this);

    if (id == uiButtonContent)
        requestWork (workContent);
    else if (id == uiHyperlinkColour)
        requestWork (workColour);
    else if (id == uiHyperlinkOpensUrl)
        requestWork (workAddress);
    else if (id == uiHyperlinkUrl)
    {
        // While opening is off the button's address stays empty, so a new URL needs no work;
        // applyAddress reads it when the switch is turned on.
        if ((bool) getProperty (uiHyperlinkOpensUrl))
            requestWork (workAddress);
    }
    else if (id == uiHyperlinkFont || id == uiHyperlinkFitTextToSize || id == uiHyperlinkTextJustification)
        requestWork (workFont);
    else
    {
        TreskComponent::valueTreePropertyChanged (tree, id);
        // The base requests its own layout, so this path leaves before the request below.
        return;
    }

    if (! isRestoring())
        requestWork (workLayout);
}
