/*
 * Runs a text button that walks through a value list and keeps its look, colours, edges and
 * modulator range in step with the component tree. A property write arrives in
 * handleTypeProperty(), which acts at once or, chiefly while restoring, requests work bits that
 * performWork() later applies in a fixed order. A step goes through stepTo() to
 * setComponentValue(), which updates caption and toggle state and hands the index to the
 * processor. The button's valueMap is a copy of the processor's map, so an index means the same
 * entry on both sides.
 */
#include "widgets/TreskButton.h"

#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "foundation/TreskShownText.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel_editor/TreskPanelEditor.h"
#include "widgets/TreskColourIds.h"

#include <cmath>
#include <utility>

namespace
{
    // Names of panel looks for which the constructor writes fixed colours and a height of 32. The
    // match is exact, so an empty name is not one of them.
    bool isOldLookName (const juce::String& name)
    {
        return name == "V3" || name == "V2" || name == "V1";
    }

    // Pairs a tree property with the button colour it holds, so that reading colours from a look
    // and applying them to the button walk the same table.
    struct ColourRow
    {
        const juce::Identifier& property;
        int colourId;
    };

    // In the order the look's colours are stored.
    const ColourRow buttonColours[] = {
        { TreskIds::uiButtonColourOn, juce::TextButton::buttonOnColourId },
        { TreskIds::uiButtonColourOff, juce::TextButton::buttonColourId },
        { TreskIds::uiButtonTextColourOn, juce::TextButton::textColourOnId },
        { TreskIds::uiButtonTextColourOff, juce::TextButton::textColourOffId },
    };
}

//==============================================================================
TreskButton::TreskButton (TreskModulator& m)
    : TreskListButton (m, button)
{
    using namespace TreskIds;

    addInternalComponent (&button);
    button.addListener (this);
    button.setBufferedToImage (true);

    // Each write runs the property handling, as a later edit would; while the
    // widget is built the handling only records what to apply at the end.
    auto set = [this] (const juce::Identifier& id, const juce::var& v) { componentTree.setProperty (id, v, nullptr); };

    set (uiButtonLookAndFeel, "Default");
    set (uiButtonLookAndFeelIsCustom, false);
    set (uiButtonIsToggle, true);
    set (uiButtonTrueValue, 1);
    set (uiButtonFalseValue, 0);
    set (uiButtonContent, "False\nTrue");
    set (uiButtonRepeat, false);
    set (uiButtonRepeatRate, 100);
    set (uiButtonTriggerOnMouseDown, false);
    set (componentInternalFunction, "-- None");

    auto* editor = getOwnerPanel().getEditor (true);
    // Without an editor the panel counts as not legacy and its look name is empty, so the button
    // keeps "Default" and takes its colours from a look.
    const bool legacy = editor != nullptr && (bool) editor->getProperty (uiPanelLegacyMode);
    const auto panelLook = editor != nullptr ? editor->getProperty (uiPanelLookAndFeel).toString() : juce::String();

    // Legacy mode decides the button's look ahead of the panel's look name, but the size and
    // colours further down go by that name alone.
    if (legacy || panelLook == "V3")
        set (uiButtonLookAndFeel, "V3");
    else if (panelLook == "V2")
        set (uiButtonLookAndFeel, "V2");
    else if (panelLook == "V1")
        set (uiButtonLookAndFeel, "V1");

    if (isOldLookName (panelLook))
    {
        setSize (88, 32);
        set (uiButtonColourOn, "0xff0000ff");
        set (uiButtonColourOff, "0xff4364ff");
        set (uiButtonTextColourOn, "0xff000000");
        set (uiButtonTextColourOff, "0xff454545");
    }
    else
    {
        // The look the widget will draw with: its own by name, else the one it inherits.
        setSize (88, 64);
        // Looked up by name because the build has only recorded which look to apply, so
        // getLookAndFeel() does not give it yet.
        auto* own = namedLook.find (getProperty (uiButtonLookAndFeel).toString());
        auto& look = own != nullptr ? *own : getLookAndFeel();

        for (auto& row : buttonColours)
            set (row.property, look.findColour (row.colourId).toString());
    }

    set (uiButtonConnectedLeft, false);
    set (uiButtonConnectedRight, false);
    set (uiButtonConnectedTop, false);
    set (uiButtonConnectedBottom, false);
    // Written again after the colours, because handling a colour write sets this flag to true.
    set (uiButtonLookAndFeelIsCustom, false);
}

