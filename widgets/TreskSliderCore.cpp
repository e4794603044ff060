/*
 * Holds the behaviour shared by the four slider kinds, between the widget's properties, the inner
 * framework slider and the modulator. setDefaultProperties writes the starting properties, and
 * handleProperty applies one changed property at a time to the slider. A user's move arrives in
 * sliderValueChanged, goes to the widget's setComponentValue and, through the method of that name
 * here, reaches the modulator as the slider's own clamped value. Changing the look by name can
 * rewrite the colour properties, and the custom flag decides whether it does. release has to run
 * while the widget and the slider still exist.
 */
#include "widgets/TreskSliderCore.h"

#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "foundation/TreskShownText.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel_editor/TreskPanelEditor.h"
#include "widgets/TreskColourIds.h"
#include "widgets/TreskComponent.h"
#include "widgets/TreskComponentFactory.h"
#include "widgets/TreskSlider.h"
#include "widgets/TreskSliderInternal.h"

#include <cmath>

// Only references are kept, so the widget and the slider must outlive this object.
TreskSliderCore::TreskSliderCore (TreskComponent& w, TreskSliderInternal& s, Kind k)
    : widget (w), slider (s), kind (k)
{
}

// The colours found now become the widget's own, so a later change of look no longer alters them.
// The text takes the label's text colour, not the tooltip's.
void TreskSliderCore::setTooltipColours()
{
    widget.setColour (juce::TooltipWindow::textColourId, widget.findColour (juce::Label::textColourId));
    widget.setColour (juce::TooltipWindow::backgroundColourId, widget.findColour (juce::TooltipWindow::backgroundColourId));
    widget.setColour (juce::TooltipWindow::outlineColourId, widget.findColour (juce::TooltipWindow::outlineColourId));
}

//==============================================================================
void TreskSliderCore::setDefaultProperties()
{
    using namespace TreskIds;
    auto& tree = widget.getObjectTree();
    // Writes to the tree directly and without an undo manager, so the defaults cannot be undone.
    auto set = [&tree] (const juce::Identifier& id, const juce::var& v) { tree.setProperty (id, v, nullptr); };
    auto colour = [this] (int colourId) { return widget.findColour (colourId).toString(); };

    const bool image = ! drawsTrack();

    // The range of the entry types comes with their content.
    set (uiSliderMin, 0);
    set (uiSliderMax, hasOwnRange() ? 127 : 1);
    if (hasOwnRange())
    {
        set (uiSliderInterval, 1);
        set (uiSliderDecimalPlaces, 0);
    }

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
    // Each kind gets the same value of false, only at a different place: the tree keeps properties
    // in the order they are first written, so a fixedSlider's order differs here. The value
    // background further down works the same way.
    if (kind == Kind::fixedSlider)
        set (uiSliderPopupBubble, false);
    if (! hasOwnRange())
        set (uiFixedSliderContent, "");
    set (uiSliderLookAndFeel, "Default");
    set (uiSliderLookAndFeelIsCustom, false);
    if (kind != Kind::fixedSlider)
        set (uiSliderPopupBubble, false);
    set (uiSliderStyle, "RotaryVerticalDrag");

    if (image)
    {
        set (uiImageSliderResource, "-- None");
        set (resourceImageWidth, 32);
        set (resourceImageHeight, 32);
        set (resourceImagePaintMode, 36);
        set (resourceImageOrientation, 1);
        if (kind == Kind::fixedImageSlider)
            set (uiSliderIncDecTextColour, colour (juce::Label::textColourId));
    }
    else
    {
        // Has to follow the "Default" name written above, because it may replace it with "V1",
        // "V2" or "V3" to match the panel.
        choosePanelLook();

        set (uiSliderIncDecButtonColour, colour (juce::Slider::backgroundColourId));
        set (uiSliderIncDecTextColour, colour (juce::Label::textColourId));

        set (uiSliderTrackCornerSize, 5);
        set (uiSliderThumbCornerSize, 3);
        set (uiSliderThumbWidth, 0);
        set (uiSliderThumbHeight, 0);
        set (uiSliderThumbFlatOnLeft, false);
        set (uiSliderThumbFlatOnRight, false);
        set (uiSliderThumbFlatOnTop, false);
        set (uiSliderThumbFlatOnBottom, false);
    }

    // Position 4 is the framework's TextBoxBelow, the same place applyTextBoxStyle falls back to.
    set (uiSliderValuePosition, 4);
    set (uiSliderValueWidth, 64);
    set (uiSliderValueHeight, image ? 12 : 10);
    set (uiSliderValueTextJustification, "centred");
    set (uiSliderValueFont, widget.getFontManager().getStringFromFont (juce::Font (12.0f)));
    set (uiSliderValueTextColour, colour (juce::Slider::textBoxTextColourId));
    if (kind == Kind::fixedSlider)
        set (uiSliderValueBgColour, "0x00ffffff");
    set (uiSliderValueHighlightColour, colour (juce::Slider::textBoxHighlightColourId));
    if (kind != Kind::fixedSlider)
        set (uiSliderValueBgColour, "0x00ffffff");
    set (uiSliderValueOutlineColour, "0x00ffffff");

    // Written again at the very end because the handlers of the colours above set this flag to
    // true. A new slider has to start as not custom, or it would keep these colours when a look is
    // chosen by name.
    set (uiSliderLookAndFeelIsCustom, false);
}

