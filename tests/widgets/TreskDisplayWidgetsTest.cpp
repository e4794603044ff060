// The image, the arrow and the progress bar: what they draw and that they
// never send.
#include "TreskWidgetFixture.h"

#include "panel/TreskPanelResource.h"
#include "panel/TreskPanelResourceManager.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "panel_editor/TreskPanelResourceEditor.h"
#include "widgets/TreskArrow.h"
#include "widgets/TreskImage.h"
#include "widgets/TreskProgressBar.h"

// Gives the tests below their pictures and their way of measuring. A picture is drawn in memory,
// encoded as PNG, written below the test's home and, where a widget has to find it by name, added
// to the panel's resources. What a widget draws is judged from a snapshot, either pixel by pixel
// or by counting the inked pixels in its rows. Sources can be written over later, which is how a
// changed picture is made.
class TreskDisplayWidgetsTest : public TreskWidgetTest
{
protected:
    /** A PNG of that size, its left half one colour and its right half another. */
    static juce::MemoryBlock halves (int w, int h, juce::Colour left, juce::Colour right)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.clear ({ 0, 0, w / 2, h }, left);
        // The right part takes what the integer division leaves, so an odd width has no gap: a
        // width of 5 splits into 2 and 3.
        image.clear ({ w / 2, 0, w - w / 2, h }, right);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    // Writes over a file that is already there, which the reload test needs. The check is an
    // EXPECT because an ASSERT can't be used in a function that returns a value.
    juce::File write (const juce::String& relative, const juce::MemoryBlock& bytes)
    {
        auto file = home.getChildFile ("src").getChildFile (relative);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }

    // The resource is looked up by the file's name without its extension, so "face.png" is "face"
    // both here and in a widget's uiImageResource.
    TreskPanelResource& addResource (const juce::String& relative, const juce::MemoryBlock& bytes)
    {
        const auto file = write (relative, bytes);
        EXPECT_TRUE (panel->getResourceManager().addResource (file).wasOk());
        auto* resource = panel->getResourceManager().getResource (file.getFileNameWithoutExtension());
        EXPECT_NE (resource, nullptr);
        return *resource;
    }

    /** The number of pixels with visible ink in each row. */
    static std::vector<int> inkPerRow (const juce::Image& image)
    {
        // A pixel counts as ink from an alpha of 0x80, half opaque, so the faint edges of smoothed
        // lines are left out.
        std::vector<int> rows ((size_t) image.getHeight(), 0);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                rows[(size_t) y] += image.getPixelAt (x, y).getAlpha() >= 0x80 ? 1 : 0;
        return rows;
    }

    /** The rows with more than five inked pixels: the arrow's head. */
    static std::vector<int> headRows (const juce::Image& image)
    {
        // The rows are collected from the top down, so front() is the highest row of the head and
        // back() the lowest. An empty result means that no row had six or more inked pixels.
        std::vector<int> head;
        const auto rows = inkPerRow (image);
        for (size_t y = 0; y < rows.size(); ++y)
            if (rows[y] > 5)
                head.push_back ((int) y);
        return head;
    }
};

//==============================================================================
// The image

TEST_F (TreskDisplayWidgetsTest, AnImageWithoutAPictureShowsTheNoticeInRed)
{
    // A resource that exists but can't be read as a picture. With the empty name and the unknown
    // name it makes up the three ways in which an image has nothing to show.
    addResource ("notes.png", juce::MemoryBlock ("not a picture at all", 20));

    for (const char* name : { "", "missing", "notes" })
    {
        SCOPED_TRACE (name);
        // The name label is hidden so that the notice is the only thing that leaves ink in the
        // snapshot.
        auto& image = makeWidgetAs<TreskImage> (TreskIds::uiImage, { { TreskIds::componentLabelVisible, false },
                                                                      { TreskIds::uiImageResource, name } });
        EXPECT_FALSE (image.getImage().isValid());

        const auto shot = snapshotOf (image);
        bool red = false;
        // Both loops stop at the first pixel close to pure red. The tolerance of 8 allows for
        // rounding, and the search stays in the top left corner, where the notice starts.
        for (int y = 0; y < 20 && ! red; ++y)
            for (int x = 0; x < 20 && ! red; ++x)
                red = isNear (shot.getPixelAt (x, y), juce::Colour (0xffff0000), 8);
        EXPECT_TRUE (red);

        const auto rows = inkPerRow (shot);
        // Nothing may be drawn from row 40 down, so the notice keeps to the top of the widget. The
        // offset needs a snapshot at least 40 rows high; a new image has 128.
        EXPECT_EQ (std::accumulate (rows.begin() + 40, rows.end(), 0), 0);
        // The reference to the image is dead after this line, and the next name starts with a new
        // modulator.
        panel->removeModulator (&image.getOwner());
    }
}

