/*
 * Shows a slider as a picture: one image is cut into equal frames, and the frame that belongs to
 * the slider's value is drawn in place of a track and a thumb. The widget's properties give the
 * image, the frame size, the orientation and the placement; they are copied into the painter's
 * fields, which drawing reads. The orientation has to be read before the frames are cut, since
 * cutting lays the rectangles out along it, while the placement counts only when a frame is drawn.
 */
#include "widgets/TreskImageSliderLF.h"

#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelResourceManager.h"
#include "widgets/TreskComponent.h"
#include "widgets/TreskSliderDrawing.h"

#include <cmath>
#include <limits>

namespace
{
    /** The number in single precision; beyond its range an infinity. */
    float toSingle (double value) noexcept
    {
        // The limits are compared in double, because converting a number outside float's range is
        // undefined in C++.
        constexpr double largest = (double) std::numeric_limits<float>::max();

        if (value != value)
            return std::numeric_limits<float>::quiet_NaN();
        if (value > largest)
            return std::numeric_limits<float>::infinity();
        if (value < -largest)
            return -std::numeric_limits<float>::infinity();

        return (float) value;
    }

    /** The nearest integer, halves going to the even neighbour. */
    float nearestEven (float value) noexcept { return std::nearbyint (value); }
}

//==============================================================================
TreskFilmStripPainter::TreskFilmStripPainter (const juce::Image& newImage)
{
    if (! newImage.isNull())
        setImage (newImage, -1, -1);
}

// Turns the strip into rectangles and copies no pixels. A vertical strip 64 wide and 650 high with
// 64 x 64 frames gives 650 / 64 = 10 frames and lastFrame 9; the 10 pixels left over belong to no
// frame.
void TreskFilmStripPainter::setImage (const juce::Image& newImage, int newFrameWidth, int newFrameHeight)
{
    frames.clear();

    // The old image and lastFrame may stay because getFrameForSlider tests for empty frames first,
    // so nothing is drawn from them.
    if (newImage.isNull())
    {
        frameWidth = 0;
        frameHeight = 0;
        return;
    }

    frameWidth = newFrameWidth;
    frameHeight = newFrameHeight;
    image = newImage;

    const int along = vertical ? frameHeight : frameWidth;
    const int length = vertical ? image.getHeight() : image.getWidth();
    const int count = along > 0 ? length / along : 0;

    frames.reserve ((size_t) juce::jmax (0, count));

    for (int i = 0; i < count; ++i)
        frames.push_back (vertical ? juce::Rectangle<int> (0, i * frameHeight, frameWidth, frameHeight)
                                   : juce::Rectangle<int> (i * frameWidth, 0, frameWidth, frameHeight));

    lastFrame = (int) frames.size() - 1;
}

juce::Rectangle<int> TreskFilmStripPainter::getFrameForSlider (const juce::Slider& slider) const
{
    if (frames.empty())
        return {};

    // One frame stands for every value: the step is infinite.
    if (lastFrame == 0)
        return frames.front();

    const float lo = toSingle (slider.getMinimum());
    const float hi = toSingle (slider.getMaximum());
    const float v = toSingle (slider.getValue());
    const float range = std::abs (lo) + std::abs (hi);
    // lastFrame is at least 1 here, as no frame and a single frame have both returned above.
    const float step = range / (float) lastFrame;

    float index = 0.0f;

    // A range across zero is shifted by half its width: from -5 to 5 with 11 frames, -5 gives (-5
    // + 5) / 1 = 0 and 5 gives frame 10. A range of 0 to 0 matches no branch and keeps frame 0.
    if (lo < 0.0f && 0.0f < hi)
        index = nearestEven ((v + range / 2.0f) / step);
    else if (lo == 0.0f && 0.0f < hi)
        index = std::abs (nearestEven (v / step));
    else if (0.0f < lo && 0.0f < hi)
        index = nearestEven (v / step);
    else if (lo < 0.0f && hi == 0.0f)
        index = nearestEven ((v + range) / step);
    else if (0.0f < lo && hi == 0.0f)
        index = nearestEven (std::abs (v - range) / step);

    // Huge ranges give quotients that are no number at all.
    if (! (index >= 0.0f && index < (float) frames.size()))
        return {};

    // The cast needs the test above: index is now a whole number from 0 to the last frame, and
    // never a NaN.
    return frames[(size_t) index];
}

void TreskFilmStripPainter::paintSlider (juce::Graphics& g, int x, int y, int width, int height,
                                         const juce::Slider& slider) const
{
    if (image.isNull())
        return;

    const auto frame = getFrameForSlider (slider);
    if (frame.isEmpty())
        return;

    // The clipped image refers to the strip's own pixels, so no frame is copied for a repaint.
    g.drawImageWithin (image.getClippedImage (frame), x, y, width, height, juce::RectanglePlacement (placement), false);
}

//==============================================================================
TreskImageSliderLF::TreskImageSliderLF (TreskComponent& w) : widget (w)
{
}

// The position arguments go unused: the frame follows from the slider's value and range alone, so
// the linear and rotary styles show the same picture.
void TreskImageSliderLF::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float, float, float,
                                           juce::Slider::SliderStyle, juce::Slider& slider)
{
    paintSlider (g, x, y, width, height, slider);
}

void TreskImageSliderLF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float, float, float,
                                           juce::Slider& slider)
{
    paintSlider (g, x, y, width, height, slider);
}

juce::Label* TreskImageSliderLF::createSliderTextBox (juce::Slider& slider)
{
    return TreskSliderDrawing::createSliderTextBox (slider, widget.getObjectTree(), &widget);
}

//==============================================================================
juce::Image TreskImageSliderLF::findFilmStrip() const
{
    const auto name = widget.getProperty (TreskIds::uiImageSliderResource).toString();
    if (name.isEmpty() || name == "-- None")
        return {};

    // An unknown name ends as a null image, which setImage answers by dropping the frames.
    auto* resource = widget.getOwnerPanel().getResourceManager().getResource (name);
    return resource != nullptr ? resource->asImage() : juce::Image();
}

// Uses the vertical flag as it stands, so readOrientation must have run before it.
void TreskImageSliderLF::cutFrames (const juce::Image& filmStrip)
{
    setImage (filmStrip, TreskNumbers::toInt (widget.getProperty (TreskIds::resourceImageWidth), 0),
              TreskNumbers::toInt (widget.getProperty (TreskIds::resourceImageHeight), 0));
}

void TreskImageSliderLF::readPlacement()
{
    // Every placement flag lies in the lowest ten bits.
    placement = TreskNumbers::toInt (widget.getProperty (TreskIds::resourceImagePaintMode),
                                     juce::RectanglePlacement::centred, 0, 1023);
}

// Must be followed by a new cut, as TreskImageSlider::handleTypeProperty does by requesting
// workCut; until then the frames keep the old direction.
void TreskImageSliderLF::readOrientation()
{
    vertical = (bool) widget.getProperty (TreskIds::resourceImageOrientation);
}

// Compares names and not pointers, so a resource object that was replaced under the same name
// still matches.
bool TreskImageSliderLF::namesFilmStrip (const juce::Array<TreskPanelResource*>& resources) const
{
    const auto name = widget.getProperty (TreskIds::uiImageSliderResource).toString();

    for (auto* resource : resources)
        if (resource != nullptr && resource->getName() == name)
            return true;

    return false;
}