// Applies the stored value of one property to the slider. A property that does not suit the kind,
// such as a range without hasOwnRange or a track colour without drawsTrack, falls through to the
// end and gives false, so the caller can tell that nothing was applied here.
bool TreskSliderCore::handleProperty (const juce::Identifier& id)
{
    using namespace TreskIds;
    const auto& value = widget.getProperty (id);

    // A colour set by hand marks the look as custom. applyLookAndFeelByName then keeps it when
    // another look is named, except for "Default", which clears the flag.
    auto textBoxColour = [&] (int colourId)
    {
        TreskColourIds::set (slider, colourId, TreskComponent::colourFromText (value.toString()));
        widget.setProperty (uiSliderLookAndFeelIsCustom, true);
    };

    if (hasOwnRange() && (id == uiSliderMin || id == uiSliderMax || id == uiSliderInterval))
        applyRange();
    else if (hasOwnRange() && id == uiSliderDecimalPlaces)
        applyDecimalPlaces();
    else if (drawsTrack() && id == uiSliderRotaryFillColour)
        applySliderColour (juce::Slider::rotarySliderFillColourId, id);
    else if (drawsTrack() && id == uiSliderRotaryOutlineColour)
        applySliderColour (juce::Slider::rotarySliderOutlineColourId, id);
    else if (drawsTrack() && id == uiSliderTrackColour)
        applySliderColour (juce::Slider::trackColourId, id);
    else if (drawsTrack() && id == uiSliderThumbColour)
        applySliderColour (juce::Slider::thumbColourId, id);
    else if (id == uiSliderStyle)
    {
        const auto style = (juce::Slider::SliderStyle) TreskComponentFactory::sliderStyleFromName (value.toString());
        if (style != slider.getSliderStyle())
            slider.setSliderStyle (style);
    }
    else if (id == uiSliderLookAndFeel)
    {
        applyLookAndFeelByName();
    }
    else if (id == uiSliderValueTextColour)      textBoxColour (juce::Slider::textBoxTextColourId);
    else if (id == uiSliderValueHighlightColour) textBoxColour (juce::Slider::textBoxHighlightColourId);
    else if (id == uiSliderValueBgColour)        textBoxColour (juce::Slider::textBoxBackgroundColourId);
    else if (id == uiSliderValueOutlineColour)   textBoxColour (juce::Slider::textBoxOutlineColourId);
    else if (id == uiSliderValueSuffix)
    {
        slider.setTextValueSuffix (TreskShownText::of (value.toString()));
        slider.sendLookAndFeelChange();
    }
    else if (id == uiSliderValuePosition || id == uiSliderValueWidth || id == uiSliderValueHeight)
    {
        // The framework takes position, width and height in one call, so a change of one applies
        // all three from the properties.
        applyTextBoxStyle();
    }
    else if (id == uiSliderSetNotificationOnlyOnRelease)
    {
        slider.setChangeNotificationOnlyOnRelease ((bool) value);
    }
    else if (id == uiSliderVelocityMode || id == uiSliderVelocityModeKeyTrigger || id == uiSliderVelocitySensitivity
             || id == uiSliderVelocityThreshold || id == uiSliderVelocityOffset)
    {
        applyVelocity();
    }
    else if (id == uiSliderSpringValue)
    {
        // Moves the slider whether or not spring mode is on, and silently: the modulator hears
        // nothing until a return on mouseUp.
        setSliderValue (springValue(), juce::dontSendNotification);
    }
    else if (id == uiSliderSpringMode)
    {
        // Turning the mode on moves the slider to its spring value at once; turning it off leaves
        // the value where it is.
        if ((bool) value)
            setSliderValue (springValue(), juce::dontSendNotification);
    }
    else if (id == uiSliderDoubleClickValue || id == uiSliderDoubleClickEnabled)
    {
        applyDoubleClick();
    }
    else if (id == uiSliderPopupBubble)
    {
        const bool show = (bool) value;
        // The bubble shows both while dragging and while hovering, where it stays for 2000 ms. It
        // is placed inside the panel's editor; if there is none, the framework gives it a desktop
        // window of its own.
        slider.setPopupDisplayEnabled (show, show, widget.getOwnerPanel().getEditor (true), 2000);
    }
    else
    {
        return false;
    }

    return true;
}