TEST_F (TreskDisplayWidgetsTest, AnImageStretchesItsPictureOverItsArea)
{
    // A picture ten times as wide as high goes into an area twice as high as wide. If its
    // proportions were kept it would be 50 by 5, and the pixels checked at rows 50 and 98 could
    // not both be covered.
    addResource ("wide.png", halves (100, 10, juce::Colours::red, juce::Colours::blue));
    auto& image = makeWidgetAs<TreskImage> (TreskIds::uiImage, { { TreskIds::componentLabelVisible, false },
                                                                  { TreskIds::uiImageResource, "wide" } });
    image.setSize (50, 100);

    const auto shot = snapshotOf (image);
    // Columns 12 and 37 are the middles of the two 25 pixel halves, well away from the seam, where
    // scaling blends the colours.
    EXPECT_TRUE (isNear (shot.getPixelAt (12, 50), juce::Colours::red)) << shot.getPixelAt (12, 50).toString();
    EXPECT_TRUE (isNear (shot.getPixelAt (37, 50), juce::Colours::blue)) << shot.getPixelAt (37, 50).toString();
    EXPECT_TRUE (isNear (shot.getPixelAt (12, 98), juce::Colours::red));

    // With its name label the picture fills the area below the label.
    image.setProperty (TreskIds::componentLabelVisible, true);
    const auto labelled = snapshotOf (image);
    EXPECT_TRUE (isNear (labelled.getPixelAt (37, 20), juce::Colours::blue));
}

// A picture changed in its source file shows after the resource page's
// reload, and only for the widget that shows that resource.
TEST_F (TreskDisplayWidgetsTest, AReloadedResourceShowsItsNewPicture)
{
    auto& shown = addResource ("face.png", halves (10, 10, juce::Colours::red, juce::Colours::red));
    auto& other = addResource ("other.png", halves (10, 10, juce::Colours::white, juce::Colours::white));
    auto& image = makeWidgetAs<TreskImage> (TreskIds::uiImage, { { TreskIds::componentLabelVisible, false },
                                                                  { TreskIds::uiImageResource, "face" } });
    image.setSize (20, 20);
    // Has to hold first, or the checks for red and green below would prove nothing. It also draws
    // the old picture once before its source changes.
    ASSERT_TRUE (isNear (snapshotOf (image).getPixelAt (10, 10), juce::Colours::red));

    // This changes the source files alone; the resources still hold the old pictures until they
    // are reloaded.
    write ("face.png", halves (10, 10, juce::Colours::green, juce::Colours::green));
    write ("other.png", halves (10, 10, juce::Colours::black, juce::Colours::black));

    auto* page = editor->getPanelProperties().getResourcePage();
    ASSERT_NE (page, nullptr);

    // Another resource reloaded: the picture stays.
    ASSERT_TRUE (other.reloadIfSourceChanged());
    // The source of "face" is green by now too, so red here means that reloading one resource
    // leaves the others as they were.
    editor->reloadResources ({ &other });
    EXPECT_TRUE (isNear (snapshotOf (image).getPixelAt (10, 10), juce::Colours::red));

    // "Reload" with no row selected reloads every resource.
    // A resource's picture is cached by its data file's path and time, which
    // the system gives in whole seconds: the reload falls into a later one.
    const auto addedIn = juce::Time::getCurrentTime().toMilliseconds() / 1000;
    // Dividing by 1000 leaves whole seconds: 1999 ms is still second 1, and 2000 ms is second 2.
    // The wait therefore normally takes a second at most, and the limit of 3000 ms leaves room.
    ASSERT_TRUE (pumpUntil ([&] { return juce::Time::getCurrentTime().toMilliseconds() / 1000 != addedIn; }, 3000));

    page->refreshResourceList();
    page->reloadSelectedResources();
    EXPECT_TRUE (isNear (snapshotOf (image).getPixelAt (10, 10), juce::Colour (0xff008000)))
        << snapshotOf (image).getPixelAt (10, 10).toString();
    // The resource itself has to give the new picture, not just the widget that shows it.
    EXPECT_TRUE (isNear (shown.asImage().getPixelAt (1, 1), juce::Colour (0xff008000)));
}

