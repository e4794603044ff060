// The image button: cutting the film strip, the frame for each mode and
// mouse state, the image and caption areas, drawing, reloads and toggling.
#include "TreskWidgetFixture.h"

#include "panel/TreskPanelResource.h"
#include "panel/TreskPanelResourceManager.h"
#include "panel_editor/TreskPanelResourceEditor.h"
#include "widgets/TreskImageButton.h"

namespace
{
    using Rect = juce::Rectangle<int>;

    // These are opaque and fully saturated, and most checks compare them exactly, so the points
    // tested have to lie where nothing is blended.
    const juce::Colour red (0xffff0000), green (0xff00ff00), blue (0xff0000ff), yellow (0xffffff00), cyan (0xff00ffff);
}

// Builds image buttons and paints them inside a plain parent component. The holder does not own
// the widgets put into it; the base fixture's clean-up comes after they are detached.
class TreskImageButtonTest : public TreskWidgetTest
{
protected:
    TreskImageButton& makeImageButton (std::initializer_list<std::pair<juce::Identifier, juce::var>> saved = {},
                                       int controller = 7)
    {
        return makeWidgetAs<TreskImageButton> (TreskIds::uiImageButton, saved, controller);
    }

    void TearDown() override
    {
        // The holder is a member and outlives this function, so it lets go of the widgets before
        // the base fixture clears up.
        holder.removeAllChildren();
        TreskWidgetTest::TearDown();
    }

    /** The colour the widget shows at a point of its inner button, painted
        by a parent as the canvas paints it (the widget's cached image
        included). */
    juce::Colour shownAt (TreskImageButton& widget, juce::Point<int> inInner)
    {
        // The first call moves the widget from its former parent into the holder; later calls find
        // it there and only paint again.
        if (widget.getParentComponent() != &holder)
        {
            holder.setSize (400, 400);
            holder.addAndMakeVisible (widget);
        }

        // The snapshot covers just the widget, so its pixel (0, 0) is the widget's corner. A point
        // given relative to the inner button therefore needs the button's position added.
        const auto image = holder.createComponentSnapshot (widget.getBounds(), false);
        const auto p = inInner + widget.getInnerButton().getPosition();
        return image.getPixelAt (p.x, p.y);
    }

    juce::Component holder;
};

//==============================================================================
TEST_F (TreskImageButtonTest, TheStripIsCutIntoWholeFrames)
{
    auto& widget = makeImageButton();
    auto& inner = widget.getInnerButton();
    const auto tall = frameStrip (32, 25, { red, green, blue, yellow });   // 32 × 100

    struct Row { const char* what; juce::Image image; bool vertical; int w, h; std::vector<Rect> frames; };
    // Only whole frames count: 100 rows hold three frames of 32, and the last 4 rows are left
    // over. Side by side, a width of 32 holds one frame of 32 or four of 8. A zero or negative
    // size, or no image, gives an empty list.
    const Row rows[] = {
        { "stacked", tall, true, 32, 32, { { 0, 0, 32, 32 }, { 0, 32, 32, 32 }, { 0, 64, 32, 32 } } },
        { "side by side", tall, false, 32, 32, { { 0, 0, 32, 32 } } },
        { "side by side, narrow", tall, false, 8, 100, { { 0, 0, 8, 100 }, { 8, 0, 8, 100 }, { 16, 0, 8, 100 }, { 24, 0, 8, 100 } } },
        { "frame width 0", tall, true, 0, 32, {} },
        { "frame height 0", tall, true, 32, 0, {} },
        { "negative size", tall, false, -32, 32, {} },
        { "no image", {}, true, 32, 32, {} },
    };

    for (auto& row : rows)
    {
        // The direction is set before the strip, so the cut made by setFilmstrip already follows
        // this row's direction.
        inner.setVertical (row.vertical);
        inner.setFilmstrip (row.image, row.w, row.h);
        // The two iterators come from separate calls, so getFrames has to return a reference to
        // one list and not a copy.
        EXPECT_EQ (std::vector<Rect> (inner.getFrames().begin(), inner.getFrames().end()), row.frames) << row.what;
    }
}

