#pragma once

#include "widgets/TreskComponent.h"
#include "widgets/TreskSliderCore.h"
#include "widgets/TreskSliderFilmStrip.h"
#include "widgets/TreskSliderInternal.h"

/** The continuous slider drawn from a film strip (uiImageSlider): an image
    resource of the panel cut into frames, one per position, the frame
    following the value. Its range is its own uiSliderMin, uiSliderMax and
    uiSliderInterval; it hands whole values to the modulator, in edit mode
    too. */
class TreskImageSlider : public TreskComponent,
                         public juce::SettableTooltipClient,
                         public juce::Slider::Listener
{
public:
    explicit TreskImageSlider (TreskModulator& owner);
    ~TreskImageSlider() override;

    /** Registers the script class of the widget. */
    static void wrapForLua (lua_State* L);

    void setComponentValue (double newValue, bool sendChangeMessage = false) override;
    double getComponentValue() override;
    double getComponentMaxValue() override;
    int getComponentMidiValue() override;

    /** The whole value in the stream's default form: 64. */
    juce::String getComponentText() override;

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

protected:
    void performWork (juce::uint32 work) override;

private:
    void applyTextBoxLook();

    TreskSliderFilmStrip filmStrip;
    std::unique_ptr<TreskSliderInternal> slider;   // after the look: deleted first
    TreskSliderCore core;

    JUCE_DECLARE_NON_COPYABLE (TreskImageSlider)
};
