/*
 * Draws one slider with the V2, V3 and V4 slider looks and checks single pixels of the result,
 * then checks the value box, its text editor and the increment buttons as components. The fixture
 * fixes size, value and colours, and paint() installs a look on the inner juce::Slider and returns
 * a snapshot. Pixel positions follow from that geometry: the track is centred on y = 20 and the
 * thumb on the position of value 64. A look stays installed after paint(), so it has to be taken
 * off before it is destroyed.
 */
#include "TreskWidgetFixture.h"

#include "TreskHugeTexts.h"

#include "widgets/TreskSliderLookAndFeel_V3.h"

namespace
{
    /** A 200 × 40 horizontal slider without text box or name label, at 64 of
        0 to 127, red thumb, green track. */
    class TreskSliderDrawingTest : public TreskSliderTest
    {
    protected:
        // The base set-up makes the panel that makeSlider() needs. The inner slider belongs to the
        // widget and is only borrowed here.
        void SetUp() override
        {
            TreskSliderTest::SetUp();
            widget = &makeSlider();
            widget->setProperty (TreskIds::uiSliderStyle, "LinearHorizontal");
            widget->setProperty (TreskIds::uiSliderValuePosition, 0);
            widget->setProperty (TreskIds::componentLabelVisible, false);
            widget->setProperty (TreskIds::uiSliderThumbColour, "0xffff0000");
            widget->setProperty (TreskIds::uiSliderTrackColour, "0xff00ff00");
            widget->setSize (200, 40);
            widget->setComponentValue (64, false);
            slider = widget->getOwnedSlider();
        }

        // The look is taken off while the slider still exists, which it no longer does once the
        // base class has torn down the panel.
        void TearDown() override
        {
            slider->setLookAndFeel (nullptr);
            TreskSliderTest::TearDown();
        }

        // At scale 1 a pixel of the image is a pixel of the slider, counted from its top left
        // corner, so slider positions can be used as image coordinates.
        juce::Image paint (juce::LookAndFeel& look)
        {
            slider->setLookAndFeel (&look);
            return slider->createComponentSnapshot (slider->getLocalBounds(), true, 1.0f);
        }

        int thumbX() const { return juce::roundToInt (slider->getPositionOfValue (64)); }

        // Accepts shaded and blended reds: red must lead green and blue by more than 48. A red of
        // 200 over a green of 140 passes, over a green of 160 it does not.
        static bool redDominates (juce::Colour c)
        {
            return c.getAlpha() > 0x80 && c.getRed() > c.getGreen() + 0x30 && c.getRed() > c.getBlue() + 0x30;
        }

        // Meant for the shaded track of V2 and V3, whose green is darker than the property's. A
        // flat 0xff00ff00 is refused, as its green lies above 0xf0; the V4 test compares with that
        // colour exactly.
        static bool isTrack (juce::Colour c)
        {
            return c.getAlpha() > 0xf0 && c.getGreen() >= 0xb0 && c.getGreen() <= 0xf0 && c.getRed() < 0x08
                && c.getBlue() < 0x08;
        }

        // The tolerance applies to each channel by itself: with 2, a red of 0xfd still matches
        // 0xff and 0xfc does not.
        static bool near (juce::Colour c, juce::uint32 argb, int tolerance = 2)
        {
            const juce::Colour e (argb);
            return std::abs (c.getAlpha() - e.getAlpha()) <= tolerance && std::abs (c.getRed() - e.getRed()) <= tolerance
                && std::abs (c.getGreen() - e.getGreen()) <= tolerance && std::abs (c.getBlue() - e.getBlue()) <= tolerance;
        }

        TreskSlider* widget = nullptr;
        juce::Slider* slider = nullptr;
    };

    juce::String argbOf (juce::Colour c) { return c.toDisplayString (true); }
}

TEST_F (TreskSliderDrawingTest, ThumbRadiusFollowsTheSliderSize)
{
    TreskSliderLookAndFeel_V3 v3 (widget, widget->getObjectTree());
    juce::LookAndFeel* looks[] = { &widget->getSliderLookAndFeelV2(), &v3, &widget->getSliderLookAndFeelV4() };

    juce::Slider probe;
    struct Size { int w, h, radius; };
    // The expected radii fit min (7, h / 2, w / 2) + 2 in whole numbers: 200 x 10 gives 5 + 2 = 7,
    // 40 x 40 gives 7 + 2 = 9, and 7 x 100 gives 3 + 2 = 5.
    for (auto* look : looks)
        for (auto s : { Size { 200, 10, 7 }, Size { 40, 40, 9 }, Size { 7, 100, 5 } })
        {
            probe.setSize (s.w, s.h);
            EXPECT_EQ (dynamic_cast<juce::Slider::LookAndFeelMethods&> (*look).getSliderThumbRadius (probe), s.radius)
                << s.w << "x" << s.h;
        }
}

