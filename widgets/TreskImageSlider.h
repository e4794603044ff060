#pragma once

#include "widgets/TreskSliderWidget.h"

/** The continuous slider drawn from a film strip (uiImageSlider): an image
    resource of the panel cut into frames, one per position, the frame
    following the value. Its range is its own uiSliderMin, uiSliderMax and
    uiSliderInterval; it hands whole values to the modulator, in edit mode
    too. */
class TreskImageSlider : public TreskSliderWidget,
                         public juce::SettableTooltipClient
{
public:
    explicit TreskImageSlider (TreskModulator& owner);

    /** Registers the script class of the widget. */
    static void wrapForLua (lua_State* L);

    void paint (juce::Graphics&) override {}

    /** The internal slider; the type's own member, which its script class binds. */
    juce::Slider* getOwnedSlider() noexcept { return slider.get(); }

protected:
    bool handleTypeProperty (const juce::Identifier& property) override;

private:
    JUCE_DECLARE_NON_COPYABLE (TreskImageSlider)
};