void TreskSliderCore::applyTextBoxStyle()
{
    using namespace TreskIds;
    using Slider = juce::Slider;
    const auto size = [this] (const juce::Identifier& id, int fallback)
    {
        return TreskNumbers::toInt (widget.getProperty (id), fallback, 0, TreskNumbers::maxPixels);
    };

    // A missing or unusable width counts as 64, a height as 12.
    slider.setTextBoxStyle (TreskNumbers::toEnum (widget.getProperty (uiSliderValuePosition), Slider::TextBoxBelow,
                                                  Slider::NoTextBox, Slider::TextBoxBelow),
                            false, size (uiSliderValueWidth, 64), size (uiSliderValueHeight, 12));
}

void TreskSliderCore::applyVelocity()
{
    using namespace TreskIds;
    // The mode and its parameters are applied together from the properties, whichever of them
    // changed. With the key trigger on, holding either Ctrl or Alt during a drag swaps between
    // velocity and absolute dragging.
    slider.setVelocityBasedMode ((bool) widget.getProperty (uiSliderVelocityMode));
    slider.setVelocityModeParameters (TreskNumbers::toDouble (widget.getProperty (uiSliderVelocitySensitivity), 1.0,
                                                              0.0, maxVelocityParameter),
                                      TreskNumbers::toInt (widget.getProperty (uiSliderVelocityThreshold), 1, 0,
                                                           (int) maxVelocityParameter),
                                      TreskNumbers::toDouble (widget.getProperty (uiSliderVelocityOffset), 0.0,
                                                              -maxVelocityParameter, maxVelocityParameter),
                                      (bool) widget.getProperty (uiSliderVelocityModeKeyTrigger),
                                      (juce::ModifierKeys::Flags) (juce::ModifierKeys::ctrlModifier
                                                                   | juce::ModifierKeys::altModifier));
}

void TreskSliderCore::applyDoubleClick()
{
    using namespace TreskIds;
    // The Alt modifier adds a second gesture: while the return is enabled, a single click with Alt
    // held goes to the same value as a double click.
    slider.setDoubleClickReturnValue ((bool) widget.getProperty (uiSliderDoubleClickEnabled),
                                      TreskNumbers::toDouble (widget.getProperty (uiSliderDoubleClickValue), 0.0),
                                      juce::ModifierKeys::altModifier);
}

//==============================================================================
void TreskSliderCore::applyLookAndFeelByName()
{
    // Naming "V2" on a slider with custom colours changes the look and keeps the colours; naming
    // "Default" clears the flag first, so resetSliderColours runs.
    namedLook.applyByName (widget, TreskIds::uiSliderLookAndFeel, TreskIds::uiSliderLookAndFeelIsCustom,
                           [this] { resetSliderColours(); });
}

void TreskSliderCore::writeColour (const juce::Identifier& property, int colourId)
{
    widget.setProperty (property, widget.findColour (colourId).toString(), false);
}

void TreskSliderCore::resetSliderColours()
{
    // While restoring, the look's colours would overwrite the stored ones, so nothing is reset.
    if (widget.isRestoring())
        return;

    using namespace TreskIds;
    using S = juce::Slider;

    writeColour (componentLabelColour, juce::Label::textColourId);

    if (drawsTrack())
    {
        writeColour (uiSliderRotaryOutlineColour, S::rotarySliderOutlineColourId);
        writeColour (uiSliderRotaryFillColour, S::rotarySliderFillColourId);
        writeColour (uiSliderThumbColour, S::thumbColourId);
        // The track takes the rotary fill colour rather than the look's track colour, as
        // choosePanelLook does for the newer looks.
        writeColour (uiSliderTrackColour, S::rotarySliderFillColourId);
        writeColour (uiSliderIncDecTextColour, S::textBoxTextColourId);
        writeColour (uiSliderIncDecButtonColour, S::backgroundColourId);
    }

    writeColour (uiSliderValueTextColour, S::textBoxTextColourId);
    writeColour (uiSliderValueHighlightColour, S::textBoxHighlightColourId);

    widget.setProperty (uiSliderValueBgColour, "0x00ffffff", false);
    widget.setProperty (uiSliderValueOutlineColour, "0x00ffffff", false);
    // Cleared only after all the colour writes, since handling those colours sets the flag to
    // true.
    widget.setProperty (uiSliderLookAndFeelIsCustom, false, false);
    widget.refreshActiveSidebar();
}

