#pragma once

#include "widgets/TreskSliderWidget.h"

/** The slider over a list of entries (uiFixedSlider): its positions are the
    lines of uiFixedSliderContent, its value is the entry's index, its texts
    the entries' texts and its MIDI value the entry's number. It hands its
    value to the modulator in edit mode too. */
class TreskFixedSlider : public TreskSliderWidget,
                         public juce::SettableTooltipClient
{
public:
    explicit TreskFixedSlider (TreskModulator& owner);

    /** Registers the script class of the widget. */
    static void wrapForLua (lua_State* L);

    void paint (juce::Graphics&) override {}

    /** The internal slider; the type's own member, which its script class binds. */
    juce::Slider* getOwnedSlider() noexcept { return slider.get(); }
    TreskValueMap& getValueMap() noexcept { return valueMap; }

protected:
    bool handleTypeProperty (const juce::Identifier& property) override;

private:
    void applyContent();
    void applyTextBoxLook();

    JUCE_DECLARE_NON_COPYABLE (TreskFixedSlider)
};