TEST_F (TreskDisplayWidgetsTest, AnImageHasTheValueOneAndSendsNothing)
{
    // Connected before the widget is made, so an event sent while it is built or set would be
    // recorded as well.
    connectLoopback();
    auto& image = makeWidgetAs<TreskImage> (TreskIds::uiImage);
    // The 5 is ignored: value, maximum and MIDI value all stay at 1.
    image.setComponentValue (5, true);
    EXPECT_EQ (image.getComponentValue(), 1.0);
    EXPECT_EQ (image.getComponentMaxValue(), 1.0);
    EXPECT_EQ (image.getComponentMidiValue(), 1);
    EXPECT_TRUE (sentEvents().isEmpty());
}

TEST_F (TreskDisplayWidgetsTest, AnImageFileDroppedOnTheCanvasShowsItsPicture)
{
    // Written to disk but not added as a resource, because the import has to do that by itself.
    const auto file = write ("dropped.png", halves (30, 20, juce::Colours::blue, juce::Colours::blue));
    auto* canvas = editor->getCanvas();
    ASSERT_NE (canvas, nullptr);
    const int before = panel->getNumModulators();

    canvas->importImageAsComponent (file, 10, 20);

    ASSERT_EQ (panel->getNumModulators(), before + 1);
    // Indexes start at 0, so the number of modulators before the drop is the index of the one that
    // was added.
    auto* image = dynamic_cast<TreskImage*> (panel->getModulatorByIndex (before)->getComponent());
    ASSERT_NE (image, nullptr);
    EXPECT_TRUE (image->getImage().isValid());
    EXPECT_EQ (image->getImage().getWidth(), 30);
    // The position comes from the drop and the size from the picture, not from the 128 by 128 of a
    // new image.
    EXPECT_EQ (image->getBounds(), juce::Rectangle<int> (10, 20, 30, 20));

    image->setProperty (TreskIds::componentLabelVisible, false);
    EXPECT_TRUE (isNear (snapshotOf (*image).getPixelAt (15, 10), juce::Colours::blue));
}

//==============================================================================
// The arrow

