#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "widgets/TreskNamedLook.h"

class TreskComponent;
class TreskSliderInternal;

/** What the four slider widgets share, held by each of them: the shared
    uiSlider… properties and their effect on the internal slider, the
    look-and-feel by name, the colour reset, the value road, the internal
    slider's notifications, the spring return and the layout. Where the
    types differ, the kind picks the row. */
class TreskSliderCore
{
public:
    enum class Kind { slider, fixedSlider, imageSlider, fixedImageSlider };

    TreskSliderCore (TreskComponent& widget, TreskSliderInternal& slider, Kind kind);

    /** Tooltip colours from what the widget finds now. */
    void setTooltipColours();

    /** Writes the defaults of a new widget of the kind, in the order its
        tree keeps them; each write runs the widget's property handling, as a
        later edit would. The slider types also take their panel's look. */
    void setDefaultProperties();

    /** Applies a shared property or one of the kind's own range and slider
        colours; false when the property has no row here. */
    bool handleProperty (const juce::Identifier& property);

    void applyLookAndFeelByName();

    /** Rewrites the widget's colour properties from the colours it finds
        (not while it restores); the custom flag ends false. */
    void resetSliderColours();

    /** Shows the value; with sendChangeMessage the shown value (clamped and
        snapped) goes to the modulator as a change from the GUI. A value that
        is not finite is ignored. */
    void setComponentValue (double value, bool sendChangeMessage);

    /** The internal slider's change notification, by kind. */
    void sliderValueChanged (juce::Slider* source);

    /** The Lua mouse-up call (by kind), then the spring return. */
    void mouseUp (const juce::MouseEvent& e);

    /** The internal slider on the widget's content area (not while restoring). */
    void layout();

    bool isEditMode();

    /** Stops using every look-and-feel; called first by the widget's destructor. */
    void release();

    /** The look a new slider takes from its panel: an old panel look (or the
        legacy mode) becomes its uiSliderLookAndFeel; an old panel look gives
        the 64 by 64 size and fixed slider colours, any other the 72 by 96
        size and the colours it finds. The custom flag ends false. */
    void choosePanelLook();

    /** A range end, start or step: a number that is not finite or beyond
        TreskNumbers::maxValue reads as the fallback. */
    double rangeNumber (const juce::Identifier& property, double fallback) const;

    /** The range 0 to the last entry with step 1; a last entry not above 0
        gives the end 0.66, so the framework never gets an empty range. */
    void setEntryRange (int numEntries);

    /** uiSliderDecimalPlaces: the decimals the value box shows. */
    void applyDecimalPlaces();

    /** A slider colour property onto the internal slider; marks the colours
        custom. */
    void applySliderColour (int colourId, const juce::Identifier& property);

    /** uiSliderMin, uiSliderMax and uiSliderInterval onto the slider and the
        modulator (the plain and image types). An unusable number reads as
        the kind's default, and neither a zero plain step nor an empty range
        reaches the framework. */
    void applyRange();

    juce::LookAndFeel* getNamedLookAndFeel() const noexcept { return namedLook.getApplied(); }

private:
    /** Whether the kind takes its range from its own properties (the others
        from their entries), and whether it draws a track and a thumb. */
    bool hasOwnRange() const noexcept { return kind == Kind::slider || kind == Kind::imageSlider; }
    bool drawsTrack() const noexcept { return kind == Kind::slider || kind == Kind::fixedSlider; }

    /** The largest velocity sensitivity, threshold and offset taken. */
    static constexpr double maxVelocityParameter = 65536.0;

    double springValue() const;
    void setSliderValue (double value, juce::NotificationType notification);
    void writeColour (const juce::Identifier& property, int colourId);
    void applyTextBoxStyle();
    void applyVelocity();
    void applyDoubleClick();

    TreskComponent& widget;
    TreskSliderInternal& slider;
    const Kind kind;
    TreskNamedLook namedLook;   // shared with the widgets of the same name

    JUCE_DECLARE_NON_COPYABLE (TreskSliderCore)
};
