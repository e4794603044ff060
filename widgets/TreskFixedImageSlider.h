#pragma once

#include "widgets/TreskSliderWidget.h"

/** The film-strip slider over a list of entries (uiFixedImageSlider): the
    frames of an image resource drawn for the positions of
    uiFixedSliderContent; its value is the entry's index, its texts the
    entries' texts and its MIDI value the entry's number. It hands its value
    to the modulator in edit mode too. */
class TreskFixedImageSlider : public TreskSliderWidget
{
public:
    explicit TreskFixedImageSlider (TreskModulator& owner);

    /** Registers the script class of the widget. */
    static void wrapForLua (lua_State* L);

    void paint (juce::Graphics&) override {}

    /** The internal slider; the type's own member, which its script class binds. */
    juce::Slider* getOwnedSlider() noexcept { return slider.get(); }

protected:
    bool handleTypeProperty (const juce::Identifier& property) override;

private:
    JUCE_DECLARE_NON_COPYABLE (TreskFixedImageSlider)
};