double TreskSliderCore::springValue() const
{
    return TreskNumbers::toDouble (widget.getProperty (TreskIds::uiSliderSpringValue), 0.0);
}

//==============================================================================
void TreskSliderCore::setSliderValue (double value, juce::NotificationType notification)
{
    // A number that is not finite never equals itself: the framework slider
    // would post change messages to itself for ever.
    if (std::isfinite (value))
        slider.setValue (value, notification);
}

void TreskSliderCore::setComponentValue (double value, bool sendChangeMessage)
{
    if (! std::isfinite (value))
        return;

    // Silent, so the change does not come back through sliderValueChanged and start a loop. On a
    // range of 0 to 127 in steps of 1, 63.6 becomes 64 and 130.4 becomes 127, and that is what the
    // modulator receives below.
    slider.setValue (value, juce::dontSendNotification);

    if (! sendChangeMessage)
        return;

    // The modulator gets what the slider shows, clamped and snapped.
    widget.getOwner().getProcessor().setValueGeneric ({ slider.getValue(), changedByGUI }, false, false);
}

bool TreskSliderCore::isEditMode()
{
    // A panel without an editor counts as not being edited.
    auto* editor = widget.getOwnerPanel().getEditor (true);
    return editor != nullptr && (bool) editor->getProperty (TreskIds::uiPanelEditMode);
}

void TreskSliderCore::sliderValueChanged (juce::Slider* source)
{
    switch (kind)
    {
        case Kind::slider:
            // In edit mode the slider may move, but its value is not passed on. This kind also
            // keeps fractions, which the others cut off.
            if (source != &slider || isEditMode())
                return;
            widget.setComponentValue (slider.getValue(), true);
            break;

        case Kind::imageSlider:
            if (source != &slider)
                return;
            // An image slider with a step of 0 or 0.25 can stop between whole numbers. The
            // fraction is cut towards zero: 5.75 is passed on as 5 and -5.75 as -5.
            widget.setComponentValue (std::trunc (slider.getValue()), true);
            break;

        case Kind::fixedSlider:
        case Kind::fixedImageSlider:
            // The value is an entry's number: a slider still on the framework's
            // range (no entries yet) passes fractions, which would send each
            // number once per fraction.
            widget.setComponentValue (std::trunc (slider.getValue()), true);
            break;
    }
}

void TreskSliderCore::mouseUp (const juce::MouseEvent& e)
{
    // The qualified call runs the base class's version directly. A virtual call could land in an
    // override that leads back here and recurse.
    if (kind != Kind::imageSlider)
        widget.TreskComponent::mouseUp (e);

    // The return notifies synchronously, so it takes the same way through sliderValueChanged as a
    // drag: with a spring value of 64, letting go at 100 sends 64. A slider already at its spring
    // value does not change and sends nothing.
    if ((bool) widget.getProperty (TreskIds::uiSliderSpringMode))
        setSliderValue (springValue(), juce::sendNotificationSync);
}

void TreskSliderCore::layout()
{
    // No bounds are set during a restore, so a layout must follow once it is over.
    if (! widget.isRestoring())
        slider.setBounds (widget.getUsableRect());
}

void TreskSliderCore::release()
{
    // The slider can hold a raw pointer to a look, so it lets go before the widget's shared look
    // is dropped.
    slider.setLookAndFeel (nullptr);
    namedLook.release (widget);
}

