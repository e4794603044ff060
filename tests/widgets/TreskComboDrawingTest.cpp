// The combo widget's look-and-feel called directly: the text label's place,
// the box with and without its button gradient, and the popup's background
// and items, probed in images.
#include "TreskWidgetFixture.h"

#include "widgets/TreskCombo.h"

namespace
{
    // Compares the four channels one by one, alpha included, so a faint pixel does not pass for an
    // opaque one of the same hue. The tolerance is inclusive: with 2, a channel of 0xfd still
    // matches 0xff and 0xfc does not.
    bool pixelNear (juce::Colour actual, juce::Colour expected, int tolerance = 2)
    {
        auto close = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
        return close (actual.getAlpha(), expected.getAlpha()) && close (actual.getRed(), expected.getRed())
            && close (actual.getGreen(), expected.getGreen()) && close (actual.getBlue(), expected.getBlue());
    }

    juce::String colourText (juce::Colour c) { return c.toDisplayString (true); }
}

class TreskComboDrawingTest : public TreskWidgetTest
{
protected:
    // The properties go in with the saved tree the widget is made from, so the look under test
    // finds them in place before it is first asked to draw or lay out.
    TreskCombo& makeCombo (std::initializer_list<std::pair<juce::Identifier, juce::var>> saved = {})
    {
        return makeWidgetAs<TreskCombo> (TreskIds::uiCombo, saved);
    }
};

TEST_F (TreskComboDrawingTest, TheTextLabelLeavesRoomForTheButton)
{
    struct Row { bool overridden; int buttonWidth; int labelWidth; };
    // With the override the label gets the box width less the button width: 120 - 30 = 90 and 120
    // - 16 = 104. Without it the 30 is ignored and the width is 120 + 3 - 40 = 83, the number the
    // framework's V2 look gets from width and height.
    const Row rows[] = { { false, 30, 83 }, { true, 30, 90 }, { true, 16, 104 } };

    for (auto& row : rows)
    {
        auto& combo = makeCombo ({ { TreskIds::uiComboButtonWidthOverride, row.overridden },
                                   { TreskIds::uiComboButtonWidth, row.buttonWidth },
                                   { TreskIds::uiComboFont, "<Sans-Serif>;18;0;0;0;0;1;0" } });
        // A box apart from the widget's own: its size enters the sum, while the button width and
        // the font must come from the widget's properties.
        juce::ComboBox box;
        box.setSize (120, 40);
        juce::Label label;

        combo.getComboLookAndFeel().positionComboBoxText (box, label);
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (1, 1, row.labelWidth, 38)) << row.overridden << row.buttonWidth;
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), 18.0f);
    }
}