TEST_F (TreskDisplayWidgetsTest, AnArrowPointsWhereItsOrientationAndRotationSay)
{
    using Saved = std::initializer_list<std::pair<juce::Identifier, juce::var>>;

    struct Case
    {
        const char* name;
        // The list refers to an array that lives as long as the table below, so a case must not be
        // kept beyond it.
        Saved saved;
        int firstHeadRow, lastHeadRow;   // -1: no head rows at all
        bool drawsAnything;
    };

    // The head rows are limits and not exact positions. The arrow is 96 high, so the limits for
    // down are those for up mirrored: 95 - 19 = 76 and 95 - 0 = 95. The last two cases differ in
    // their ink: an unknown orientation draws nothing, while an arrow without a head still draws
    // its shaft.
    const Case cases[] = {
        { "new: up",              {},                                                              0, 19, true },
        // Turned about the centre row 48, from the tail at row 33 to the tip at row 63.
        { "right, turned 90",     { { TreskIds::uiArrowOrientation, 3 }, { TreskIds::uiArrowRotation, 90 } }, 45, 63, true },
        { "down",                 { { TreskIds::uiArrowOrientation, 1 } },                         76, 95, true },
        { "no such orientation",  { { TreskIds::uiArrowOrientation, 4 } },                         -1, -1, false },
        { "no head",              { { TreskIds::uiArrowHeadWidth, 0 }, { TreskIds::uiArrowHeadHeight, 0 } }, -1, -1, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& arrow = makeWidgetAs<TreskArrow> (TreskIds::uiArrow, c.saved);
        arrow.setProperty (TreskIds::componentLabelVisible, false);
        ASSERT_EQ (arrow.getWidth(), 32);
        ASSERT_EQ (arrow.getHeight(), 96);

        const auto shot = snapshotOf (arrow);
        const auto rows = inkPerRow (shot);
        const auto head = headRows (shot);

        EXPECT_EQ (std::accumulate (rows.begin(), rows.end(), 0) > 0, c.drawsAnything);

        if (c.firstHeadRow < 0)
        {
            EXPECT_TRUE (head.empty()) << head.size() << " rows, the first " << (head.empty() ? -1 : head.front());
        }
        else
        {
            ASSERT_FALSE (head.empty());
            // The list is in ascending order, so checking its two ends checks every head row
            // between them.
            EXPECT_GE (head.front(), c.firstHeadRow);
            EXPECT_LE (head.back(), c.lastHeadRow);
        }

        panel->removeModulator (&arrow.getOwner());
    }
}

TEST_F (TreskDisplayWidgetsTest, ANewArrowIsABlackOutlineFromEdgeToEdge)
{
    auto& arrow = makeWidgetAs<TreskArrow> (TreskIds::uiArrow, { { TreskIds::componentLabelVisible, false } });
    auto shot = snapshotOf (arrow);
    auto rows = inkPerRow (shot);

    // Its tip 1 pixel below the top edge, its tail on the line 1 pixel
    // above the bottom edge.
    const auto first = std::find_if (rows.begin(), rows.end(), [] (int n) { return n > 0; }) - rows.begin();
    // Counts back from the end. When the last of 96 rows is inked, the reverse search stops at
    // once, and 96 - 0 - 1 gives row 95.
    const auto last = rows.rend() - std::find_if (rows.rbegin(), rows.rend(), [] (int n) { return n > 0; }) - 1;
    EXPECT_EQ (first, 1);
    EXPECT_EQ (last, 95);

    for (int x = 0; x < 32; ++x)
    {
        const auto pixel = shot.getPixelAt (x, 60);
        // Smoothed edge pixels are partly transparent but must still be black, so the alpha is
        // masked off before the comparison.
        if (pixel.getAlpha() > 0)
            EXPECT_EQ (pixel.getARGB() & 0xffffffu, 0u) << x;
    }

    // An outline, not a filled shape: a wide shaft stays empty inside.
    arrow.setProperty (TreskIds::uiArrowLineThickness, 10);
    shot = snapshotOf (arrow);
    // A shaft 10 wide around column 16 has its sides at 16 - 5 = 11 and 16 + 5 = 21. A smoothed
    // line may cover a pixel just in part, so a quarter of full alpha is enough there.
    EXPECT_EQ (shot.getPixelAt (16, 60).getAlpha(), 0);
    EXPECT_GT (shot.getPixelAt (11, 60).getAlpha(), 0x40);
    EXPECT_GT (shot.getPixelAt (21, 60).getAlpha(), 0x40);

    EXPECT_EQ (arrow.getComponentValue(), 1.0);
    EXPECT_EQ (arrow.getComponentMidiValue(), 1);
}

//==============================================================================
// The progress bar

namespace
{
    /** Records what the bar last drew. */
    struct RecordingLook : public juce::LookAndFeel_V4
    {
        // Notes the arguments first and then draws as usual, so the bar looks no different while
        // it is recorded.
        void drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int w, int h, double progress,
                              const juce::String& text) override
        {
            drawnProgress = progress;
            drawnText = text;
            ++drawn;
            juce::LookAndFeel_V4::drawProgressBar (g, bar, w, h, progress, text);
        }

        // Neither this number nor the text below is expected by any check, so a wait can't succeed
        // before the bar has been drawn.
        double drawnProgress = 99.0;
        juce::String drawnText { "(not drawn)" };
        int drawn = 0;
    };
}

