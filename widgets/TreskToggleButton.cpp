/*
 * Shows an on/off state with a framework button and keeps it in step with a modulator's processor.
 * A click reaches buttonClicked, which passes 1 or 0 to setComponentValue; that informs the
 * panel's radio group handling, sets the button silently and hands the value to the processor.
 * MIDI numbers take a like path once the value map has turned them into an index. Changes of look,
 * colours and values can be recorded as work bits, which performWork carries out in that order.
 * Default colours come from one framework look that living toggles share.
 */
#include "widgets/TreskToggleButton.h"

#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "foundation/TreskShownText.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel_editor/TreskPanelEditor.h"
#include "widgets/TreskClickStep.h"
#include "widgets/TreskColourIds.h"

#include <cmath>

namespace
{
    /** The framework's V4 look with its own default scheme, made once for
        all toggles alive at a time. */
    std::shared_ptr<juce::LookAndFeel_V4> sharedDefaultColours()
    {
        // Weak, so the look dies with the last toggle instead of lasting until static destruction,
        // when the framework may already be shut down. The next toggle finds the pointer expired
        // and makes a new look.
        static std::weak_ptr<juce::LookAndFeel_V4> shared;

        auto look = shared.lock();
        if (look == nullptr)
        {
            look = std::make_shared<juce::LookAndFeel_V4>();
            shared = look;
        }
        return look;
    }
}

//==============================================================================
TreskToggleButton::TreskToggleButton (TreskModulator& m)
    : TreskComponent (m),
      defaultColours (sharedDefaultColours())
{
    using namespace TreskIds;

    button.setButtonText ("Button");
    addInternalComponent (&button);
    button.addListener (this);
    button.setBufferedToImage (true);

    // Each write runs the property handling, as a later edit would; while the
    // widget is built the handling only records what to apply at the end.
    auto set = [this] (const juce::Identifier& id, const juce::var& v) { componentTree.setProperty (id, v, nullptr); };

    set (uiToggleButtonText, "Button");
    set (uiButtonTrueValue, 1);
    set (uiButtonFalseValue, 0);
    owner.setProperty (modulatorMax, 1, false);
    owner.setProperty (modulatorMin, 0, false);
    set (uiButtonLookAndFeel, "Default");
    set (uiButtonLookAndFeelIsCustom, false);

    // An absent editor counts as none of the old looks, so the dark V4 colours are written.
    auto* editor = getOwnerPanel().getEditor (true);
    const auto panelLook = editor != nullptr ? editor->getProperty (uiPanelLookAndFeel).toString() : juce::String();

    if (panelLook == "V3" || panelLook == "V2" || panelLook == "V1")
    {
        set (uiButtonTextColourOn, "0xff000000");
        set (uiButtonColourOff, "0xff0000ff");
        set (uiToggleButtonFocusOutline, "0x00000000");
        set (uiToggleButtontickColour, "0x00000000");
    }
    else
    {
        writeDefaultColours (panelLook == "V4 Light");
    }

    setSize (88, 48);
    set (uiButtonLookAndFeelIsCustom, false);
}

TreskToggleButton::~TreskToggleButton()
{
    componentTree.removeListener (this);
    button.removeListener (this);
    namedLook.release (*this);
}

//==============================================================================
void TreskToggleButton::show (bool on)
{
    // Silent, since a notification would come back through buttonClicked and set the value a
    // second time.
    button.setToggleState (on, juce::dontSendNotification);
}

void TreskToggleButton::setComponentValue (double newValue, bool sendChangeMessage)
{
    // NaN compares unequal to zero and would switch the toggle on.
    if (! std::isfinite (newValue))
        return;

    // Called before show, so a value from elsewhere passes on the old state. On a click the button
    // has already switched, and the new state is passed.
    getOwnerPanel().handleRadioGroupChange (this, button.getToggleState());
    show (newValue != 0.0);

    if (sendChangeMessage)
        owner.getProcessor().setValueGeneric ({ newValue, changedByGUI }, true, false);
}

void TreskToggleButton::setComponentMidiValue (int newValue, bool sendChangeMessage)
{
    getOwnerPanel().handleRadioGroupChange (this, button.getToggleState());

    // With 10 for off and 127 for on, 127 gives index 1: the button lights, and the processor
    // receives 1, not 127.
    const int index = valueMap.getIndexForValue (newValue);
    show (index != 0);

    // The processor maps indices through the same list; a value no entry
    // carries has no index to hand over.
    if (sendChangeMessage && index >= 0)
        owner.getProcessor().setValueGeneric ({ (double) index, changedByGUI }, true, false);
}

double TreskToggleButton::getComponentValue()
{
    return button.getToggleState() ? 1.0 : 0.0;
}

int TreskToggleButton::getComponentMidiValue()
{
    // The reverse of setComponentMidiValue: with 10 and 127 as the pair, a lit button reports 127.
    return valueMap.getMappedValue (button.getToggleState() ? 1 : 0);
}

bool TreskToggleButton::getToggleState()
{
    return button.getToggleState();
}

void TreskToggleButton::setToggleState (bool state, bool sendNotification)
{
    // With a notification, a changed state runs buttonClicked and can so reach the processor;
    // without one only the button changes.
    button.setToggleState (state, sendNotification ? juce::sendNotification : juce::dontSendNotification);
}

void TreskToggleButton::click()
{
    // The framework posts the click as a message, so this returns before the state has changed.
    button.triggerClick();
}

