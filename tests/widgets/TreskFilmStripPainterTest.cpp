// The film strip on its own: cutting an image into frames and picking the
// frame a slider's value shows.
#include "TreskFilmStrip.h"
#include "TreskTestHarness.h"

#include "widgets/TreskImageSliderLF.h"

#include <limits>

namespace
{
    // Gives the four numbers as text, such as "0 576 64 64", so one string comparison covers both
    // position and size.
    juce::String rectText (juce::Rectangle<int> r) { return r.toString(); }
}

TEST (TreskFilmStripPainter, CutsWholeFramesAlongTheStrip)
{
    // A count of 0 means the cut yields nothing; first and last are then left empty and never
    // compared.
    struct Row
    {
        const char* what;
        bool vertical;
        int frameWidth, frameHeight;
        size_t count;
        juce::Rectangle<int> first, last;
    };

    // One 64 by 640 image, cut in different ways.
    const Row rows[] = {
        { "stacked 64x64",            true,  64, 64, 10, { 0, 0, 64, 64 }, { 0, 576, 64, 64 } },
        { "stacked 64x60, rest left", true,  64, 60, 10, { 0, 0, 64, 60 }, { 0, 540, 64, 60 } },
        { "side by side 64x64",       false, 64, 64, 1,  { 0, 0, 64, 64 }, { 0, 0, 64, 64 } },
        { "stacked, height 0",        true,  64, 0,  0,  {}, {} },
        { "stacked, height -5",       true,  64, -5, 0,  {}, {} },
        { "side by side, width 0",    false, 0,  64, 0,  {}, {} },
        { "stacked, taller than all", true,  64, 641, 0, {}, {} },
    };

    const auto image = TreskFilmStrip::make (10, 64, 64);
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 64, 640));

    for (auto& row : rows)
    {
        // A fresh painter for each row, since setImage can leave earlier state such as lastFrame
        // in place.
        TreskFilmStripPainter painter;
        painter.vertical = row.vertical;
        painter.setImage (image, row.frameWidth, row.frameHeight);

        // Must stop the test on a mismatch, because front() and back() below are undefined on an
        // empty vector.
        ASSERT_EQ (painter.frames.size(), row.count) << row.what;
        // With no frames lastFrame is -1, while the requested sizes are still stored as given,
        // even -5.
        EXPECT_EQ (painter.lastFrame, (int) row.count - 1) << row.what;
        EXPECT_EQ (painter.frameWidth, row.frameWidth) << row.what;
        EXPECT_EQ (painter.frameHeight, row.frameHeight) << row.what;
        if (row.count > 0)
        {
            EXPECT_EQ (rectText (painter.frames.front()), rectText (row.first)) << row.what;
            EXPECT_EQ (rectText (painter.frames.back()), rectText (row.last)) << row.what;
        }

        // The orientation of the moment of the cut holds until the next cut.
        painter.vertical = ! row.vertical;
        EXPECT_EQ (painter.frames.size(), row.count) << row.what;
    }
}

TEST (TreskFilmStripPainter, ANullImageEmptiesTheFramesButKeepsTheImageAndLastFrame)
{
    TreskFilmStripPainter painter;
    EXPECT_EQ (painter.placement, 64);
    EXPECT_TRUE (painter.vertical);
    EXPECT_TRUE (painter.frames.empty());

    const auto image = TreskFilmStrip::make (10, 64, 64);
    painter.setImage (image, 64, 64);
    ASSERT_EQ (painter.lastFrame, 9);

    // From here lastFrame stays 9 with no frames left, so it can't tell whether a frame exists;
    // frames has to be checked first.
    painter.setImage ({}, 64, 64);
    EXPECT_TRUE (painter.frames.empty());
    EXPECT_EQ (painter.frameWidth, 0);
    EXPECT_EQ (painter.frameHeight, 0);
    EXPECT_EQ (painter.lastFrame, 9);
    // Image equality means the same shared pixel data, not merely equal pixels.
    EXPECT_EQ (painter.image, image);

    // Made with an image it holds it uncut.
    TreskFilmStripPainter holding (image);
    EXPECT_EQ (holding.image, image);
    EXPECT_TRUE (holding.frames.empty());
    // -1 marks a painter that was never cut, as against the 0 left by a null image.
    EXPECT_EQ (holding.frameWidth, -1);
    EXPECT_EQ (holding.frameHeight, -1);
    EXPECT_EQ (holding.placement, 64);

    juce::Slider slider;
    EXPECT_TRUE (holding.getFrameForSlider (slider).isEmpty());
}