TEST_F (TreskImageButtonTest, TheModePicksTheFrameForTheValueAndTheMouse)
{
    auto& widget = makeImageButton();
    auto& inner = widget.getInnerButton();
    inner.setVertical (true);
    inner.setFilmstrip (frameStrip (10, 10, { red, green, blue, yellow }), 10, 10);
    // Index 1 differs from the first frame, so a frame chosen by the value can be told from the
    // fixed frame 0.
    widget.setComponentValue (1.0, false);

    // idle, hover, pressed, pressed outside
    struct Row { juce::var mode; int frames[4]; };
    // Mode 0 shows the frame of the value, here 1, whatever the mouse does. Mode 1 ignores the
    // value and shows 1 while pressed and 0 otherwise. Mode 2 shows 0 on hover and otherwise the
    // frame after the value's, here 2. Modes that are not known, whether a number or a text,
    // behave like mode 0.
    const Row rows[] = {
        { 0, { 1, 1, 1, 1 } }, { 1, { 0, 0, 1, 1 } }, { 2, { 2, 0, 2, 2 } }, { 3, { 1, 0, 2, 1 } },
        { 7, { 1, 1, 1, 1 } }, { "Momentary", { 1, 1, 1, 1 } }, { -1, { 1, 1, 1, 1 } },
    };
    // The two arrays are read together by state; the last state is a button held down after the
    // mouse has left it.
    const bool over[] = { false, true, true, false }, down[] = { false, false, true, true };

    for (auto& row : rows)
    {
        widget.setProperty (TreskIds::uiImageButtonMode, row.mode);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (inner.getFrame (over[i], down[i]), inner.getFrames()[row.frames[i]])
                << "mode " << row.mode.toString() << ", state " << i;
    }

    // A frame the strip does not have draws nothing.
    widget.setProperty (TreskIds::uiImageButtonMode, 2);
    // Mode 2 adds one to the value, so 3 asks for frame 4 of a strip that ends at frame 3.
    widget.setComponentValue (3.0, false);
    EXPECT_TRUE (inner.getFrame (false, false).isEmpty());
    widget.setComponentValue (-1.0, false);
    // The mode goes back to 0 so that the value -1 asks for frame -1 itself; with the added one of
    // mode 2 it would be frame 0, which exists.
    widget.setProperty (TreskIds::uiImageButtonMode, 0);
    EXPECT_TRUE (inner.getFrame (false, false).isEmpty());
}

TEST_F (TreskImageButtonTest, TheCaptionBandLiesBesideTheImage)
{
    using namespace TreskIds;
    struct Row { const char* position; int textWidth; const char* labelSide; Rect image, caption; };
    // The inner button is 96 by 62 and the caption 32 high. Below or above, the image keeps 62 -
    // 32 = 30 rows. Beside it, the image keeps 96 - 20 = 76 columns and the full height. With
    // "none" the caption has no width and the image takes everything.
    const Row rows[] = {
        { "bottom", 0, nullptr, { 0, 0, 96, 30 }, { 0, 30, 96, 32 } },
        { "top", 0, nullptr, { 0, 32, 96, 30 }, { 0, 0, 96, 32 } },
        { "right", 20, nullptr, { 0, 0, 76, 62 }, { 76, 0, 20, 32 } },
        { "left", 20, "left", { 20, 0, 76, 62 }, { 0, 0, 20, 32 } },
        { "none", 0, nullptr, { 0, 0, 96, 62 }, { 0, 0, 0, 32 } },
    };

    for (auto& row : rows)
    {
        // A label takes its width from the widget, so the same 30 is added to the rectangle and
        // the inner button stays 96 wide in each row.
        const int labelWidth = row.labelSide != nullptr ? 30 : 0;
        auto& widget = makeImageButton ({ { uiImageButtonTextPosition, row.position },
                                          { uiImageButtonTextWidth, row.textWidth },
                                          { componentLabelVisible, row.labelSide != nullptr },
                                          { componentLabelPosition, row.labelSide != nullptr ? row.labelSide : "top" },
                                          { componentLabelWidth, labelWidth },
                                          { componentRectangle, "0 0 " + juce::String (96 + labelWidth) + " 62" } });
        auto& inner = widget.getInnerButton();
        // The areas below are relative to the inner button: in the "left" row it starts at 30, yet
        // the image area starts at 20 and not at 50.
        ASSERT_EQ (inner.getBounds(), Rect (labelWidth, 0, 96, 62)) << row.position;

        const auto image = inner.getImageArea();
        EXPECT_EQ (image, row.image) << row.position;
        EXPECT_EQ (inner.getCaptionArea (image), row.caption) << row.position;
    }
}

