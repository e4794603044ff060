#pragma once

#include "panel/TreskValueMap.h"
#include "widgets/TreskComponent.h"
#include "widgets/TreskSliderCore.h"
#include "widgets/TreskSliderInternal.h"
#include "widgets/TreskSliderLookAndFeel_V2.h"

/** The slider over a list of entries (uiFixedSlider): its positions are the
    lines of uiFixedSliderContent, its value is the entry's index, its texts
    the entries' texts and its MIDI value the entry's number. It hands its
    value to the modulator in edit mode too. */
class TreskFixedSlider : public TreskComponent,
                         public juce::SettableTooltipClient,
                         public juce::Slider::Listener
{
public:
    explicit TreskFixedSlider (TreskModulator& owner);
    ~TreskFixedSlider() override;

    /** Registers the script class of the widget. */
    static void wrapForLua (lua_State* L);

    void setComponentValue (double newValue, bool sendChangeMessage = false) override;
    double getComponentValue() override;
    double getComponentMaxValue() override;
    int getComponentMidiValue() override;
    juce::String getComponentText() override;

    /** The text of the entry at the value's index; empty when there is none. */
    juce::String getTextForValue (double value) override;

    /** A script's look reaches the internal slider only by inheritance. */
    void customLookAndFeelChanged (juce::LookAndFeel*) override {}

    void sliderValueChanged (juce::Slider* source) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics&) override {}
    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    juce::Slider* getOwnedSlider() noexcept { return slider.get(); }
    TreskValueMap& getValueMap() noexcept { return valueMap; }

    /** The widget's own V2 slider look, made when first used. */
    TreskSliderLookAndFeel_V2& getSliderLookAndFeelV2();

protected:
    void performWork (juce::uint32 work) override;

private:
    void applyContent();
    void applyTextBoxLook();

    TreskValueMap valueMap;
    std::unique_ptr<TreskSliderLookAndFeel_V2> lookAndFeelV2;
    std::unique_ptr<TreskSliderInternal> slider;   // after the look-and-feel: deleted first
    TreskSliderCore core;

    JUCE_DECLARE_NON_COPYABLE (TreskFixedSlider)
};
