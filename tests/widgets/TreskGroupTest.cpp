/*
 * Checks a group box: its size and frame, its caption, its constant value, its background image
 * and the colours it adopts from the default look. Most checks set properties on a group made by
 * groupOn and then either read them back or paint the group with snapshot and compare single
 * pixels. The pixel positions follow from getUsableRect, the part below the caption band, so a
 * change in that band moves them. Image tests need the resource on the panel before a property
 * names it.
 */
#include "TreskContainersFixture.h"

#include "panel/TreskPanelResourceManager.h"

namespace
{
    // Pure red and pure blue differ fully in two channels, so even the wide tolerance of 40 used
    // below cannot confuse them.
    const juce::Colour tileA (0xffff0000), tileB (0xff0000ff);

    /** A 4 × 4 image whose pixels alternate between two colours. */
    juce::Image twoColourTile()
    {
        juce::Image image (juce::Image::ARGB, 4, 4, true);
        // The colour depends only on whether x + y is even. As the side of 4 is even too, the
        // pattern runs on unbroken across the seams of repeated tiles, and a tiled area can be
        // checked with the same formula.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                image.setPixelAt (x, y, (x + y) % 2 == 0 ? tileA : tileB);
        return image;
    }
}

class TreskGroupTest : public TreskContainersTest
{
protected:
    /** A group made on a panel with the look-and-feel. */
    TreskGroup& groupOn (const juce::String& look)
    {
        // The look is set before the group is created, because a new group takes its defaults from
        // the panel at that point.
        auto& canvas = editCanvas();
        canvas.getEditor().setProperty (TreskIds::uiPanelLookAndFeel, look);
        return groupAt (canvas, 10, 10, "G");
    }

    // An ASSERT in here leaves only this helper and not the test that called it, so the caller has
    // to check for itself that the image arrived.
    void addImageResource (const juce::String& name, const juce::Image& image)
    {
        auto file = home.getChildFile (name + ".png");
        {
            // The inner block closes the stream, so the whole picture is on disk before
            // addResource reads it. FileOutputStream appends to an existing file, so a name can be
            // used only once per home folder.
            juce::FileOutputStream out (file);
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
        }
        ASSERT_TRUE (panel->getResourceManager().addResource (file, name).wasOk());
    }
};

//==============================================================================
TEST_F (TreskGroupTest, ANewGroupOnAnOldLookPanel)
{
    auto& group = groupOn ("V3");
    EXPECT_EQ (group.getWidth(), 128);
    EXPECT_EQ (group.getHeight(), 128);
    EXPECT_EQ (group.getComponentText(), "Group Text");
    EXPECT_EQ (group.getCaption().getName(), "new label");
    EXPECT_TRUE (group.getOwner().isStatic());
    EXPECT_EQ (group.getOwner().getMidiMessage (0), nullptr) << "it sends no MIDI";
    EXPECT_EQ (TreskComponentFactory::getComponentTypeName (&group), TreskIds::uiGroup);
    EXPECT_TRUE (TreskComponentFactory::isGrouppingComponent (&group));

    const auto area = group.getUsableRect();
    // The caption band takes 14 of the 128 pixels and leaves 114. This is an assert because the
    // pixel positions below are computed from the area.
    ASSERT_EQ (area, juce::Rectangle<int> (0, 14, 128, 114));
    const auto image = snapshot (group);

    EXPECT_TRUE (near (image.getPixelAt (0, 64), juce::Colour (0xffa3a3a3), 2)) << "frame";
    // Row 15 and row 126 lie just inside the two ends of the content, so grey above and white
    // below show a vertical gradient.
    EXPECT_TRUE (near (image.getPixelAt (64, area.getY() + 1), juce::Colour (0xffa3a3a3), 2)) << "top of the content";
    EXPECT_TRUE (near (image.getPixelAt (64, area.getBottom() - 2), juce::Colours::white, 2)) << "bottom of the content";
}

TEST_F (TreskGroupTest, FrameCaptionAndValues)
{
    auto& group = groupOn ("V4 Light");
    EXPECT_EQ (group.getProperty (TreskIds::uiGroupOutlineGradientType).toString(), "SolidColour");

    // A thickness far beyond the group's 128 pixels must shrink the frame to zero and not to a
    // negative size, and painting must still work.
    group.setProperty (TreskIds::uiGroupOutlineThickness, 500);
    EXPECT_EQ (group.getFrameRectangle().getWidth(), 0.0f);
    EXPECT_EQ (group.getFrameRectangle().getHeight(), 0.0f);
    EXPECT_TRUE (snapshot (group).isValid());

    group.setProperty (TreskIds::uiGroupTextMargin, 0);
    EXPECT_EQ (group.getCaption().getBounds(), group.getLocalBounds());

    // Whatever is set, the group reports 1 as its value, its highest value and its MIDI value.
    for (double v : { 0.0, 5.0, -3.0 })
    {
        group.setComponentValue (v, true);
        EXPECT_EQ (group.getComponentValue(), 1.0);
        EXPECT_EQ (group.getComponentMaxValue(), 1.0);
        EXPECT_EQ (group.getComponentMidiValue(), 1);
    }

    // A fresh history and a new transaction make sure that the single undo below takes back the
    // text change and nothing from the set-up.
    undo().clearUndoHistory();
    undo().beginNewTransaction();
    group.setComponentText ("A");
    EXPECT_EQ (group.getProperty (TreskIds::uiGroupText).toString(), "A");
    EXPECT_EQ (group.getComponentText(), "A");
    ASSERT_TRUE (undo().undo());
    EXPECT_EQ (group.getComponentText(), "Group Text");
}