TreskButton::~TreskButton()
{
    // Listening ends first, so no property change reaches a button that is half gone. The look is
    // released while both members are whole; namedLook is declared after button and is therefore
    // destroyed before it.
    stopListening();
    namedLook.release (*this);
}

//==============================================================================
void TreskButton::showIndex (int index)
{
    valueMap.setCurrentNonMappedValue (index);
    button.setButtonText (TreskShownText::of (valueMap.getTextForIndex (index)));
}

void TreskButton::setComponentValue (double newValue, bool sendChangeMessage)
{
    // NaN and infinity leave the shown entry, the toggle state and the modulator as they were.
    if (! std::isfinite (newValue))
        return;

    const int index = TreskNumbers::toInt (newValue, -1);
    showIndex (index);

    if (button.getClickingTogglesState())
    {
        const int trueValue = TreskNumbers::toInt (getProperty (TreskIds::uiButtonTrueValue), 1);
        // The range check comes first, so index -1 or one past the list turns the button off
        // without asking for a mapped value. With a true value of 127, only an entry mapped to 127
        // turns it on.
        const bool on = juce::isPositiveAndBelow (index, valueMap.getMap().size())
                        && valueMap.getMappedValue (index) == trueValue;
        button.setToggleState (on, juce::dontSendNotification);
    }

    if (sendChangeMessage)
        owner.getProcessor().setValueGeneric ({ (double) index, changedByGUI }, true, false);
}

void TreskButton::setComponentText (const juce::String& text)
{
    setComponentValue ((double) valueMap.getNonMappedValue (text), false);
}

void TreskButton::stepTo (int index)
{
    showIndex (index);
    setComponentValue ((double) index, true);
}

void TreskButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == &button && (bool) getProperty (TreskIds::uiButtonTriggerOnMouseDown))
    {
        startRepeat();
        // triggerClick() posts its click as a message, so the click arrives after this handler has
        // returned, with startRepeat() already called.
        button.triggerClick();
    }

    TreskComponent::mouseDown (e);
}

//==============================================================================
void TreskButton::applyLookByName()
{
    namedLook.apply (*this, getProperty (TreskIds::uiButtonLookAndFeel).toString());
}

void TreskButton::applyColours()
{
    for (auto& row : buttonColours)
        TreskColourIds::set (button, row.colourId, colourFromText (getProperty (row.property).toString()));
}

void TreskButton::applyConnectedEdges()
{
    using namespace TreskIds;
    // Built from zero each time, so an edge switched off in the tree drops out; left and top
    // together give 1 | 4 = 5.
    int edges = 0;
    if ((bool) getProperty (uiButtonConnectedLeft))   edges |= juce::Button::ConnectedOnLeft;
    if ((bool) getProperty (uiButtonConnectedRight))  edges |= juce::Button::ConnectedOnRight;
    if ((bool) getProperty (uiButtonConnectedTop))    edges |= juce::Button::ConnectedOnTop;
    if ((bool) getProperty (uiButtonConnectedBottom)) edges |= juce::Button::ConnectedOnBottom;
    button.setConnectedEdges (edges);
}

void TreskButton::applyContent()
{
    auto& processor = owner.getProcessor();
    // The processor takes the text first and the button copies the resulting map, rather than each
    // reading the text for itself.
    auto& map = processor.setValueMap (getProperty (TreskIds::uiButtonContent).toString());
    {
        // The read lock covers just the copy and is free again before the caption and toggle state
        // change.
        const juce::ScopedReadLock sl (processor.getLock());
        valueMap.copyFrom (map);
    }
    // A new list starts at entry 0, and the modulator is not told of it.
    setComponentValue (0.0, false);
}