//==============================================================================
TEST_F (TreskImageButtonTest, TheImageAreaShowsTheFrameOfTheValueAndTheCaptionBelow)
{
    using namespace TreskIds;
    // The strip is 32 by 96 and has to be on the panel before the widget names it.
    addImageResource ("strip", frameStrip (32, 32, { red, green, blue }));

    // One caption for every value: the frame alone shows which it is.
    auto& widget = makeImageButton ({ { uiImageButtonResource, "strip" }, { uiImageButtonContent, "c\nc\nc" },
                                      { uiImageButtonTextColour, "ff00ffff" },
                                      { uiButtonTextFont, juce::Font (30.0f, juce::Font::bold).toString() },
                                      { resourceImagePaintMode, 64 }, { componentLabelVisible, false },
                                      { componentRectangle, "0 0 96 62" } });
    auto& inner = widget.getInnerButton();
    // The test sets no frame size, and the strip is still cut into three frames.
    ASSERT_EQ (inner.getFrames().size(), 3);
    // Several properties arrive with the creation, but the strip may be cut only once for all of
    // them.
    EXPECT_EQ (inner.getNumCuts(), 1);

    const auto centre = inner.getImageArea().getCentre();
    const juce::Colour frames[] = { red, green, blue };

    for (int value = 0; value < 3; ++value)
    {
        widget.setComponentValue (value, false);
        EXPECT_EQ (shownAt (widget, centre), frames[value]) << value;
    }

    // Counts the pure cyan pixels in the caption band, moved from the inner button's coordinates
    // to the widget's. The widget must already be in the holder, which shownAt has seen to.
    // Smoothed glyph edges do not match, so the large bold font is needed to leave enough full
    // pixels.
    auto captionPixels = [&]
    {
        const auto image = holder.createComponentSnapshot (widget.getBounds(), false);
        const auto band = inner.getCaptionArea (inner.getImageArea()) + inner.getPosition();
        int n = 0;
        for (int y = band.getY(); y < band.getBottom(); ++y)
            for (int x = band.getX(); x < band.getRight(); ++x)
                n += image.getPixelAt (x, y) == cyan ? 1 : 0;
        return n;
    };
    EXPECT_GT (captionPixels(), 10) << "the caption \"c\"";

    // A resource the panel does not have: the caption alone.
    widget.setProperty (uiImageButtonResource, "missing");
    EXPECT_TRUE (inner.getFrames().isEmpty());
    // With no frame the image area stays fully transparent, while the caption is drawn as before.
    EXPECT_EQ (shownAt (widget, centre).getAlpha(), 0);
    EXPECT_GT (captionPixels(), 10);
}

