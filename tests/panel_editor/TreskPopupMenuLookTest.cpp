/*
 * Checks the menu for adding components, the look that sizes and paints popup menus, and the
 * helpers that turn property texts into justification flags and fills. The menu is compared with a
 * table in both directions: built from it, then each item id mapped back to its type name.
 * Painting is tested on small off-screen images by reading single pixels, with a tolerance for
 * rounding.
 */
#include "TreskCanvasMenusFixture.h"

//==============================================================================
TEST_F (TreskCanvasMenusTest, TypeMenuHoldsTheTypesByGroup)
{
    // The ids are part of what is checked, not just the order: the id is what
    // getAddComponentMenuType turns back into a type name. A new type needs its row here and an id
    // not yet taken.
    struct Group { const char* name; std::vector<std::pair<int, const char*>> items; };
    const std::vector<Group> groups {
        { "Sliders", { { 11, "uiSlider" }, { 12, "uiImageSlider" }, { 13, "uiFixedSlider" }, { 24, "uiFixedImageSlider" } } },
        { "Buttons", { { 15, "uiToggleButton" }, { 16, "uiButton" }, { 17, "uiImageButton" }, { 14, "uiCombo" },
                       { 31, "uiHyperlink" } } },
        { "Statics", { { 18, "uiLabel" }, { 26, "uiLCDLabel" }, { 20, "uiImage" }, { 28, "uiArrow" } } },
        { "Groups and views", { { 19, "uiGroup" }, { 27, "uiTabs" } } },
        { "Misc", { { 21, "uiMidiKeyboard" }, { 29, "uiCustomComponent" }, { 30, "uiWaveform" }, { 32, "uiXYSurface" },
                    { 33, "uiListBox" }, { 34, "uiFileListBox" }, { 35, "uiProgressBar" } } }
    };

    for (bool enabled : { true, false })
    {
        SCOPED_TRACE (enabled ? "enabled" : "disabled");
        const auto menu = getAddComponentMenu (enabled);
        const auto top = itemsOf (menu);

        // The extra entry is the header, which is why group g sits at index g + 1 below.
        ASSERT_EQ (top.size(), groups.size() + 1);
        EXPECT_TRUE (top[0].header);
        EXPECT_EQ (top[0].text, "Add component");

        for (size_t g = 0; g < groups.size(); ++g)
        {
            EXPECT_EQ (top[g + 1].text, groups[g].name);
            // Groups stay enabled even when their items are not, so a disabled menu can still be
            // opened and read.
            EXPECT_TRUE (top[g + 1].enabled);
            ASSERT_TRUE (top[g + 1].hasSubMenu);

            const auto items = itemsOf (*subMenu (menu, groups[g].name));
            ASSERT_EQ (items.size(), groups[g].items.size());

            for (size_t i = 0; i < items.size(); ++i)
            {
                EXPECT_EQ (items[i].id, groups[g].items[i].first);
                EXPECT_EQ (items[i].text, groups[g].items[i].second);
                EXPECT_EQ (items[i].enabled, enabled);
                EXPECT_FALSE (items[i].ticked);
                EXPECT_EQ (getAddComponentMenuType (items[i].id), items[i].text);
            }
        }
    }

    // Ids that must give an empty type: 0, which JUCE returns for a dismissed menu, the neighbours
    // 10 and 36 of the used range, the gaps 22, 23 and 25 inside it, and one far outside.
    for (int unused : { 0, 10, 22, 23, 25, 36, 512 })
        EXPECT_TRUE (getAddComponentMenuType (unused).isEmpty()) << unused;
}

TEST_F (TreskCanvasMenusTest, IdealItemSizes)
{
    TreskPopupMenuLook look;
    const auto widthAt = [] (float height, const juce::String& text)
    {
        return (int) std::ceil (juce::Font (height).getStringWidthFloat (text));
    };

    struct Case { const char* text; bool separator; int standard; int width; int height; };
    // The width is twice the sum of text width and row height. With no standard height the row is
    // 25 high and the font 14; a height of 13 shrinks the font to 10, while 30 leaves it at 14.
    // Only the text before a line break is measured, even if the next line is longer. A separator
    // takes half the standard height, 24 giving 12, or 10 without one.
    const Case cases[] = {
        { "Copy", false, 0, (widthAt (14.0f, "Copy") + 25) * 2, 25 },
        { "Copy", false, 13, (widthAt (10.0f, "Copy") + 13) * 2, 13 },
        { "Copy", false, 30, (widthAt (14.0f, "Copy") + 30) * 2, 30 },
        { "ab\ncdef", false, 0, (widthAt (14.0f, "ab") + 25) * 2, 25 },
        { "", true, 0, 50, 10 },
        { "", true, 24, 50, 12 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text) + " " + juce::String (c.standard));
        // Starting at -1 makes an output that was never written fail the comparison.
        int w = -1, h = -1;
        look.getIdealPopupMenuItemSize (c.text, c.separator, c.standard, w, h);
        EXPECT_EQ (w, c.width);
        EXPECT_EQ (h, c.height);
    }
}