TEST_F (TreskComboDrawingTest, TheButtonIsAGradientOverTheFrameworkAreaOrALozenge)
{
    using namespace TreskIds;
    const juce::Colour top (0xffff0000), bottom (0xff0000ff), arrow (0xff00c000), button (0xff808080);

    // Both passes save the same colours and widths, so the gradient flag alone accounts for what
    // differs between the two images.
    for (bool gradient : { true, false })
    {
        SCOPED_TRACE (gradient ? "gradient" : "lozenge");
        auto& combo = makeCombo ({ { uiComboButtonGradient, gradient }, { uiComboButtonGradientColour1, "ffff0000" },
                                   { uiComboButtonGradientColour2, "ff0000ff" }, { uiComboArrowColour, "ff00c000" },
                                   { uiComboButtonColour, "ff808080" }, { uiComboBgColour, "ffffffff" },
                                   { uiComboOutlineColour, "ff000000" }, { uiComboButtonWidthOverride, true },
                                   { uiComboButtonWidth, 30 } });
        auto& box = combo.getBox();
        box.setSize (120, 40);

        // The framework's button area: from x 60 to the right edge.
        juce::Image image (juce::Image::ARGB, 120, 40, true);
        {
            // The inner scope destroys the Graphics before the pixels are read, as a drawing
            // context may hold work back until it goes.
            juce::Graphics g (image);
            // The framework's button area is 60 wide here while the property says 30, so the two
            // possible left edges, x 60 and x 90, can be told apart in the image.
            combo.getComboLookAndFeel().drawComboBox (g, 120, 40, false, 60, 0, 60, 40, box);
        }

        EXPECT_TRUE (pixelNear (image.getPixelAt (0, 20), juce::Colours::black)) << "the frame";
        EXPECT_TRUE (pixelNear (image.getPixelAt (30, 20), juce::Colours::white)) << "the background";

        // The arrows sit in the rightmost 30 pixels, not in the framework's area.
        EXPECT_TRUE (pixelNear (image.getPixelAt (105, 15), arrow)) << colourText (image.getPixelAt (105, 15));
        // x 105 is the middle of the overridden area from 90 to 120, and rows 15 and 25 lie 5
        // above and below the middle of the box.
        EXPECT_TRUE (pixelNear (image.getPixelAt (105, 25), arrow)) << colourText (image.getPixelAt (105, 25));
        // x 90 is the middle of the framework's area, 60 + 60 / 2, where an arrow placed by that
        // area would show. The wide tolerance of 40 makes even a roughly arrow-coloured pixel
        // fail.
        EXPECT_FALSE (pixelNear (image.getPixelAt (90, 15), arrow, 40));

        if (gradient)
        {
            // Colour 1 at the top of the framework's area, colour 2 at its bottom.
            for (int x : { 62, 70, 95 })
            {
                // Rows 1 and 38 keep clear of the outline on rows 0 and 39. The colours are a
                // little mixed there: 1.5 / 40 of the way down, about 10 of 255 has passed from
                // red to blue, hence limits of 230 and 25 and not exact colours.
                const auto high = image.getPixelAt (x, 1), low = image.getPixelAt (x, 38);
                EXPECT_TRUE (high.getRed() > 230 && high.getBlue() < 25) << x << " " << colourText (high);
                EXPECT_TRUE (low.getBlue() > 230 && low.getRed() < 25) << x << " " << colourText (low);
            }
        }
        else
        {
            // The lozenge in the button colour, over the overridden width only.
            EXPECT_TRUE (pixelNear (image.getPixelAt (95, 16), button, 4)) << colourText (image.getPixelAt (95, 16));
            // x 70 is inside the framework's area but left of 90, so a lozenge drawn over the
            // wrong area would cover the white here.
            EXPECT_TRUE (pixelNear (image.getPixelAt (70, 16), juce::Colours::white)) << colourText (image.getPixelAt (70, 16));
        }
    }
}

TEST_F (TreskComboDrawingTest, ARibbedPopupOnATransparentBackgroundShowsTheRibColour)
{
    // On a clear background the rows between ribs keep alpha 0, which lets the ribs be probed
    // without blending.
    auto& combo = makeCombo ({ { TreskIds::uiComboMenuBackgroundColour, "00000000" },
                               { TreskIds::uiComboMenuBackgroundRibbed, true } });
    auto& lf = combo.getComboLookAndFeel();

    juce::Image image (juce::Image::ARGB, 50, 20, true);
    {
        juce::Graphics g (image);
        lf.drawPopupMenuBackground (g, 50, 20);
    }

    // The rib has alpha 0x2b, 43 of 255. A premultiplied pixel that faint holds colour in steps of
    // about 255 / 43, or 6 levels, so reading it back can miss by about 3; the checks below allow
    // 4.
    const juce::Colour rib (0x2badd8e6);
    // Columns 2 and 47 are near the sides yet inside the frame on columns 0 and 49. Rows 3 to 6
    // show the pattern: one painted row, two empty, then the next painted one.
    for (int x : { 2, 25, 47 })
    {
        EXPECT_TRUE (pixelNear (image.getPixelAt (x, 3), rib, 4)) << x << " " << colourText (image.getPixelAt (x, 3));
        EXPECT_TRUE (pixelNear (image.getPixelAt (x, 6), rib, 4)) << x << " " << colourText (image.getPixelAt (x, 6));
        EXPECT_EQ (image.getPixelAt (x, 4).getAlpha(), 0) << x;
        EXPECT_EQ (image.getPixelAt (x, 5).getAlpha(), 0) << x;
    }

    // The frame in the look's own popup text colour at 0.6.
    const auto frame = lf.findColour (juce::PopupMenu::textColourId).withAlpha (0.6f);
    EXPECT_TRUE (pixelNear (image.getPixelAt (0, 10), frame, 3)) << colourText (image.getPixelAt (0, 10));
    EXPECT_TRUE (pixelNear (image.getPixelAt (49, 10), frame, 3)) << colourText (image.getPixelAt (49, 10));

    // Not ribbed: the background alone.
    combo.setProperty (TreskIds::uiComboMenuBackgroundRibbed, false);
    // The look fetched at the start is used again below, so the edited properties have to reach
    // that same object.
    combo.setProperty (TreskIds::uiComboMenuBackgroundColour, "ff203040");
    juce::Image plain (juce::Image::ARGB, 50, 20, true);
    {
        juce::Graphics g (plain);
        lf.drawPopupMenuBackground (g, 50, 20);
    }
    // Two opposite corners are among the points: an exact background colour there shows that the
    // frame is gone along with the ribs.
    for (auto p : { juce::Point<int> (0, 0), { 25, 3 }, { 49, 19 } })
        EXPECT_EQ (plain.getPixelAt (p.x, p.y).getARGB(), 0xff203040u);
}

