#pragma once

#include "widgets/TreskSliderWidget.h"

/** The continuous slider (uiSlider): rotary, linear, bar or increment
    buttons over the range of its own uiSliderMin, uiSliderMax and
    uiSliderInterval, which it also gives its modulator. A drag hands the
    value to the modulator, except while the panel is edited. */
class TreskSlider : public TreskSliderWidget,
                    public juce::SettableTooltipClient
{
public:
    explicit TreskSlider (TreskModulator& owner);

    /** Registers the script class of the widget. */
    static void wrapForLua (lua_State* L);

    void customLookAndFeelChanged (juce::LookAndFeel* lookAndFeel) override;

    /** "V3", "V2" and "V1" are the old looks; every other name is new. */
    static bool isOldLookAndFeelName (const juce::String& name);

protected:
    bool handleTypeProperty (const juce::Identifier& property) override;

private:
    void applyTextBoxLook();
    void useOwnSliderLookAndFeel();

    JUCE_DECLARE_NON_COPYABLE (TreskSlider)
};