TEST_F (TreskSliderDrawingTest, V2DrawsAGlassLozengeSizedByTheThumbProperties)
{
    ASSERT_EQ (slider->getBounds(), juce::Rectangle<int> (0, 0, 200, 40));
    const int x = thumbX();

    auto image = paint (widget->getSliderLookAndFeelV2());
    EXPECT_TRUE (redDominates (image.getPixelAt (x, 20))) << argbOf (image.getPixelAt (x, 20));
    EXPECT_TRUE (isTrack (image.getPixelAt (x + 15, 20))) << "a 2r x 2r lozenge; " << argbOf (image.getPixelAt (x + 15, 20));
    EXPECT_TRUE (isTrack (image.getPixelAt (x - 15, 20))) << argbOf (image.getPixelAt (x - 15, 20));

    for (int px : { 30, 170 })
        EXPECT_TRUE (isTrack (image.getPixelAt (px, 20))) << px << " " << argbOf (image.getPixelAt (px, 20));

    // The properties are half sizes: 20 and 6 give a lozenge 40 wide and 12 high, from x - 20 to x
    // + 20 and from y = 14 to 26. So x - 15 and x + 15 turn red, while y = 10 stays empty.
    widget->setProperty (TreskIds::uiSliderThumbWidth, 20);
    widget->setProperty (TreskIds::uiSliderThumbHeight, 6);
    image = paint (widget->getSliderLookAndFeelV2());
    EXPECT_TRUE (redDominates (image.getPixelAt (x, 20)));
    EXPECT_TRUE (redDominates (image.getPixelAt (x - 15, 20))) << argbOf (image.getPixelAt (x - 15, 20));
    EXPECT_TRUE (redDominates (image.getPixelAt (x + 15, 20))) << argbOf (image.getPixelAt (x + 15, 20));
    EXPECT_EQ (image.getPixelAt (x, 10).getAlpha(), 0) << "the lozenge is 12 high";
    EXPECT_FALSE (redDominates (image.getPixelAt (x + 25, 20))) << "and 40 wide";
}

TEST_F (TreskSliderDrawingTest, V3DrawsTheTrackButNoThumb)
{
    TreskSliderLookAndFeel_V3 v3 (widget, widget->getObjectTree());
    auto image = paint (v3);

    EXPECT_TRUE (isTrack (image.getPixelAt (30, 20))) << argbOf (image.getPixelAt (30, 20));
    EXPECT_TRUE (isTrack (image.getPixelAt (thumbX(), 20))) << argbOf (image.getPixelAt (thumbX(), 20));

    // The whole image is searched, so a thumb drawn at an unexpected place would be found too.
    int redPixels = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int px = 0; px < image.getWidth(); ++px)
            redPixels += redDominates (image.getPixelAt (px, y)) ? 1 : 0;
    EXPECT_EQ (redPixels, 0);
    // This look is a local of the test and is destroyed before TearDown runs, so it is taken off
    // here.
    slider->setLookAndFeel (nullptr);
}

TEST_F (TreskSliderDrawingTest, V4DrawsTheFrameworkTrackWithAThumbNineAcross)
{
    auto image = paint (widget->getSliderLookAndFeelV4());
    const int x = thumbX();
    const int start = juce::roundToInt (slider->getPositionOfValue (0));

    EXPECT_EQ (image.getPixelAt (x, 20).getARGB(), 0xffff0000u) << argbOf (image.getPixelAt (x, 20));
    // Halfway between the range start and the thumb lies the filled part of the track, which V4
    // draws in the plain track colour.
    EXPECT_EQ (image.getPixelAt ((start + x) / 2, 20).getARGB(), 0xff00ff00u) << argbOf (image.getPixelAt ((start + x) / 2, 20));
    // A thumb 9 across reaches from y = 15.5 to 24.5, so row 14 is empty and row 17 is red.
    EXPECT_EQ (image.getPixelAt (x, 14).getAlpha(), 0) << argbOf (image.getPixelAt (x, 14));
    EXPECT_TRUE (near (image.getPixelAt (x, 17), 0xffff0000)) << "radius 4.5; " << argbOf (image.getPixelAt (x, 17));
}

TEST_F (TreskSliderDrawingTest, TrackCornersFollowTheCornerSize)
{
    // The track starts half its thickness before the range start.
    const float r = 7.0f;
    const int left = (int) std::ceil (slider->getPositionOfValue (0) - r * 0.5f);
    // The track is 7 thick around y = 20, so its top edge is at 16.5 and the first fully covered
    // row is 17. Together with left this names the corner pixel, which is solid when square and
    // mostly cut away when rounded.
    const int top = (int) std::ceil (20.0f - r * 0.5f);

    widget->setProperty (TreskIds::uiSliderTrackCornerSize, 0);
    auto image = paint (widget->getSliderLookAndFeelV2());
    EXPECT_EQ (image.getPixelAt (left, top).getAlpha(), 0xff) << argbOf (image.getPixelAt (left, top));

    widget->setProperty (TreskIds::uiSliderTrackCornerSize, 5);
    image = paint (widget->getSliderLookAndFeelV2());
    EXPECT_LT (image.getPixelAt (left, top).getAlpha(), 0x80) << argbOf (image.getPixelAt (left, top));
    EXPECT_TRUE (isTrack (image.getPixelAt (left + 5, 20)));
}