TEST_F (TreskComboDrawingTest, PopupItemsAndSeparators)
{
    using namespace TreskIds;
    auto& combo = makeCombo ({ { uiComboMenuHighlightColour, "ffadd8e6" }, { uiComboMenuFontHighlightedColour, "ffff0000" },
                               { uiComboMenuFontColour, "ff0000ff" } });
    auto& lf = combo.getComboLookAndFeel();
    const int w = 100, h = 24;

    auto draw = [&] (bool separator, bool highlighted)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        lf.drawPopupMenuItem (g, { 0, 0, w, h }, separator, true, highlighted, false, false, "Noise", {}, nullptr, nullptr);
        // The image is a shared handle to its pixels, so the returned copy holds what was drawn
        // through the Graphics above.
        return image;
    };

    /** Whether some pixel of the text area is mostly this colour. */
    auto textIn = [&] (const juce::Image& image, juce::Colour colour)
    {
        // The search starts at x = 24 * 5 / 4 = 30, right of the space kept for a tick or icon.
        // Glyph edges are blended, so one pixel within 60 per channel is enough.
        for (int y = 0; y < h; ++y)
            for (int x = (h * 5) / 4; x < w; ++x)
                if (pixelNear (image.getPixelAt (x, y), colour, 60))
                    return true;
        return false;
    };

    const auto highlighted = draw (false, true);
    const juce::Colour highlight (0xffadd8e6);
    // The highlight is inset by one pixel: (1, 1) and (98, 22) are filled, while row 0, row 23,
    // column 0 and column 99 stay clear in the next loop.
    for (auto p : { juce::Point<int> (1, 1), { 10, 12 }, { w - 2, h - 2 }, { 1, h - 2 } })
        EXPECT_EQ (highlighted.getPixelAt (p.x, p.y), highlight) << p.toString();
    for (auto p : { juce::Point<int> (0, 0), { 0, 12 }, { w - 1, 12 }, { 50, h - 1 }, { 50, 0 } })
        EXPECT_EQ (highlighted.getPixelAt (p.x, p.y).getAlpha(), 0) << p.toString();
    EXPECT_TRUE (textIn (highlighted, juce::Colour (0xffff0000)));
    EXPECT_FALSE (textIn (highlighted, juce::Colour (0xff0000ff)));

    const auto plain = draw (false, false);
    EXPECT_EQ (plain.getPixelAt (10, 12).getAlpha(), 0);
    EXPECT_TRUE (textIn (plain, juce::Colour (0xff0000ff)));

    // Two lines in the look's own text colour, at 0.3 and 0.6.
    const auto separator = draw (true, false);
    const auto lineColour = lf.findColour (juce::ComboBox::textColourId);
    // With h = 24 the lines are rows 12 and 13, and rows 11 and 14 must be empty. Columns 6 and 93
    // mirror each other, as do 2 and 97 below, so the lines stop somewhere between 3 and 6 pixels
    // from both sides.
    for (int x : { 6, 50, w - 7 })
    {
        EXPECT_TRUE (pixelNear (separator.getPixelAt (x, h / 2), lineColour.withAlpha (0.3f))) << x;
        EXPECT_TRUE (pixelNear (separator.getPixelAt (x, h / 2 + 1), lineColour.withAlpha (0.6f))) << x;
        EXPECT_EQ (separator.getPixelAt (x, h / 2 - 1).getAlpha(), 0) << x;
        EXPECT_EQ (separator.getPixelAt (x, h / 2 + 2).getAlpha(), 0) << x;
    }
    EXPECT_EQ (separator.getPixelAt (2, h / 2).getAlpha(), 0);
    EXPECT_EQ (separator.getPixelAt (w - 3, h / 2).getAlpha(), 0);
}
