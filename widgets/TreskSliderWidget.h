#pragma once

#include "panel/TreskValueMap.h"
#include "widgets/TreskComponent.h"
#include "widgets/TreskSliderCore.h"
#include "widgets/TreskSliderFilmStrip.h"
#include "widgets/TreskSliderInternal.h"
#include "widgets/TreskSliderLookAndFeel_V2.h"
#include "widgets/TreskSliderLookAndFeel_V4.h"

/** The base of the four slider widgets: the framework slider inside, the
    core that applies the shared properties, the widget's own looks, the
    film strip of the image types and the entries of the fixed types, and
    the forwarding of values, notifications, mouse, layout and work to
    them. Where the types differ in values the kind picks the row, as in
    the core; each type says what else differs: how it sets the slider up,
    its own properties and how it builds its value box. */
class TreskSliderWidget : public TreskComponent,
                          public juce::Slider::Listener
{
public:
    ~TreskSliderWidget() override;

    void setComponentValue (double newValue, bool sendChangeMessage = false) override;

    /** The slider's value; whole for all but the plain slider (+ 0.0 makes a
        truncated -0.5 read 0, not -0). */
    double getComponentValue() override;

    /** The range's end, whole for the image slider; the fixed types' last
        entry index. */
    double getComponentMaxValue() override;

    /** The whole value; the fixed types' entry number at it. */
    int getComponentMidiValue() override;

    /** The value in the stream's default form (64, 0.25, 1.23457e+06); the
        fixed types' entry text. */
    juce::String getComponentText() override;

    /** The fixed types: the text of the entry at the value's index, empty
        when there is none. */
    juce::String getTextForValue (double value) override;

    /** A script's look reaches the internal slider only by inheritance. */
    void customLookAndFeelChanged (juce::LookAndFeel*) override {}

    /** The image types load their film strip again when the list holds its
        resource. */
    void reloadResources (juce::Array<TreskPanelResource*> resources) override;

    void sliderValueChanged (juce::Slider* source) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override;

    /** The type's own properties, then the film strip's, then the shared
        ones; anything else goes to the component. */
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    juce::Slider* getOwnedSlider() noexcept { return slider.get(); }

    /** The widget's own slider looks, each made when first used. */
    TreskSliderLookAndFeel_V2& getSliderLookAndFeelV2();
    TreskSliderLookAndFeel_V4& getSliderLookAndFeelV4();

    /** The entries of the fixed types (empty for the others). */
    TreskValueMap& getValueMap() noexcept { return valueMap; }

    /** The image types: their film strip's look and image, and the load of
        the resource's image into the look. */
    TreskImageSliderLF& getImageLookAndFeel() noexcept { return getFilmStripParts().getLookAndFeel(); }
    const juce::Image& getFilmStrip() const noexcept { return getFilmStripParts().getImage(); }
    void loadFilmStrip() { getFilmStripParts().load(); }

protected:
    TreskSliderWidget (TreskModulator& owner, TreskSliderCore::Kind kind);

    /** The film strip's load or cut, then the slider's look rebuilt, then
        the component's work. */
    void performWork (juce::uint32 work) override;

    /** Applies a property of the type's own; false when it is none. */
    virtual bool handleTypeProperty (const juce::Identifier& property) = 0;

    bool hasEntries() const noexcept;

    /** Present for the image types only. */
    TreskSliderFilmStrip& getFilmStripParts() noexcept { jassert (filmStrip != nullptr); return *filmStrip; }
    const TreskSliderFilmStrip& getFilmStripParts() const noexcept { jassert (filmStrip != nullptr); return *filmStrip; }

    TreskValueMap valueMap;

private:
    const TreskSliderCore::Kind kind;
    std::unique_ptr<TreskSliderLookAndFeel_V2> lookAndFeelV2;
    std::unique_ptr<TreskSliderLookAndFeel_V4> lookAndFeelV4;
    std::unique_ptr<TreskSliderFilmStrip> filmStrip;

protected:
    std::unique_ptr<TreskSliderInternal> slider;   // after the looks: deleted first
    TreskSliderCore core;

    JUCE_DECLARE_NON_COPYABLE (TreskSliderWidget)
};
