/*
 * Keeps a film-strip button in step with a value list. A click or repeat reaches stepTo, which
 * goes through setComponentValue to showIndex and then to the processor; values from outside enter
 * at setComponentValue or setComponentMidiValue and take the same road. Property changes go
 * through handleTypeProperty, which either acts at once or requests work bits for performWork. The
 * current index is held in valueMap, and the caption and toggle state are set from it.
 */
#include "widgets/TreskImageButton.h"

#include "foundation/TreskFontManager.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "foundation/TreskShownText.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelResource.h"
#include "panel/TreskPanelResourceManager.h"

#include <cmath>

TreskImageButton::TreskImageButton (TreskModulator& m)
    : TreskListButton (m, button),
      button (*this)
{
    using namespace TreskIds;

    button.setSize (128, 32);
    addInternalComponent (&button);
    setBufferedToImage (true);
    button.addListener (this);

    // Each write runs the property handling, as a later edit would; while the
    // widget is built the handling only records what to apply at the end.
    auto set = [this] (const juce::Identifier& id, const juce::var& v) { componentTree.setProperty (id, v, nullptr); };

    set (componentInternalFunction, "-- None");
    set (uiImageButtonMode, 0);
    set (uiImageButtonResource, "");
    set (resourceImageWidth, 32);
    set (resourceImageHeight, 32);
    set (resourceImagePaintMode, 36);
    set (resourceImageOrientation, 1);
    set (uiImageButtonTextColour, findColour (juce::TextButton::textColourOffId).toString());
    set (uiImageButtonContent, "");
    set (uiImageButtonTextPosition, 4);
    set (uiImageButtonTextWidth, 0);
    set (uiImageButtonTextHeight, 32);
    set (uiButtonTextFont, juce::Font (12.0f).toString());
    set (uiButtonTextJustification, "centred");
    // Position and content were already written above; these later values are the ones the widget
    // starts with.
    set (uiImageButtonTextPosition, "bottom");
    set (uiImageButtonContent, "False\nTrue");
    set (uiButtonRepeat, false);
    set (uiButtonRepeatRate, 100);

    setSize (96, 62);
}

TreskImageButton::~TreskImageButton()
{
    // Done here and not left to the base destructor, because the inner button is destroyed before
    // the base is.
    stopListening();
}

//==============================================================================
int TreskImageButton::getMode() const
{
    const int mode = TreskNumbers::toInt (getProperty (TreskIds::uiImageButtonMode), 0);
    return mode >= 1 && mode <= 3 ? mode : 0;
}

void TreskImageButton::showIndex (int index, bool on)
{
    valueMap.setCurrentNonMappedValue (index);
    button.setButtonText (TreskShownText::of (valueMap.getTextForIndex (index)));

    // The toggle state is written only where clicks toggle it, and without notification, so
    // showing a value does not come back as another click.
    if (button.getClickingTogglesState())
        button.setToggleState (on, juce::dontSendNotification);

    // The frame follows the value even where the captions are alike.
    button.repaint();
}

void TreskImageButton::setComponentValue (double newValue, bool sendChangeMessage)
{
    // NaN and infinities are dropped before the radio group, the caption or the processor is
    // touched.
    if (! std::isfinite (newValue))
        return;

    // Runs before showIndex, so the panel is given the toggle state the button had before this
    // value is shown.
    getOwnerPanel().handleRadioGroupChange (this, button.getToggleState());

    const int index = TreskNumbers::toInt (newValue, -1);
    showIndex (index, newValue != 0.0);

    if (sendChangeMessage)
        owner.getProcessor().setValueGeneric ({ (double) index, changedByGUI }, true, false);
}

void TreskImageButton::setComponentMidiValue (int newValue, bool sendChangeMessage)
{
    getOwnerPanel().handleRadioGroupChange (this, button.getToggleState());

    const int index = valueMap.getIndexForValue (newValue);
    // On and off follow the index, not the MIDI value: an entry at index 0 that carries 64 still
    // shows as off.
    showIndex (index, index != 0);

    // The processor maps indices through the same list; a value no entry
    // carries has no index to hand over.
    if (sendChangeMessage && index >= 0)
        owner.getProcessor().setValueGeneric ({ (double) index, changedByGUI }, true, false);
}

//==============================================================================
void TreskImageButton::stepTo (int index)
{
    // Map and caption move first, because setComponentValue calls the panel's radio group handling
    // before its own showIndex; that handling therefore already finds the new entry.
    valueMap.setCurrentNonMappedValue (index);
    button.setButtonText (TreskShownText::of (valueMap.getTextForIndex (index)));
    setComponentValue ((double) index, true);
}

