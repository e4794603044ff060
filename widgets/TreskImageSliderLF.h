#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

class TreskComponent;
class TreskPanelResource;

/** A film strip: one image holding equally sized frames, stacked (vertical)
    or side by side, one frame per slider position. It cuts the frames when
    it is given the image and draws the frame that a slider's value picks. */
class TreskFilmStripPainter
{
public:
    TreskFilmStripPainter() = default;

    /** The same defaults, then the image with no frame cut. */
    explicit TreskFilmStripPainter (const juce::Image& image);

    virtual ~TreskFilmStripPainter() = default;

    /** Cuts the frames of this size along the current orientation. A null
        image empties the frames and the frame size but keeps the stored
        image and lastFrame; a size of 0 or less along the strip cuts none. */
    void setImage (const juce::Image& newImage, int newFrameWidth, int newFrameHeight);

    /** The frame the slider's value picks; empty when there is none. */
    juce::Rectangle<int> getFrameForSlider (const juce::Slider& slider) const;

    /** The picked frame drawn into the area with the placement; nothing
        without a frame. */
    void paintSlider (juce::Graphics& g, int x, int y, int width, int height, const juce::Slider& slider) const;

    juce::Image image;
    std::vector<juce::Rectangle<int>> frames;
    int frameWidth = 0;
    int frameHeight = 0;
    int lastFrame = -1;
    int placement = juce::RectanglePlacement::stretchToFit;
    bool vertical = true;
};

/** The look of the film-strip sliders: the frame for the value instead of a
    track and a thumb, and the value box in the widget's font, justification
    and colours. Owned by the widget it is made for. */
class TreskImageSliderLF : public TreskFilmStripPainter,
                           public juce::LookAndFeel_V4
{
public:
    explicit TreskImageSliderLF (TreskComponent& widget);

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    void drawLinearSliderBackground (juce::Graphics&, int, int, int, int, float, float, float,
                                     juce::Slider::SliderStyle, juce::Slider&) override {}

    void drawLinearSliderThumb (juce::Graphics&, int, int, int, int, float, float, float,
                                juce::Slider::SliderStyle, juce::Slider&) override {}

    juce::Label* createSliderTextBox (juce::Slider& slider) override;

    TreskComponent& getWidget() const noexcept { return widget; }

    //==========================================================================
    // The film strip the widget's properties describe.

    /** The image of the panel resource uiImageSliderResource names; null for
        "-- None", an unknown name or data that is no image. */
    juce::Image findFilmStrip() const;

    /** setImage with resourceImageWidth and resourceImageHeight. */
    void cutFrames (const juce::Image& filmStrip);

    /** placement := resourceImagePaintMode. */
    void readPlacement();

    /** vertical := resourceImageOrientation; the frames stay as they are. */
    void readOrientation();

    /** Whether a resource of the list is the one uiImageSliderResource names. */
    bool namesFilmStrip (const juce::Array<TreskPanelResource*>& resources) const;

private:
    TreskComponent& widget;

    JUCE_DECLARE_NON_COPYABLE (TreskImageSliderLF)
};