TEST_F (TreskImageButtonTest, AReloadOfItsResourceBringsTheNewPicture)
{
    using namespace TreskIds;
    // addImageResource returns the source file, which is overwritten below to give the reload
    // something new to read.
    const auto source = addImageResource ("strip", frameStrip (32, 32, { red, green, blue }));
    const auto other = addImageResource ("other", frameStrip (8, 8, { yellow }));

    auto& widget = makeImageButton ({ { uiImageButtonResource, "strip" }, { uiImageButtonContent, "a\nb\nc" },
                                      { resourceImagePaintMode, 64 }, { componentLabelVisible, false } });
    auto& inner = widget.getInnerButton();
    const auto centre = inner.getImageArea().getCentre();
    // The old picture must have been painted once, or the later change of colour would prove
    // nothing about a cached image.
    ASSERT_EQ (shownAt (widget, centre), red);

    // A new picture with two frames in the source file.
    const auto bytes = pngOf (frameStrip (32, 32, { cyan, yellow }));
    ASSERT_TRUE (source.replaceWithData (bytes.getData(), bytes.getSize()));

    auto& page = *editor->getPanelProperties().getResourcePage();
    page.refreshResourceList();
    // Selects the row with that name and presses the reload button. The index in the list serves
    // as the table row, so the two must have the same order; a name that is not listed leaves the
    // selection unchanged.
    auto reloadOnly = [&] (const juce::String& name)
    {
        const auto listed = page.getListedResources();
        for (int row = 0; row < listed.size(); ++row)
            if (listed[row]->getName() == name)
                page.getTable().selectRow (row);
        clickAndDeliver (page.getReloadButton());
    };

    // The strip's source file has already changed here, so reloading "other" also shows that the
    // widget does not pick up new content on its own.
    const int cuts = inner.getNumCuts();
    reloadOnly ("other");
    EXPECT_EQ (inner.getNumCuts(), cuts) << "another resource";
    EXPECT_EQ (shownAt (widget, centre), red);

    reloadOnly ("strip");
    // The reload must lead to exactly one new cut: the new picture is 32 by 64 and gives two
    // frames, and index 0 now shows cyan.
    EXPECT_EQ (inner.getNumCuts(), cuts + 1);
    EXPECT_EQ (inner.getFrames().size(), 2);
    EXPECT_EQ (shownAt (widget, centre), cyan);
    juce::ignoreUnused (other);
}

//==============================================================================
TEST_F (TreskImageButtonTest, NormalModeTogglesWhileTheListHoldsTwoEntries)
{
    using namespace TreskIds;
    struct Row { const char* what; juce::var mode; const char* content; bool toggles; };
    // Toggling needs both mode 0 and exactly two entries. A null content means that the property
    // is not given at all, and the widget then uses its own two entries.
    const Row rows[] = {
        { "new, two entries", 0, nullptr, true },
        { "loaded, two entries", 0, "x\ny", true },
        { "three entries", 0, "x\ny\nz", false },
        { "momentary", 1, "x\ny", false },
        { "mouse-over", 2, nullptr, false },
    };

    for (auto& row : rows)
    {
        auto& widget = row.content != nullptr
                           ? makeImageButton ({ { uiImageButtonMode, row.mode }, { uiImageButtonContent, row.content } })
                           : makeImageButton ({ { uiImageButtonMode, row.mode } });
        EXPECT_EQ (widget.isToggleButton(), row.toggles) << row.what;

        clickAndDeliver (widget.getInnerButton());
        // The first click takes each of these buttons from index 0 to 1, whether it toggles or
        // not; the toggle state follows only where toggling is on.
        EXPECT_EQ (widget.getComponentValue(), 1.0) << row.what;
        EXPECT_EQ (widget.getToggleState(), row.toggles) << row.what;
        clickAndDeliver (widget.getInnerButton());
        // A toggling button is switched off by the second click, and the others were never on.
        EXPECT_FALSE (widget.getToggleState()) << row.what;
    }

    // Decided again when the list changes.
    auto& widget = makeImageButton ({ { uiImageButtonContent, "x\ny\nz" } });
    EXPECT_FALSE (widget.isToggleButton());
    // Going from three entries to two turns toggling on without a new widget, and leaving mode 0
    // turns it off again although the two entries remain.
    widget.setProperty (uiImageButtonContent, "x\ny");
    EXPECT_TRUE (widget.isToggleButton());
    widget.setProperty (uiImageButtonMode, 3);
    EXPECT_FALSE (widget.isToggleButton());
}