TEST_F (TreskCanvasMenusTest, TickAndBackground)
{
    TreskPopupMenuLook look;

    // For a height of 10 the tick must lie in a box 20 wide and 10 high; the small margins absorb
    // float rounding.
    const auto tick = look.getTickShape (10.0f).getBounds();
    EXPECT_GE (tick.getX(), -0.01f);
    EXPECT_GE (tick.getY(), -0.01f);
    EXPECT_LE (tick.getRight(), 20.01f);
    EXPECT_LE (tick.getBottom(), 10.01f);
    // Fitted by its height, centred across the width.
    EXPECT_NEAR (tick.getHeight(), 10.0f, 0.01f);
    EXPECT_NEAR (tick.getCentreX(), 10.0f, 0.01f);

    look.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff204060));
    look.setColour (juce::PopupMenu::textColourId, juce::Colour (0xffe0c0a0));

    juce::Image image (juce::Image::ARGB, 60, 30, true);
    {
        // The graphics context ends with this block, so the drawing is finished before pixels are
        // read.
        juce::Graphics g (image);
        look.drawPopupMenuBackground (g, 60, 30);
    }

    const auto background = juce::Colour (0xff204060);
    // The edge is the text colour at alpha 178 of 255 over the background. For red that is 32 +
    // (224 - 32) × 178 / 255, about 166.
    const auto edge = background.overlaidWith (juce::Colour (0xffe0c0a0).withAlpha ((juce::uint8) 178));
    EXPECT_TRUE (near (image.getPixelAt (30, 15), background, 2));

    // A corner and the middle of the right, bottom and left sides; 59 and 29 are the last column
    // and row, so the edge must lie inside the image.
    for (auto p : { juce::Point<int> (0, 0), juce::Point<int> (59, 15), juce::Point<int> (30, 29), juce::Point<int> (0, 15) })
        EXPECT_TRUE (near (image.getPixelAt (p.x, p.y), edge, 2))
            << p.toString() << " " << image.getPixelAt (p.x, p.y).toString();
}

TEST_F (TreskCanvasMenusTest, PaintHelpers)
{
    struct Case { const char* text; int flags; };
    // Combined names are sums of the single flags: centred is 4 + 32 = 36, topLeft 1 + 8 = 9.
    // Matching is exact, so a capital letter, a leading space or an empty text falls back to 36.
    const Case cases[] = {
        { "left", 1 }, { "right", 2 }, { "horizontallyCentred", 4 }, { "top", 8 }, { "bottom", 16 },
        { "verticallyCentred", 32 }, { "horizontallyJustified", 64 }, { "centred", 36 }, { "centredLeft", 33 },
        { "centredRight", 34 }, { "centredTop", 12 }, { "centredBottom", 20 }, { "topLeft", 9 }, { "topRight", 10 },
        { "bottomLeft", 17 }, { "bottomRight", 18 }, { "Left", 36 }, { "", 36 }, { " left", 36 }
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (justificationFromProperty (c.text), c.flags) << c.text;
        EXPECT_EQ (TreskComponent::justificationFromText (c.text), c.flags) << c.text;
    }

    juce::ValueTree tree ("t");
    tree.setProperty ("type", 3, nullptr);
    // One colour is written with the 0x prefix and one without, as both forms must be read.
    tree.setProperty ("c1", "0xffff0000", nullptr);
    tree.setProperty ("c2", "ff0000ff", nullptr);

    juce::Image image (juce::Image::ARGB, 200, 100, true);
    {
        juce::Graphics g (image);
        // The area has the image's size but starts at (30, 40). Red in the image's middle and blue
        // at its corner show that the fill uses the size and ignores the position.
        fillTypeFromProperties (g, { 30, 40, 200, 100 }, tree, "type", "c1", "c2");
        g.fillAll();
    }

    EXPECT_TRUE (near (image.getPixelAt (100, 50), juce::Colours::red, 8));
    EXPECT_TRUE (near (image.getPixelAt (1, 1), juce::Colours::blue, 8));
}
