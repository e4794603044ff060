#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

/** Synthetic film strips: frame i is solid (i, 255 - i, blue), so one pixel
    of a drawn frame tells which frame it is (and, by its blue, which
    picture). */
struct TreskFilmStrip
{
    static juce::Colour colourOf (int frame, juce::uint8 blue = 0)
    {
        return juce::Colour ((juce::uint8) frame, (juce::uint8) (255 - frame), blue);
    }

    /** `frames` frames of frameWidth by frameHeight, stacked or side by side. */
    static juce::Image make (int frames, int frameWidth, int frameHeight, bool vertical = true, juce::uint8 blue = 0)
    {
        juce::Image image (juce::Image::ARGB, vertical ? frameWidth : frameWidth * frames,
                           vertical ? frameHeight * frames : frameHeight, true);

        for (int i = 0; i < frames; ++i)
            image.clear (vertical ? juce::Rectangle<int> (0, i * frameHeight, frameWidth, frameHeight)
                                  : juce::Rectangle<int> (i * frameWidth, 0, frameWidth, frameHeight),
                         colourOf (i, blue));
        return image;
    }

    /** The frame a pixel shows (within 2 of a frame colour of that blue), or
        -1 when it shows none. */
    static int frameOf (juce::Colour pixel, juce::uint8 blue = 0)
    {
        const int red = pixel.getRed();
        const bool isFrame = pixel.getAlpha() >= 253 && std::abs (red + pixel.getGreen() - 255) <= 4
                          && std::abs (pixel.getBlue() - blue) <= 2;
        return isFrame ? red : -1;
    }
};
