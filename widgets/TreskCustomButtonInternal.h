#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskImageButton;

/** The inner button of an image button: it cuts the film strip into frames
    and draws the frame for the owner's value and the mouse state, with the
    caption in the band the owner's properties give. */
class TreskCustomButtonInternal : public juce::Button
{
public:
    explicit TreskCustomButtonInternal (TreskImageButton& owner);

    /** Cuts the strip into frames of that size, stacked when vertical, else
        side by side; leftover pixels belong to no frame. No image, or a size
        of 0 or less, gives no frames. */
    void setFilmstrip (const juce::Image& image, int frameWidth, int frameHeight);

    /** The frame for the owner's value and this mouse state; empty when the
        strip has no such frame. */
    juce::Rectangle<int> getFrame (bool mouseOver, bool buttonDown) const;

    /** The part of the button the frame is drawn into. */
    juce::Rectangle<int> getImageArea() const;

    /** Where the caption goes beside that image area. */
    juce::Rectangle<int> getCaptionArea (juce::Rectangle<int> imageArea) const;

    void drawCaption (juce::Graphics& g, juce::Rectangle<int> imageArea);
    void paintButton (juce::Graphics& g, bool mouseOver, bool buttonDown) override;
    void resized() override {}

    void setVertical (bool shouldBeVertical) noexcept { vertical = shouldBeVertical; }
    const juce::Array<juce::Rectangle<int>>& getFrames() const noexcept { return frames; }

    /** How many times the strip was cut. */
    int getNumCuts() const noexcept { return numCuts; }

private:
    TreskImageButton& owner;
    int frameHeight = 0, frameWidth = 0;
    juce::Image image;
    juce::Array<juce::Rectangle<int>> frames;
    bool vertical = true;
    int numCuts = 0;

    JUCE_DECLARE_NON_COPYABLE (TreskCustomButtonInternal)
};