TEST (TreskFilmStripPainter, TheFrameFollowsTheValueAndTheRange)
{
    const double huge = 1.0e300;
    const double inf = std::numeric_limits<double>::infinity();

    struct Row
    {
        int frames;
        double lo, hi, value;
        int frame;   // -1: none
    };

    // With 128 frames over 0 to 127 each unit has its own frame. The pick is not simply the
    // value's share of the range: that would put 10 to 20 on frames 0 and 10, where 3 and 7 are
    // expected, and 63 in -64 to 63 on 127, not 126.
    const Row rows[] = {
        { 128, 0, 127, 0, 0 },
        { 128, 0, 127, 127, 127 },
        { 128, 0, 127, 63.5, 64 },    // halves go to the even neighbour
        { 128, 0, 127, 62.5, 62 },
        { 129, -64, 64, -64, 0 },
        { 129, -64, 64, 0, 64 },
        { 129, -64, 64, 64, 128 },
        { 128, -64, 63, -64, 0 },
        { 128, -64, 63, 63, 126 },
        { 11, 10, 20, 10, 3 },
        { 11, 10, 20, 20, 7 },
        { 10, -10, -1, -10, 0 },
        { 10, -10, -1, -5, 0 },
        { 10, -10, -1, -1, 0 },
        { 1, 0, 127, 0, 0 },
        { 1, 0, 127, 127, 0 },
        { 1, -64, 64, 40, 0 },
        { 0, 0, 127, 64, -1 },
        // Ranges beyond single precision give no number, hence no frame.
        { 128, -huge, huge, 0, -1 },
        { 128, 0, huge, huge, -1 },
        { 128, 0, huge, 0, 0 },
        { 128, 0, inf, 0, 0 },
    };

    for (auto& row : rows)
    {
        const auto what = juce::String (row.frames) + " frames, " + juce::String (row.lo) + " to "
                        + juce::String (row.hi) + " at " + juce::String (row.value);

        TreskFilmStripPainter painter;
        // A row with 0 frames leaves the painter uncut.
        if (row.frames > 0)
            painter.setImage (TreskFilmStrip::make (row.frames, 4, 4), 4, 4);

        juce::Slider slider;
        // Interval 0 turns snapping off, so 63.5 and 62.5 reach the painter unrounded.
        slider.setRange (row.lo, row.hi, 0.0);
        slider.setValue (row.value, juce::dontSendNotification);
        // The slider may clamp or snap a value; this makes sure the row tests the value it names.
        ASSERT_EQ (slider.getValue(), row.value) << what;

        const auto frame = painter.getFrameForSlider (slider);
        if (row.frame < 0)
            EXPECT_TRUE (frame.isEmpty()) << what << ": " << frame.toString();
        else
            EXPECT_EQ (rectText (frame), rectText ({ 0, row.frame * 4, 4, 4 })) << what;
    }
}

TEST (TreskFilmStripPainter, PaintsThePickedFrameWithItsPlacement)
{
    TreskFilmStripPainter painter;
    painter.setImage (TreskFilmStrip::make (128, 16, 16), 16, 16);

    juce::Slider slider;
    slider.setRange (0, 127, 1);
    slider.setValue (64, juce::dontSendNotification);

    struct Row { int placement; juce::Point<int> probe; int frame; };
    // Centred, the 16 by 16 frame grows by 40 / 16 = 2.5 and spans x 20 to 60, so (40, 20) hits it
    // and (1, 1) misses.
    const Row rows[] = {
        { juce::RectanglePlacement::stretchToFit, { 1, 1 }, 64 },    // the frame covers the whole area
        { juce::RectanglePlacement::stretchToFit, { 78, 38 }, 64 },
        { juce::RectanglePlacement::centred, { 40, 20 }, 64 },       // scaled to 40 by 40 in the middle
        { juce::RectanglePlacement::centred, { 1, 1 }, -1 },         // the side beyond it stays clear
    };

    for (auto& row : rows)
    {
        painter.placement = row.placement;
        // Cleared on creation, so alpha 0 later proves that nothing was drawn there.
        juce::Image area (juce::Image::ARGB, 80, 40, true);
        {
            // The inner scope ends the Graphics before any pixel is read, so its drawing is
            // finished by then.
            juce::Graphics g (area);
            painter.paintSlider (g, 0, 0, 80, 40, slider);
        }

        const auto pixel = area.getPixelAt (row.probe.x, row.probe.y);
        EXPECT_EQ (TreskFilmStrip::frameOf (pixel), row.frame) << row.placement << " at " << row.probe.toString();
        if (row.frame < 0)
            EXPECT_EQ (pixel.getAlpha(), 0) << row.placement << " at " << row.probe.toString();
    }

    // No frame: the area stays transparent.
    TreskFilmStripPainter empty;
    // The image is valid but height 0 cuts no frames, so this checks that the uncut strip isn't
    // painted instead.
    empty.setImage (TreskFilmStrip::make (4, 16, 16), 16, 0);
    juce::Image area (juce::Image::ARGB, 80, 40, true);
    {
        juce::Graphics g (area);
        empty.paintSlider (g, 0, 0, 80, 40, slider);
    }

    // Every fifth pixel each way gives 16 * 8 = 128 probes across the area.
    for (int y = 0; y < area.getHeight(); y += 5)
        for (int x = 0; x < area.getWidth(); x += 5)
            ASSERT_EQ (area.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
}