TEST_F (TreskImageButtonTest, AMidiValueTurnsTheButtonOnByTheIndexOfItsEntry)
{
    using namespace TreskIds;
    // The first entry carries 5, the second 0: on and off follow the
    // entry's place in the list, not the number it sends.
    auto& widget = makeImageButton ({ { uiImageButtonContent, "Low=5\nHigh=0" } });
    widget.setProperty (uiImageButtonMode, 0);
    ASSERT_TRUE (widget.isToggleButton());

    // MIDI value 0 belongs to "High" at index 1, so it switches the button on, and 5 belongs to
    // "Low" at index 0 and switches it off. The last row repeats the first, so the button also
    // goes from off back to on.
    const struct { int midi; const char* caption; bool on; double value; } rows[] = {
        { 0, "High", true, 1.0 },
        { 5, "Low", false, 0.0 },
        { 0, "High", true, 1.0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.midi);
        widget.setComponentMidiValue (row.midi, true);
        EXPECT_EQ (widget.getComponentText(), row.caption);
        EXPECT_EQ (widget.getToggleState(), row.on);
        EXPECT_EQ (widget.getComponentValue(), row.value);
        EXPECT_EQ (widget.getComponentMidiValue(), row.midi);
        // The processor receives the index of the entry and not the MIDI number: 1 for the
        // incoming 0.
        EXPECT_EQ (modulator->getProcessor().getValue(), row.value);
    }
}

TEST_F (TreskImageButtonTest, AMidiValueShowsTheEntryThatCarriesIt)
{
    using namespace TreskIds;
    connectLoopback();
    auto& widget = makeImageButton ({ { uiImageButtonContent, "Off=0\nOn=127" } }, 21);

    widget.setComponentMidiValue (127, true);
    EXPECT_EQ (widget.getComponentText(), "On");
    EXPECT_TRUE (widget.getToggleState());
    EXPECT_EQ (modulator->getProcessor().getValue(), 1.0);
    EXPECT_EQ (widget.getComponentMidiValue(), 127);
    // Controller 21 is 15 in hex and 127 is 7f, so the number sent is the one the entry carries.
    EXPECT_EQ (sentEvents().joinIntoString (" "), "b0157f");

    // No entry carries 64, so the caption goes empty, but the processor keeps index 1 and no
    // second event is sent.
    widget.setComponentMidiValue (64, true);
    EXPECT_EQ (widget.getComponentText(), "");
    EXPECT_EQ (modulator->getProcessor().getValue(), 1.0) << "nothing handed over";
    EXPECT_EQ (sentEvents().size(), 1);

    // With false the widget still changes its caption and state, but nothing is sent, as the event
    // count at the end confirms.
    widget.setComponentMidiValue (0, false);
    EXPECT_EQ (widget.getComponentText(), "Off");
    EXPECT_FALSE (widget.getToggleState());

    // A new list keeps the index; a new radio group switches it off.
    widget.setComponentValue (1.0, false);
    widget.setProperty (uiImageButtonContent, "Low=1\nHigh=2");
    EXPECT_EQ (widget.getComponentValue(), 1.0);
    // Index 1 is kept and now means "High=2", so the MIDI value changes from 127 to 2 while the
    // button stays on.
    EXPECT_EQ (widget.getComponentMidiValue(), 2);
    EXPECT_TRUE (widget.getToggleState());
    widget.setProperty (componentRadioGroupId, 4);
    EXPECT_FALSE (widget.getToggleState());
    // The 127 at the start is still the only event: neither the new list nor the new radio group
    // has sent anything.
    EXPECT_EQ (sentEvents().size(), 1);
}