void TreskImageButton::mouseDown (const juce::MouseEvent& e)
{
    // Presses on the inner button reach the widget only while it repeats.
    if (e.eventComponent == &button)
        startRepeat();

    TreskComponent::mouseDown (e);
}

//==============================================================================
void TreskImageButton::reloadResources (juce::Array<TreskPanelResource*> changed)
{
    const auto name = getProperty (TreskIds::uiImageButtonResource).toString();

    for (auto* resource : changed)
    {
        if (resource != nullptr && resource->getName() == name)
        {
            // One reload is enough however many entries match, since applyFilmstrip looks the
            // resource up again by name.
            applyFilmstrip();
            return;
        }
    }
}

void TreskImageButton::loadImage()
{
    auto* resource = getOwnerPanel().getResourceManager().getResource (
        getProperty (TreskIds::uiImageButtonResource).toString());
    image = resource != nullptr ? resource->asImage() : juce::Image();
    repaint();
}

void TreskImageButton::applyFilmstrip()
{
    using namespace TreskIds;
    // The image has to be fetched first, because setFilmstrip below is given the member that
    // loadImage fills.
    loadImage();

    const int width = TreskNumbers::toInt (getProperty (resourceImageWidth), 32, 0, TreskNumbers::maxPixels);
    const int height = TreskNumbers::toInt (getProperty (resourceImageHeight), 32, 0, TreskNumbers::maxPixels);
    // Any orientation other than 0 counts as vertical, so the default of 1 is a vertical strip.
    button.setVertical (TreskNumbers::toInt (getProperty (resourceImageOrientation), 1) != 0);
    button.setFilmstrip (image, width, height);
    button.repaint();

    // During a restore no layout is requested from here.
    if (! isRestoring())
        requestWork (workLayout);
}

void TreskImageButton::applyContent()
{
    auto& processor = owner.getProcessor();
    // The index is saved before the list is replaced and put back afterwards, so editing the
    // entries does not move the button to another position.
    const int index = valueMap.getCurrentNonMappedValue();
    auto& map = processor.setValueMap (getProperty (TreskIds::uiImageButtonContent).toString());
    {
        // map is a reference to the processor's list, not a copy, so the read lock is held while
        // it is copied. The inner scope releases it before the index is restored.
        const juce::ScopedReadLock sl (processor.getLock());
        valueMap.copyFrom (map);
    }
    valueMap.setCurrentNonMappedValue (index);
}

void TreskImageButton::applyToggling()
{
    // Normal mode toggles while the list holds two entries.
    button.setClickingTogglesState (getMode() == 0 && valueMap.getMap().size() == 2);
}

void TreskImageButton::performWork (juce::uint32 work)
{
    // Content must come before toggling, because applyToggling counts the entries that
    // applyContent has just copied. In the other order, going from two entries to three would
    // still count two and leave toggling on.
    if ((work & workImageContent) != 0)
        applyContent();

    if ((work & workImageToggling) != 0)
        applyToggling();

    if ((work & workImageStrip) != 0)
        applyFilmstrip();

    TreskComponent::performWork (work);
}

void TreskImageButton::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    // A new radio group starts with the button off.
    if (tree == componentTree && id == TreskIds::componentRadioGroupId)
        button.setToggleState (false, juce::dontSendNotification);

    TreskListButton::valueTreePropertyChanged (tree, id);
}

// Returns true for properties dealt with here and false for the rest, uiButtonRepeatRate among
// them, which tells the caller that the property is not handled at this level.
bool TreskImageButton::handleTypeProperty (const juce::Identifier& id)
{
    using namespace TreskIds;

    if (id == uiImageButtonContent)
    {
        // A new list can have a different number of entries, so the toggling decision has to be
        // made again too.
        requestWork (workImageContent | workImageToggling);
    }
    else if (id == uiImageButtonMode)
    {
        requestWork (workImageToggling);
    }
    else if (id == uiImageButtonResource || id == resourceImageWidth || id == resourceImageHeight
             || id == resourceImagePaintMode || id == resourceImageOrientation)
    {
        requestWork (workImageStrip);
    }
    else if (id == uiButtonTextFont || id == uiImageButtonTextColour || id == uiImageButtonTextPosition
             || id == uiButtonTextJustification || id == uiImageButtonTextWidth || id == uiImageButtonTextHeight)
    {
        button.repaint();
    }
    else if (id == uiButtonRepeat)
    {
        if ((bool) getProperty (id))
        {
            // Listening to the inner button is what brings its presses to mouseDown. False leaves
            // out events from the button's children.
            button.addMouseListener (this, false);
        }
        else
        {
            button.removeMouseListener (this);
            // Removing the listener only prevents new repeats; one already running because the
            // button is held has to be stopped as well.
            stopRepeat();
        }
    }
    else
    {
        return false;
    }

    return true;
}