//==============================================================================
void TreskSliderCore::choosePanelLook()
{
    using namespace TreskIds;
    auto& tree = widget.getObjectTree();
    auto set = [&tree] (const juce::Identifier& id, const juce::var& v) { tree.setProperty (id, v, nullptr); };

    // Without an editor the look name stays empty: the slider keeps "Default", gets the 72 by 96
    // size and takes its colours from what the widget finds.
    auto* editor = widget.getOwnerPanel().getEditor (true);
    const bool legacy = editor != nullptr && (bool) editor->getProperty (uiPanelLegacyMode);
    const auto panelLook = editor != nullptr ? editor->getProperty (uiPanelLookAndFeel).toString() : juce::String();

    // The name's handler gives the widget that framework look-and-feel (and
    // owns it), so none is made here only to be replaced at once.
    if (legacy || panelLook == "V3")
        set (uiSliderLookAndFeel, "V3");
    else if (panelLook == "V2")
        set (uiSliderLookAndFeel, "V2");
    else if (panelLook == "V1")
        set (uiSliderLookAndFeel, "V1");

    // The old looks get a smaller size and fixed colours instead of the ones found through the
    // widget.
    if (TreskSlider::isOldLookAndFeelName (panelLook))
    {
        widget.setSize (64, 64);
        set (uiSliderRotaryOutlineColour, "0xff0000ff");
        set (uiSliderRotaryFillColour, "0xff0000ff");
        set (uiSliderThumbColour, "0xffff0000");
        set (uiSliderTrackColour, "0xff0f0f0f");
    }
    else
    {
        widget.setSize (72, 96);
        set (uiSliderRotaryOutlineColour, widget.findColour (juce::Slider::rotarySliderOutlineColourId).toString());
        set (uiSliderRotaryFillColour, widget.findColour (juce::Slider::rotarySliderFillColourId).toString());
        set (uiSliderThumbColour, widget.findColour (juce::Slider::thumbColourId).toString());
        set (uiSliderTrackColour, widget.findColour (juce::Slider::rotarySliderFillColourId).toString());
    }
    set (uiSliderLookAndFeelIsCustom, false);
}

double TreskSliderCore::rangeNumber (const juce::Identifier& property, double fallback) const
{
    // Beyond this the span of a range stops being finite and exact: the
    // framework slider would never settle on a value.
    return TreskNumbers::toDouble (widget.getProperty (property), fallback, -TreskNumbers::maxValue,
                                   TreskNumbers::maxValue);
}

void TreskSliderCore::setEntryRange (int numEntries)
{
    // Entries are numbered from 0, so five entries give 0 to 4. With one entry or none the end
    // would not lie above the start, which the framework requires, so it becomes 0.66. The slider
    // can then rest at 0 or 0.66, and sliderValueChanged cuts both to 0 for the fixed kinds.
    const int last = numEntries - 1;
    slider.setRange (0.0, last > 0 ? (double) last : 0.66, 1.0);
}

void TreskSliderCore::applyDecimalPlaces()
{
    // A missing number of places counts as 0. The text is refreshed afterwards because the value
    // itself has not changed.
    slider.setNumDecimalPlacesToDisplay (TreskNumbers::toInt (widget.getProperty (TreskIds::uiSliderDecimalPlaces), 0, 0,
                                                              TreskNumbers::maxDecimalPlaces));
    slider.updateText();
    slider.sendLookAndFeelChange();
}

void TreskSliderCore::applySliderColour (int colourId, const juce::Identifier& property)
{
    // The colour goes on the inner slider, and the flag then protects it from a later look chosen
    // by name, as with the value box colours.
    TreskColourIds::set (slider, colourId, TreskComponent::colourFromText (widget.getProperty (property).toString()));
    widget.setProperty (TreskIds::uiSliderLookAndFeelIsCustom, true);
}

void TreskSliderCore::applyRange()
{
    using namespace TreskIds;
    const bool plain = kind == Kind::slider;
    const double max = rangeNumber (uiSliderMax, plain ? 127.0 : 0.0);
    const double min = rangeNumber (uiSliderMin, 0.0);
    // Not const, because a plain slider's step of 0 is replaced below: a range of 0 to 127 gets a
    // step of 128, so every value snaps to either 0 or 127.
    double interval = rangeNumber (uiSliderInterval, plain ? 1.0 : 0.0);

    // The plain slider's zero step is one step over the whole range; the
    // image slider's moves freely, and its empty range ends 0.66 on.
    if (plain && interval == 0.0)
        interval = std::abs (max - min) + 1.0;

    // A maximum at or below the minimum still needs an end above the start. With both at 10 and a
    // step of 2, the plain slider ends at 10 + 2 * 0.66 = 11.32 and the image slider at 10.66.
    const double end = max > min ? max : min + (plain ? interval : 1.0) * 0.66;
    slider.setRange (min, end, interval);

    auto& owner = widget.getOwner();
    // The modulator gets the limits the slider really uses, not the raw properties, so in that
    // example its maximum is 11.32 or 10.66 and not 10.
    owner.setProperty (modulatorMin, slider.getMinimum(), false);
    owner.setProperty (modulatorMax, slider.getMaximum(), false);
}