TEST_F (TreskGroupTest, BackgroundImageLayouts)
{
    auto& group = groupOn ("V4 Light");
    addImageResource ("tile", twoColourTile());
    const auto area = group.getUsableRect();

    group.setProperty (TreskIds::uiGroupBackgroundImageLayout, 8192);
    group.setProperty (TreskIds::uiGroupBackgroundImage, "tile");
    ASSERT_TRUE (group.getBackgroundImage().isValid());
    {
        const auto image = snapshot (group);
        // The points cover both colours: 10 + 30 is even and gives tileA, while 11 + 30 and 10 +
        // 31 are odd and give tileB.
        for (auto p : { juce::Point<int> (10, 30), juce::Point<int> (11, 30), juce::Point<int> (10, 31),
                        juce::Point<int> (64, 77), juce::Point<int> (101, 100) })
        {
            SCOPED_TRACE (p.toString());
            ASSERT_TRUE (area.contains (p));
            EXPECT_EQ (image.getPixelAt (p.x, p.y), (p.x + p.y) % 2 == 0 ? tileA : tileB) << "tiled from the origin";
        }
    }

    // Centred and fitted, keeping proportions: 114 × 114 in the middle.
    group.setProperty (TreskIds::uiGroupBackgroundImageLayout, 36);
    {
        const auto image = snapshot (group);
        // The image is 114 wide in an area of 128, so it starts at 7 and its four cells measure
        // 28.5 pixels each. Offset 14 is then the centre of the first cell, and offset 43 the
        // centre of the second one down. The point at left - 4 = 3 lies in the uncovered strip.
        const int left = (area.getWidth() - area.getHeight()) / 2;
        // Cell centres; the scaling blends the cells' edges.
        EXPECT_TRUE (near (image.getPixelAt (left + 14, area.getY() + 14), tileA, 8));
        EXPECT_TRUE (near (image.getPixelAt (left + 14, area.getY() + 43), tileB, 8)) << "away from the caption";
        EXPECT_FALSE (near (image.getPixelAt (left - 4, 70), tileA, 40));
        EXPECT_FALSE (near (image.getPixelAt (left - 4, 70), tileB, 40));
    }

    // An unknown name must drop the earlier image and not keep it; the point (64, 70) was covered
    // by the fitted image before.
    group.setProperty (TreskIds::uiGroupBackgroundImage, "no such image");
    EXPECT_FALSE (group.getBackgroundImage().isValid());
    const auto image = snapshot (group);
    EXPECT_FALSE (near (image.getPixelAt (64, 70), tileA, 40));
    EXPECT_FALSE (near (image.getPixelAt (64, 70), tileB, 40));
}

TEST_F (TreskGroupTest, TheDefaultLookAdoptsItsColoursAndRefreshesTheSidebarOnce)
{
    auto& group = groupOn ("V4 Light");
    auto& editor = canvasOf (*panel->getEditor (false)).getEditor();
    manager->setActivePanelEditor (&editor);
    auto& sidebar = editor.getPanelProperties();

    // The group first leaves the default look and gets values of its own, so that the return to
    // "Default" is a real change and each adopted value can be told from what was there.
    group.setProperty (TreskIds::uiButtonLookAndFeel, "V2");
    group.setProperty (TreskIds::uiGroupBackgroundColour1, "0xff123456");
    group.setProperty (TreskIds::uiGroupOutlineGradientType, 2);
    const int before = sidebar.getNumRefreshes();

    group.setProperty (TreskIds::uiButtonLookAndFeel, "Default");
    // Adopting the look rewrites several properties, yet the sidebar of the active editor may
    // refresh only once for all of them.
    EXPECT_EQ (sidebar.getNumRefreshes(), before + 1);

    const auto window = group.findColour (juce::ResizableWindow::backgroundColourId);
    EXPECT_EQ (group.getProperty (TreskIds::uiGroupBackgroundColour1).toString(), window.darker (0.1f).toString());
    EXPECT_EQ (group.getProperty (TreskIds::uiGroupOutlineColour1).toString(), window.darker (0.2f).toString());
    EXPECT_EQ (group.getProperty (TreskIds::uiGroupOutlineGradientType).toString(), "SolidColour");
    EXPECT_EQ ((int) group.getProperty (TreskIds::uiGroupBackgroundGradientType), 0);
    EXPECT_EQ (group.getProperty (TreskIds::uiButtonLookAndFeelIsCustom), juce::var (false));
    // The manager was given a plain pointer to the editor, so it is taken back before the test
    // ends.
    manager->setActivePanelEditor (nullptr);
}