TEST_F (TreskSliderDrawingTest, OnlyTheHorizontalBarHasASeeThroughValueBox)
{
    widget->setProperty (TreskIds::uiSliderValuePosition, 4);
    widget->setProperty (TreskIds::uiSliderValueBgColour, "0xff202020");

    // The box is looked up anew on each call, since a change of style may replace it.
    auto valueBox = [this]
    {
        for (auto* child : slider->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label;
        return (juce::Label*) nullptr;
    };

    widget->setProperty (TreskIds::uiSliderStyle, "LinearBar");
    ASSERT_NE (valueBox(), nullptr);
    EXPECT_EQ (valueBox()->findColour (juce::Label::backgroundColourId).getAlpha(), 0);
    // Alpha has 8 bits, so 0.7 becomes 178 or 179 of 255, which is within 0.002 of it; hence the
    // tolerance.
    EXPECT_NEAR (valueBox()->findColour (juce::TextEditor::backgroundColourId).getFloatAlpha(), 0.7f, 0.005f);
    EXPECT_EQ (valueBox()->findColour (juce::TextEditor::backgroundColourId).withAlpha ((juce::uint8) 0xff).getARGB(), 0xff202020u);

    widget->setProperty (TreskIds::uiSliderStyle, "LinearBarVertical");
    ASSERT_NE (valueBox(), nullptr);
    EXPECT_EQ (valueBox()->findColour (juce::Label::backgroundColourId).getARGB(), 0xff202020u);
    EXPECT_EQ (valueBox()->findColour (juce::TextEditor::backgroundColourId).getARGB(), 0xff202020u);
}

TEST_F (TreskSliderDrawingTest, TheValueBoxsEditorOpensReadOnlyOnATextItDoesNotDrawInBounds)
{
    // The value font reaches 10,000 pixels and the suffix 65,535 characters:
    // 2,000 of them would be drawn 14 million pixels wide.
    struct Case { const char* name; const char* font; juce::String suffix; bool whole; };
    const Case cases[] = {
        { "a suffix of 2,000 characters at 10,000 pixels", "<Sans-Serif>;10000;0;0;0;0;1;0",
          TreskHugeTexts::words (1, 2000), false },
        // The box shows the start of the value and suffix, which the editor
        // takes: what is typed there sets the value, never the suffix.
        { "a suffix of 3,000,000 characters", "<Sans-Serif>;12;0;0;0;0;1;0", TreskHugeTexts::words (1, 3000000), true },
        { "a short suffix", "<Sans-Serif>;12;0;0;0;0;1;0", " Hz", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        widget->setProperty (TreskIds::uiSliderValueFont, c.font);
        widget->setProperty (TreskIds::uiSliderValueSuffix, c.suffix);
        widget->setProperty (TreskIds::uiSliderValuePosition, 4);

        juce::Label* box = nullptr;
        for (auto* child : slider->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                box = label;
        ASSERT_NE (box, nullptr);

        box->showEditor();
        auto* editor = box->getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        // An editor that holds the whole text is open for typing; one that holds only part of it
        // must be read-only.
        EXPECT_EQ (editor->isReadOnly(), ! c.whole);
        TreskHugeTexts::expectBounded (*editor);
        TreskHugeTexts::painted (*widget);
        // False keeps what the editor holds, as if the user had finished typing, so the next check
        // shows that this does not alter the stored suffix.
        box->hideEditor (false);
        // Compared inside EXPECT_TRUE so that a failure does not print millions of characters.
        EXPECT_TRUE (widget->getProperty (TreskIds::uiSliderValueSuffix).toString() == c.suffix);
    }
}

TEST_F (TreskSliderDrawingTest, IncDecButtonsUseTheirColoursAndTheDefaultLook)
{
    widget->setProperty (TreskIds::uiSliderIncDecButtonColour, "0xff112233");
    widget->setProperty (TreskIds::uiSliderIncDecTextColour, "0xff445566");
    widget->setProperty (TreskIds::uiSliderStyle, "IncDecButtons");

    juce::StringArray texts;
    for (auto* child : slider->getChildren())
    {
        auto* button = dynamic_cast<juce::TextButton*> (child);
        // The slider may have other children, such as its value box, which are passed over.
        if (button == nullptr)
            continue;

        texts.add (button->getButtonText());
        EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId).getARGB(), 0xff112233u);
        EXPECT_EQ (button->findColour (juce::TextButton::textColourOffId).getARGB(), 0xff445566u);
        EXPECT_EQ (&button->getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
        EXPECT_TRUE (button->getTooltip().isEmpty());
    }
    // Sorted because the order of the children is not part of the check; "+" comes before "-" in
    // character order.
    texts.sort (false);
    EXPECT_EQ (texts, juce::StringArray ({ "+", "-" }));
}