TEST_F (TreskDisplayWidgetsTest, AProgressBarShowsItsValueOrItsText)
{
    connectLoopback();
    auto& widget = makeWidgetAs<TreskProgressBar> (TreskIds::uiProgressBar, { { TreskIds::componentLabelVisible, false } });
    auto& bar = widget.getOwnedProgressBar();
    RecordingLook look;
    bar.setLookAndFeel (&look);

    // The bar moves to a new value on its own timer.
    auto shows = [&] (double progress, const juce::String& text)
    {
        // Taking the snapshot forces the bar to paint, which calls the recording look. The
        // comparison is exact, so the bar has to arrive at the value itself and not just near it.
        return pumpUntil ([&] { snapshotOf (bar); return look.drawnProgress == progress && look.drawnText == text; }, 3000);
    };

    // A new bar shows its modulator's value, as a reopened panel shows it.
    EXPECT_TRUE (shows (0.0, "0%")) << look.drawnProgress << " " << look.drawnText;
    EXPECT_EQ (widget.getComponentValue(), 0.0);

    struct Case { double value; const char* text; int midi; };
    // The MIDI value is the value times 100, also outside the range: 1.7 gives 170 and -1 gives
    // -100. A percentage appears for values from 0 to 1; beyond them the bar has no text. The last
    // case returns to 0 to show that the bar recovers from that.
    const Case cases[] = { { 0.5, "50%", 50 }, { 1.0, "100%", 100 }, { 0.42, "42%", 42 }, { 1.7, "", 170 },
                           { -1.0, "", -100 }, { 0.0, "0%", 0 } };

    for (const auto& c : cases)
    {
        widget.setComponentValue (c.value, true);
        EXPECT_EQ (widget.getComponentValue(), c.value);
        EXPECT_EQ (widget.getComponentMidiValue(), c.midi) << c.value;
        EXPECT_TRUE (shows (c.value, c.text)) << c.value << ": " << look.drawnProgress << " " << look.drawnText;
    }

    // The order matters: the value is set first, and the text set after it takes the place of the
    // percentage.
    widget.setComponentValue (0.25, false);
    widget.setComponentText ("Loading");
    EXPECT_EQ (widget.getComponentText(), "Loading");
    EXPECT_TRUE (shows (0.25, "Loading"));

    // Still true: no change, so the text stays.
    widget.setProperty (TreskIds::uiProgressBarDisplayPercent, true);
    EXPECT_TRUE (shows (0.25, "Loading"));

    widget.setProperty (TreskIds::uiProgressBarDisplayPercent, false);
    EXPECT_TRUE (shows (0.25, "Loading"));
    widget.setProperty (TreskIds::uiProgressBarDisplayPercent, true);
    // Switching the property off and on again brings the percentage back on the bar, while the
    // text stored in the widget stays "Loading".
    EXPECT_TRUE (shows (0.25, "25%"));
    EXPECT_EQ (widget.getComponentText(), "Loading");

    EXPECT_TRUE (sentEvents().isEmpty());
    // The look is a local of this test and the bar belongs to the panel, which outlives it, so the
    // bar has to let go of the look before it is destroyed.
    bar.setLookAndFeel (nullptr);
}

TEST_F (TreskDisplayWidgetsTest, AProgressBarKeepsItsColoursThroughALookChange)
{
    auto& widget = makeWidgetAs<TreskProgressBar> (TreskIds::uiProgressBar, {
        { TreskIds::uiProgressBarForegroundColour, "ff102030" }, { TreskIds::uiProgressBarBackgroundColour, "ff405060" } });
    auto& bar = widget.getOwnedProgressBar();

    EXPECT_EQ (bar.findColour (juce::ProgressBar::foregroundColourId).getARGB(), 0xff102030u);
    EXPECT_EQ (bar.findColour (juce::ProgressBar::backgroundColourId).getARGB(), 0xff405060u);

    juce::LookAndFeel_V2 other;
    widget.setCustomLookAndFeel (&other);
    // The new look has bar colours of its own. Neither the saved properties nor the bar itself may
    // take them over.
    EXPECT_EQ (widget.getProperty (TreskIds::uiProgressBarForegroundColour).toString(), "ff102030");
    EXPECT_EQ (widget.getProperty (TreskIds::uiProgressBarBackgroundColour).toString(), "ff405060");
    EXPECT_EQ (bar.findColour (juce::ProgressBar::foregroundColourId).getARGB(), 0xff102030u);
    // Taken off before the local look goes out of scope, as the widget lives on in the panel.
    widget.setCustomLookAndFeel ((juce::LookAndFeel*) nullptr);

    // A new progress bar takes its colours from its look-and-feel.
    auto& fresh = makeWidgetAs<TreskProgressBar> (TreskIds::uiProgressBar);
    // The property holds the colour as text, so both sides are compared in the form that toString
    // writes.
    EXPECT_EQ (fresh.getProperty (TreskIds::uiProgressBarForegroundColour).toString(),
               fresh.getLookAndFeel().findColour (juce::ProgressBar::foregroundColourId).toString());
    EXPECT_EQ (fresh.getProperty (TreskIds::uiProgressBarBackgroundColour).toString(),
               fresh.getLookAndFeel().findColour (juce::ProgressBar::backgroundColourId).toString());
    EXPECT_TRUE ((bool) fresh.getProperty (TreskIds::uiProgressBarDisplayPercent));
}
