#pragma once

#include "widgets/TreskComponent.h"
#include "widgets/TreskSliderCore.h"
#include "widgets/TreskSliderInternal.h"
#include "widgets/TreskSliderLookAndFeel_V2.h"
#include "widgets/TreskSliderLookAndFeel_V4.h"

/** The continuous slider (uiSlider): rotary, linear, bar or increment
    buttons over the range of its own uiSliderMin, uiSliderMax and
    uiSliderInterval, which it also gives its modulator. A drag hands the
    value to the modulator, except while the panel is edited. */
class TreskSlider : public TreskComponent,
                    public juce::SettableTooltipClient,
                    public juce::Slider::Listener
{
public:
    explicit TreskSlider (TreskModulator& owner);
    ~TreskSlider() override;

    /** Registers the script class of the widget. */
    static void wrapForLua (lua_State* L);

    void setComponentValue (double newValue, bool sendChangeMessage = false) override;
    double getComponentValue() override;
    double getComponentMaxValue() override;
    int getComponentMidiValue() override;

    /** The value in the stream's default form: 64, 0.25, 1.23457e+06. */
    juce::String getComponentText() override;

    void customLookAndFeelChanged (juce::LookAndFeel* lookAndFeel) override;

    void sliderValueChanged (juce::Slider* source) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    juce::Slider* getOwnedSlider() noexcept { return &slider; }
    /** The widget's own slider looks, each made when first used. */
    TreskSliderLookAndFeel_V2& getSliderLookAndFeelV2();
    TreskSliderLookAndFeel_V4& getSliderLookAndFeelV4();

    /** "V3", "V2" and "V1" are the old looks; every other name is new. */
    static bool isOldLookAndFeelName (const juce::String& name);

protected:
    void performWork (juce::uint32 work) override;

private:
    void applyTextBoxLook();
    void useOwnSliderLookAndFeel();

    std::unique_ptr<TreskSliderLookAndFeel_V2> lookAndFeelV2;
    std::unique_ptr<TreskSliderLookAndFeel_V4> lookAndFeelV4;
    TreskSliderInternal slider;   // after the look-and-feels: destroyed first
    TreskSliderCore core;

    JUCE_DECLARE_NON_COPYABLE (TreskSlider)
};
