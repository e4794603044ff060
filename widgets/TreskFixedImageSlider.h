#pragma once

#include "panel/TreskValueMap.h"
#include "widgets/TreskComponent.h"
#include "widgets/TreskSliderCore.h"
#include "widgets/TreskSliderFilmStrip.h"
#include "widgets/TreskSliderInternal.h"

/** The film-strip slider over a list of entries (uiFixedImageSlider): the
    frames of an image resource drawn for the positions of
    uiFixedSliderContent; its value is the entry's index, its texts the
    entries' texts and its MIDI value the entry's number. It hands its value
    to the modulator in edit mode too. */
class TreskFixedImageSlider : public TreskComponent,
                              public juce::Slider::Listener
{
public:
    explicit TreskFixedImageSlider (TreskModulator& owner);
    ~TreskFixedImageSlider() override;

    /** Registers the script class of the widget. */
    static void wrapForLua (lua_State* L);

    void setComponentValue (double newValue, bool sendChangeMessage = false) override;
    double getComponentValue() override;
    double getComponentMaxValue() override;
    int getComponentMidiValue() override;
    juce::String getComponentText() override;

    /** The text of the entry at the value's index; empty when there is none. */
    juce::String getTextForValue (double value) override;

    void customLookAndFeelChanged (juce::LookAndFeel*) override {}

    /** Loads the film strip again when the list holds its resource. */
    void reloadResources (juce::Array<TreskPanelResource*> resources) override;

    /** Looks the resource up and gives its image to the look. */
    void loadFilmStrip();

    void sliderValueChanged (juce::Slider* source) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics&) override {}
    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    juce::Slider* getOwnedSlider() noexcept { return slider.get(); }
    TreskImageSliderLF& getImageLookAndFeel() noexcept { return filmStrip.getLookAndFeel(); }
    const juce::Image& getFilmStrip() const noexcept { return filmStrip.getImage(); }
    const TreskValueMap& getValueMap() const noexcept { return valueMap; }

protected:
    void performWork (juce::uint32 work) override;

private:
    void applyContent();
    void applyTextBoxLook();

    TreskValueMap valueMap;
    TreskSliderFilmStrip filmStrip;
    std::unique_ptr<TreskSliderInternal> slider;   // after the look: deleted first
    TreskSliderCore core;

    JUCE_DECLARE_NON_COPYABLE (TreskFixedImageSlider)
};