void TreskButton::applyTrueValue()
{
    // The true value becomes the top of the modulator's range and the false value the bottom: 127
    // and 0 give 0 to 127.
    owner.setProperty (TreskIds::modulatorMax, TreskNumbers::toInt (getProperty (TreskIds::uiButtonTrueValue), 1), false);
}

void TreskButton::applyFalseValue()
{
    owner.setProperty (TreskIds::modulatorMin, TreskNumbers::toInt (getProperty (TreskIds::uiButtonFalseValue), 0), false);
}

void TreskButton::storeLookColours()
{
    // A restore brings its own colours in the tree, which the look's must not overwrite.
    if (isRestoring())
        return;

    setProperty (TreskIds::componentLabelColour, findColour (juce::Label::textColourId).toString());

    for (auto& row : buttonColours)
        setProperty (row.property, findColour (row.colourId).toString());

    // Has to follow the loop, since each colour written there marks the look as custom.
    setProperty (TreskIds::uiButtonLookAndFeelIsCustom, false);
    refreshActiveSidebar();
}

void TreskButton::performWork (juce::uint32 work)
{
    if ((work & workButtonLook) != 0)
        applyLookByName();

    if ((work & workButtonColours) != 0)
        applyColours();

    if ((work & workButtonEdges) != 0)
        applyConnectedEdges();

    // The list must go before the true and false values below, or it could replace the range they
    // set.
    if ((work & workButtonContent) != 0)
        applyContent();

    // The range the true and false values give, when written after the list.
    if (std::exchange (trueAfterContent, false))
        applyTrueValue();
    // The exchange clears the flag as it reads it, so a later pass does not apply the value again.
    if (std::exchange (falseAfterContent, false))
        applyFalseValue();

    TreskComponent::performWork (work);
}

bool TreskButton::handleTypeProperty (const juce::Identifier& id)
{
    using namespace TreskIds;

    if (id == uiButtonContent)
    {
        // A list overrides the values written before it: for true value, list, false value in that
        // order, only the false value is applied afterwards.
        trueAfterContent = falseAfterContent = false;
        if (isRestoring())
            requestWork (workButtonContent);
        else
            applyContent();
    }
    else if (id == uiButtonLookAndFeel)
    {
        if (isRestoring())
            requestWork (workButtonLook);
        else
            applyLookByName();

        if (getProperty (id).toString() == "Default")
            setProperty (uiButtonLookAndFeelIsCustom, false);

        // Colours marked as custom survive a change of look. Otherwise they are read from the new
        // look, which is why it is applied first.
        if (! (bool) getProperty (uiButtonLookAndFeelIsCustom))
            storeLookColours();
    }
    else if (id == uiButtonColourOff || id == uiButtonColourOn || id == uiButtonTextColourOff || id == uiButtonTextColourOn)
    {
        requestWork (workButtonColours);
        setProperty (uiButtonLookAndFeelIsCustom, true);
    }
    else if (id == uiButtonIsToggle)
    {
        // Set at once even while restoring, so that the toggle mode is in place when
        // applyContent() reaches setComponentValue().
        button.setClickingTogglesState ((bool) getProperty (id));
    }
    else if (id == uiButtonConnectedLeft || id == uiButtonConnectedRight || id == uiButtonConnectedTop
             || id == uiButtonConnectedBottom)
    {
        requestWork (workButtonEdges);
    }
    else if (id == uiButtonTrueValue || id == uiButtonFalseValue)
    {
        auto& after = id == uiButtonTrueValue ? trueAfterContent : falseAfterContent;

        if (isRestoring())
        {
            after = true;
            // This bit only asks for a pass of performWork(); the two flags tell which value to
            // apply.
            requestWork (workButtonRange);
        }
        else if (id == uiButtonTrueValue)
        {
            applyTrueValue();
        }
        else
        {
            applyFalseValue();
        }
    }
    else if (id == uiButtonRepeat)
    {
        // Switching repeat off ends a running repeat; switching it on starts nothing here.
        if (! (bool) getProperty (id))
            stopRepeat();
    }
    else
    {
        // False tells the caller that this type did not handle the property. The trigger-on-press
        // setting ends up here too, as mouseDown() reads it at each press.
        return false;
    }

    return true;
}