void TreskToggleButton::buttonClicked (juce::Button* clicked)
{
    if (clicked != &button || ! TreskClickStep::begin (*this, &button, button.getToggleState()))
        return;

    setComponentValue (button.getToggleState() ? 1.0 : 0.0, true);
}

void TreskToggleButton::resized()
{
    TreskComponent::resized();
    button.setBounds (0, 0, getWidth(), getHeight());
}

//==============================================================================
void TreskToggleButton::applyColours()
{
    using namespace TreskIds;
    auto colour = [this] (const juce::Identifier& id) { return colourFromText (getProperty (id).toString()); };

    TreskColourIds::set (button, juce::ToggleButton::textColourId, colour (uiButtonTextColourOn));
    TreskColourIds::set (button, juce::TextButton::buttonColourId, colour (uiButtonColourOff));
    TreskColourIds::set (button, juce::ToggleButton::tickColourId, colour (uiToggleButtontickColour));
    // One property feeds two colours: the framework's V4 look draws the frame of the tick box in
    // the disabled tick colour.
    TreskColourIds::set (button, juce::ToggleButton::tickDisabledColourId, colour (uiToggleButtonFocusOutline));
    TreskColourIds::set (button, juce::TextEditor::focusedOutlineColourId, colour (uiToggleButtonFocusOutline));
}

void TreskToggleButton::applyValues()
{
    using namespace TreskIds;

    // Made afresh, so the list of numbers holds these two only.
    const int index = valueMap.getCurrentNonMappedValue();
    valueMap.clear();
    // Index 0 must stay off and 1 on, as the MIDI methods above read them so.
    valueMap.setPair (0, TreskNumbers::toInt (getProperty (uiButtonFalseValue), 0), {});
    valueMap.setPair (1, TreskNumbers::toInt (getProperty (uiButtonTrueValue), 1), {});
    valueMap.setCurrentNonMappedValue (index);
    owner.getProcessor().setValueMapCopy (valueMap);
}

void TreskToggleButton::writeDefaultColours (bool lightLook)
{
    using namespace TreskIds;
    auto set = [this] (const juce::Identifier& id, const juce::var& v) { setProperty (id, v, false); };

    if (lightLook)
    {
        set (uiButtonTextColourOn, "0xff000000");
        set (uiButtonColourOff, "0x80000000");
        set (uiToggleButtonFocusOutline, "0x60000000");
        set (uiToggleButtontickColour, "0xff000000");
        return;
    }

    const auto text = defaultColours->findColour (juce::ToggleButton::textColourId);
    set (uiButtonTextColourOn, text.toString());
    // The alpha is replaced, not multiplied: 178 of 255 is about 70 percent, so ffffffff becomes
    // b2ffffff. These texts carry no 0x, unlike the fixed ones.
    set (uiButtonColourOff, text.withAlpha ((juce::uint8) 178).toString());
    set (uiToggleButtonFocusOutline,
         defaultColours->findColour (juce::ToggleButton::tickDisabledColourId).withAlpha ((juce::uint8) 128).toString());
    set (uiToggleButtontickColour, defaultColours->findColour (juce::ToggleButton::tickColourId).toString());
}

void TreskToggleButton::storeDefaultColours()
{
    // While a saved widget is restored, its own colours must not be overwritten by the defaults.
    if (isRestoring())
        return;

    using namespace TreskIds;
    setProperty (componentLabelColour, defaultColours->findColour (juce::Label::textColourId).toString());
    writeDefaultColours (getProperty (uiButtonLookAndFeel).toString() == "V4 Light");
    setProperty (uiButtonLookAndFeelIsCustom, false);
    refreshActiveSidebar();
}

void TreskToggleButton::performWork (juce::uint32 work)
{
    // The look goes first; the colours are then set on the button itself, where they take
    // precedence over those of its look.
    if ((work & workToggleLook) != 0)
        namedLook.apply (*this, getProperty (TreskIds::uiButtonLookAndFeel).toString());

    if ((work & workToggleColours) != 0)
        applyColours();

    if ((work & workToggleValues) != 0)
        applyValues();

    TreskComponent::performWork (work);
}

void TreskToggleButton::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    if (tree != componentTree)
        return;

    using namespace TreskIds;
    const WorkBatch batch (*this);

    if (id == componentRadioGroupId)
    {
        // A lit toggle could otherwise join a group that already has one on. The processor is not
        // told.
        show (false);
        TreskComponent::valueTreePropertyChanged (tree, id);
        return;
    }

    if (id == uiButtonLookAndFeel)
    {
        if (isRestoring())
            requestWork (workToggleLook);
        else
            namedLook.apply (*this, getProperty (id).toString());

        // Cleared before the test below: outside a restore, choosing Default resets the colours,
        // whereas another look keeps colours marked as custom.
        if (getProperty (id).toString() == "Default")
            setProperty (uiButtonLookAndFeelIsCustom, false);

        if (! (bool) getProperty (uiButtonLookAndFeelIsCustom))
            storeDefaultColours();
    }
    else if (id == uiButtonTextColourOn || id == uiButtonColourOff || id == uiToggleButtontickColour
             || id == uiToggleButtonFocusOutline)
    {
        requestWork (workToggleColours);
    }
    else if (id == uiToggleButtonText)
    {
        // The button gets the shortened text; the property keeps the whole.
        button.setButtonText (TreskShownText::of (getProperty (id).toString()));
    }
    else if (id == uiButtonTrueValue || id == uiButtonFalseValue)
    {
        requestWork (workToggleValues);
    }
    else
    {
        TreskComponent::valueTreePropertyChanged (tree, id);
        return;
    }

    if (! isRestoring())
        requestWork (workLayout);
}
