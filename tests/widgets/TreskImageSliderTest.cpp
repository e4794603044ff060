// The film-strip sliders: the image slider over its own range and the fixed
// image slider over a list of entries, drawn from a panel resource whose
// frame i is solid (i, 255 - i, 0).
#include "TreskSyntheticMouse.h"
#include "TreskWidgetFixture.h"

#include "panel_editor/TreskPanelResourceEditor.h"
#include "widgets/TreskFixedImageSlider.h"
#include "widgets/TreskImageSlider.h"

namespace
{
    using SavedList = std::initializer_list<std::pair<juce::Identifier, juce::var>>;

    // Builds a slider widget in the base fixture's panel, with a saved property list applied at
    // creation so that a test can start from a stored state. The tests then compare four views of
    // one value: the inner juce::Slider, the modulator, the painted frame and the MIDI sent.
    class TreskImageSliderTest : public TreskWidgetTest
    {
    protected:
        TreskImageSlider& makeImageSlider (SavedList saved = {})
        {
            return makeWidgetAs<TreskImageSlider> (TreskIds::uiImageSlider, saved);
        }

        TreskFixedImageSlider& makeFixedImageSlider (SavedList saved = {})
        {
            return makeWidgetAs<TreskFixedImageSlider> (TreskIds::uiFixedImageSlider, saved);
        }

        /** A resource of 128 frames of 32 by 32, stacked; its source file. */
        juce::File addStrip (const juce::String& name = "strip")
        {
            // One frame for each value from 0 to 127, and 32 by 32 matches the widget's default
            // frame size, so value 64 shows frame 64 without further properties.
            return addImageResource (name, TreskFilmStrip::make (128, 32, 32));
        }

        /** Records the Lua methods the panel's method manager is asked to run. */
        void recordMethodCalls (const juce::String& name)
        {
            auto& methods = panel->getLuaManager()->getMethodManager();
            // The method is added without Lua code, so it is marked valid by hand; the observer
            // then notes the name and answers with a void var.
            methods.addMethod ({}, name, {}, {}, juce::Uuid(), false);
            methods.getMethod (name)->setValid (true);
            methods.callObserver = [this] (TreskLuaMethod* method, const juce::Array<juce::var>&)
            {
                calledMethods.add (method->getName());
                return juce::var();
            };
        }

        juce::StringArray calledMethods;
    };
}

//==============================================================================
TEST_F (TreskImageSliderTest, ANewImageSliderHasNoFilmStripAndTheModulatorsFullRange)
{
    auto& widget = makeImageSlider();
    auto& slider = *widget.getOwnedSlider();

    EXPECT_EQ (widget.getWidth(), 64);
    EXPECT_EQ (widget.getHeight(), 90);
    EXPECT_EQ (widget.getProperty (TreskIds::uiImageSliderResource).toString(), "-- None");
    EXPECT_EQ ((int) widget.getProperty (TreskIds::resourceImageWidth), 32);
    EXPECT_EQ ((int) widget.getProperty (TreskIds::resourceImageHeight), 32);
    // 36 is the centred placement of juce::RectanglePlacement, 4 for the horizontal middle plus 32
    // for the vertical one. The look and feel must carry the same number.
    EXPECT_EQ ((int) widget.getProperty (TreskIds::resourceImagePaintMode), 36);
    EXPECT_EQ ((int) widget.getProperty (TreskIds::resourceImageOrientation), 1);
    EXPECT_EQ ((int) widget.getProperty (TreskIds::uiSliderValueHeight), 12);
    // These two colours must be absent from the tree, not merely hold a default, a difference that
    // getProperty alone might not show.
    EXPECT_FALSE (widget.getObjectTree().hasProperty (TreskIds::uiSliderThumbColour));
    EXPECT_FALSE (widget.getObjectTree().hasProperty (TreskIds::uiSliderIncDecTextColour));
    EXPECT_DOUBLE_EQ ((double) modulator->getProperty (TreskIds::modulatorMin), 0.0);
    EXPECT_DOUBLE_EQ ((double) modulator->getProperty (TreskIds::modulatorMax), 127.0);

    EXPECT_TRUE (widget.getFilmStrip().isNull());
    EXPECT_TRUE (widget.getImageLookAndFeel().frames.empty());
    EXPECT_EQ (widget.getImageLookAndFeel().placement, 36);
    EXPECT_TRUE (widget.getImageLookAndFeel().vertical);
    // Addresses are compared, so the inner slider has to use the very look and feel object that
    // the widget hands out; a change to its frames then reaches the painting.
    EXPECT_EQ (&slider.getLookAndFeel(), &widget.getImageLookAndFeel());
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (slider.getBounds(), widget.getUsableRect());
    EXPECT_NE (dynamic_cast<juce::SettableTooltipClient*> (&widget), nullptr);
    EXPECT_EQ (TreskComponentFactory::getComponentTypeName (&widget), TreskIds::uiImageSlider);
    EXPECT_TRUE (TreskComponentFactory::isOfType (&widget, TreskIds::uiImageSlider));
}

TEST_F (TreskImageSliderTest, TheRangeComesAsItIsExceptAnEndNotAboveTheStart)
{
    // The first three fields are what is saved; start, end and step are what the slider must have
    // made of them.
    struct Row { double min, max, interval, start, end, step; };
    // An end at or below the start becomes the start plus 0.66: 10 to 5 and 10 to 10 both give 10
    // to 10.66, while -64 to 64 stays as it is. An interval of 0 is kept too.
    const Row rows[] = {
        { 0, 10, 0, 0, 10, 0 },
        { 0, 127, 1, 0, 127, 1 },
        { -64, 64, 2, -64, 64, 2 },
        { 10, 5, 1, 10, 10.66, 1 },
        { 10, 10, 0, 10, 10.66, 0 },
    };

    for (auto& row : rows)
    {
        const auto what = juce::String (row.min) + " " + juce::String (row.max) + " " + juce::String (row.interval);
        auto& widget = makeImageSlider ({ { TreskIds::uiSliderMin, row.min }, { TreskIds::uiSliderMax, row.max },
                                          { TreskIds::uiSliderInterval, row.interval } });
        auto& slider = *widget.getOwnedSlider();

        EXPECT_DOUBLE_EQ (slider.getMinimum(), row.start) << what;
        EXPECT_NEAR (slider.getMaximum(), row.end, 1e-9) << what;
        EXPECT_DOUBLE_EQ (slider.getInterval(), row.step) << what;
        // The modulator takes the slider's corrected range: for a saved 10 to 5 its maximum is
        // 10.66, not 5. The widget's own maximum then drops the fraction and is 10.
        EXPECT_DOUBLE_EQ ((double) modulator->getProperty (TreskIds::modulatorMin), slider.getMinimum()) << what;
        EXPECT_DOUBLE_EQ ((double) modulator->getProperty (TreskIds::modulatorMax), slider.getMaximum()) << what;
        EXPECT_DOUBLE_EQ (widget.getComponentMaxValue(), std::trunc (slider.getMaximum())) << what;
    }
}

TEST_F (TreskImageSliderTest, TheModulatorGetsWholeValuesAlsoInEditMode)
{
    connectLoopback();
    // With interval 0 the slider does not snap 63.7 to a step, so the whole numbers checked below
    // are not the work of the interval.
    auto& widget = makeImageSlider ({ { TreskIds::uiSliderInterval, 0 }, { TreskIds::uiSliderDecimalPlaces, 2 } });
    auto& slider = *widget.getOwnedSlider();
    leaveEditMode();
    backend->clearSentBlocks();

    slider.setValue (63.7, juce::sendNotificationSync);
    // Cut down, not rounded: 63.7 becomes 63, which is 3f in the control change b0 07 3f.
    EXPECT_DOUBLE_EQ (modulator->getProcessor().getValue(), 63.0);
    EXPECT_DOUBLE_EQ (widget.getComponentValue(), 63.0);
    EXPECT_EQ (widget.getComponentMidiValue(), 63);
    EXPECT_EQ (widget.getComponentText(), "63");
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b0073f" }));

    // The decimals reach the value box.
    ASSERT_NE (valueBoxOf (slider), nullptr);
    EXPECT_EQ (valueBoxOf (slider)->getText(), "63.00");

    editor->setProperty (TreskIds::uiPanelEditMode, true);
    // The list was not cleared, so it holds both moves; 20.2 goes out as 20, hex 14, although the
    // panel is in edit mode.
    slider.setValue (20.2, juce::sendNotificationSync);
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b0073f", "b00714" }));
}

//==============================================================================
TEST_F (TreskImageSliderTest, TheFramesAreCutAgainOnlyByTheSizeTheResourceAndTheValueBoxLook)
{
    // The strip of 10 stacked frames of 64 by 64, cut at first as saved.
    addImageResource ("strip", TreskFilmStrip::make (10, 64, 64));
    // With the last argument false the frames lie side by side: 128 by 64 pixels, against 64 by
    // 640 for the stacked strip.
    addImageResource ("wide", TreskFilmStrip::make (2, 64, 64, false));

    struct Row
    {
        juce::Identifier property;
        juce::var value;
        size_t count;                   // frames cut side by side
        juce::Rectangle<int> first;
    };

    // With the orientation at 0 the counts follow from the widths: 64 / 32 = 2 frames, 64 / 64 =
    // 1, and 128 / 64 = 2 for the wide picture. A frame height of 16 changes the rectangle but not
    // the count.
    const Row rows[] = {
        { TreskIds::resourceImageWidth, 32, 2, { 0, 0, 32, 64 } },
        { TreskIds::resourceImageHeight, 16, 1, { 0, 0, 64, 16 } },
        { TreskIds::uiImageSliderResource, "wide", 2, { 0, 0, 64, 64 } },
        { TreskIds::uiSliderValueFont, "<Sans-Serif>;18;0;0;0;0;1;0", 1, { 0, 0, 64, 64 } },
        { TreskIds::uiSliderValueTextJustification, "centredLeft", 1, { 0, 0, 64, 64 } },
    };

    for (auto& row : rows)
    {
        auto& widget = makeImageSlider ({ { TreskIds::uiImageSliderResource, "strip" },
                                          { TreskIds::resourceImageWidth, 64 },
                                          { TreskIds::resourceImageHeight, 64 } });
        auto& look = widget.getImageLookAndFeel();
        ASSERT_EQ (look.frames.size(), 10u) << row.property.toString();

        // Turning the orientation first makes a later cut visible: the ten frames counted down the
        // picture stay until something cuts again, and then the count is taken across it.
        widget.setProperty (TreskIds::resourceImageOrientation, 0);
        EXPECT_FALSE (look.vertical);
        EXPECT_EQ (look.frames.size(), 10u) << "the orientation alone cuts nothing";

        widget.setProperty (row.property, row.value);
        // ASSERT rather than EXPECT, because front() on an empty list is undefined.
        ASSERT_EQ (look.frames.size(), row.count) << row.property.toString();
        EXPECT_EQ (look.frames.front(), row.first) << row.property.toString();
    }
}

TEST_F (TreskImageSliderTest, PaintsTheFrameOfTheValueWithThePaintMode)
{
    addStrip();
    auto& widget = makeImageSlider ({ { TreskIds::uiImageSliderResource, "strip" } });
    auto& slider = *widget.getOwnedSlider();

    widget.setComponentValue (64, false);
    // The frame number is read back from the painted colour; with 128 frames over 0 to 127, value
    // and frame number are equal.
    EXPECT_EQ (frameShownBy (widget, slider), 64);
    widget.setComponentValue (127, false);
    EXPECT_EQ (frameShownBy (widget, slider), 127);

    // On a wide area without name or value box: stretched the frame reaches
    // the corner, centred it leaves the sides clear.
    widget.setProperty (TreskIds::componentLabelVisible, false);
    widget.setProperty (TreskIds::uiSliderValuePosition, 0);
    // A square frame that keeps its shape is at most 60 wide here, which leaves about 30 pixels
    // clear on each side; only stretching can fill the corner at (2, 2).
    widget.setSize (120, 60);
    widget.setComponentValue (64, false);

    struct Row { int paintMode; int cornerFrame; };
    for (auto row : { Row { 64, 64 }, Row { 36, -1 } })
    {
        widget.setProperty (TreskIds::resourceImagePaintMode, row.paintMode);
        const auto shot = widget.createComponentSnapshot (widget.getLocalBounds(), true, 1.0f);
        EXPECT_EQ (TreskFilmStrip::frameOf (shot.getPixelAt (60, 30)), 64) << row.paintMode;
        EXPECT_EQ (TreskFilmStrip::frameOf (shot.getPixelAt (2, 2)), row.cornerFrame) << row.paintMode;
        // The -1 says only that the colour belongs to no frame; the alpha shows that nothing was
        // drawn there.
        if (row.cornerFrame < 0)
            EXPECT_EQ (shot.getPixelAt (2, 2).getAlpha(), 0) << row.paintMode;
    }

    // Without the resource the widget paints nothing at all.
    widget.setProperty (TreskIds::uiImageSliderResource, "-- None");
    EXPECT_TRUE (widget.getImageLookAndFeel().frames.empty());
    const auto blank = widget.createComponentSnapshot (widget.getLocalBounds(), true, 1.0f);
    // Every third pixel in both directions is looked at, and ASSERT stops at the first painted
    // one, so a failure gives a single message.
    for (int y = 0; y < blank.getHeight(); y += 3)
        for (int x = 0; x < blank.getWidth(); x += 3)
            ASSERT_EQ (blank.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
}

TEST_F (TreskImageSliderTest, ReloadOnTheResourcePageLoadsOnlyItsOwnResourceAgain)
{
    const auto strip = addStrip();
    addImageResource ("other", TreskFilmStrip::make (4, 32, 32));
    auto& widget = makeImageSlider ({ { TreskIds::uiImageSliderResource, "strip" } });
    auto& slider = *widget.getOwnedSlider();
    widget.setComponentValue (64, false);
    ASSERT_EQ (frameShownBy (widget, slider), 64);

    // The new picture differs in blue only, 200 instead of 0, so each frame keeps its number and
    // the blue tells the old picture from the new.
    replaceSourcePicture (strip, TreskFilmStrip::make (128, 32, 32, true, 200));
    auto& page = *editor->getPanelProperties().getResourcePage();
    page.refreshResourceList();

    auto reloadRow = [&] (const juce::String& name)
    {
        // The table row is the index in the page's list, or -1 when the resource is not listed.
        const int row = page.getListedResources().indexOf (panel->getResourceManager().getResource (name));
        ASSERT_GE (row, 0) << name;
        page.getTable().selectRow (row);
        // triggerClick posts the click as a message, so the queue must be emptied before the
        // picture is checked.
        page.getReloadButton().triggerClick();
        emptyMessageQueue();
    };

    // The strip's file has already changed on disk at this point, so a reload that went over all
    // resources would show blue 200 here.
    reloadRow ("other");
    EXPECT_EQ (frameShownBy (widget, slider), 64) << "another resource leaves the strip";
    EXPECT_EQ (frameShownBy (widget, slider, 200), -1);

    reloadRow ("strip");
    EXPECT_EQ (frameShownBy (widget, slider, 200), 64) << "its own resource shows the new picture";
}

TEST_F (TreskImageSliderTest, AValueFontReadsAReplacedImageOnlyOnTheFixedImageSlider)
{
    // blueAfter is the blue expected once the value font is set: 200 if the widget fetched the new
    // picture, 0 if it went on with the strip it held.
    struct Row { juce::Identifier type; juce::uint8 blueAfter; };
    for (auto row : { Row { TreskIds::uiFixedImageSlider, 200 }, Row { TreskIds::uiImageSlider, 0 } })
    {
        const auto name = "strip of " + row.type.toString();
        const auto strip = addStrip (name);
        // Both types get the same list: four entries give the fixed slider 0 to 3, and uiSliderMax
        // gives the image slider the same end, so value 3 is the top of both.
        auto& widget = makeWidget (row.type, { { TreskIds::uiImageSliderResource, name },
                                               { TreskIds::uiFixedSliderContent, "a\nb\nc\nd" },
                                               { TreskIds::uiSliderMax, 3 } });
        auto& slider = ownedSliderOf (widget);
        widget.setComponentValue (3, false);
        const int frame = frameShownBy (widget, slider);
        ASSERT_GE (frame, 0) << row.type.toString();

        // The picture changes in the panel; the widget is not told.
        replaceSourcePicture (strip, TreskFilmStrip::make (128, 32, 32, true, 200));
        ASSERT_TRUE (panel->getResourceManager().getResource (name)->reloadIfSourceChanged());
        EXPECT_EQ (frameShownBy (widget, slider), frame) << row.type.toString();

        // On the image slider a new font cuts the frames again, but from the strip it already
        // holds, so the old blue stays.
        widget.setProperty (TreskIds::uiSliderValueFont, "<Sans-Serif>;18;0;0;0;0;1;0");
        EXPECT_EQ (frameShownBy (widget, slider, row.blueAfter), frame) << row.type.toString();
        ASSERT_NE (valueBoxOf (slider), nullptr);
        EXPECT_FLOAT_EQ (valueBoxOf (slider)->getFont().getHeight(), 18.0f) << row.type.toString();
    }
}

TEST_F (TreskImageSliderTest, OnlyTheFixedImageSliderCallsTheLuaMouseUpAndBothSpringBack)
{
    connectLoopback();
    recordMethodCalls ("onUp");

    struct Row { juce::Identifier type; int calls; };
    for (auto row : { Row { TreskIds::uiImageSlider, 0 }, Row { TreskIds::uiFixedImageSlider, 1 } })
    {
        // Eleven entries give the fixed slider 0 to 10, so both 9 and the spring value 4 lie in
        // its range; the image slider has its default 0 to 127.
        auto& widget = makeWidget (row.type, { { TreskIds::uiFixedSliderContent, "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk" },
                                               { TreskIds::uiSliderSpringValue, 4 },
                                               { TreskIds::uiSliderSpringMode, true },
                                               { TreskIds::componentLuaMouseUp, "onUp" } });
        auto& slider = ownedSliderOf (widget);
        leaveEditMode();
        calledMethods.clear();
        // Moves the slider away from 4, so that springing back is a real change; the event of this
        // move is cleared before the release.
        slider.setValue (9, juce::sendNotificationSync);
        backend->clearSentBlocks();

        widget.mouseUp (treskMouseEvent (slider, { 5.0f, 5.0f }));
        EXPECT_EQ (calledMethods.size(), row.calls) << row.type.toString();
        EXPECT_DOUBLE_EQ (slider.getValue(), 4.0) << row.type.toString();
        EXPECT_EQ (sentEvents(), juce::StringArray ({ "b00704" })) << row.type.toString();
    }
}

//==============================================================================
TEST_F (TreskImageSliderTest, AFixedImageSliderShowsTheEntryAndItsFrame)
{
    addImageResource ("strip", TreskFilmStrip::make (4, 48, 48));
    auto& widget = makeFixedImageSlider ({ { TreskIds::uiImageSliderResource, "strip" },
                                           { TreskIds::resourceImageWidth, 48 },
                                           { TreskIds::resourceImageHeight, 48 },
                                           { TreskIds::uiFixedSliderContent, "Sine\nSaw\nSquare\nNoise" } });
    auto& slider = *widget.getOwnedSlider();

    // Four frames for four entries, so entry, value and frame share one number, and the range ends
    // at 4 - 1 = 3.
    EXPECT_EQ (widget.getImageLookAndFeel().frames.size(), 4u);
    EXPECT_DOUBLE_EQ (slider.getMinimum(), 0.0);
    EXPECT_DOUBLE_EQ (slider.getMaximum(), 3.0);
    EXPECT_DOUBLE_EQ (slider.getInterval(), 1.0);
    EXPECT_DOUBLE_EQ (widget.getComponentMaxValue(), 3.0);
    EXPECT_EQ (slider.getName(), "treskSlider");

    const char* names[] = { "Sine", "Saw", "Square", "Noise" };
    for (int i = 0; i < 4; ++i)
    {
        widget.setComponentValue (i, false);
        ASSERT_NE (valueBoxOf (slider), nullptr);
        EXPECT_EQ (valueBoxOf (slider)->getText(), names[i]);
        EXPECT_EQ (widget.getComponentText(), names[i]);
        // These entries carry no number after an "=", so the MIDI value is the position, 0 to 3.
        EXPECT_EQ (widget.getComponentMidiValue(), i);
        EXPECT_EQ (frameShownBy (widget, slider), i);
    }
}

TEST_F (TreskImageSliderTest, AFixedImageSliderKeepsAPositiveRangeForFewEntries)
{
    auto& widget = makeFixedImageSlider();
    auto& slider = *widget.getOwnedSlider();

    EXPECT_EQ (widget.getWidth(), 64);
    EXPECT_EQ (widget.getHeight(), 90);
    EXPECT_EQ (dynamic_cast<juce::SettableTooltipClient*> (&widget), nullptr);
    EXPECT_EQ (TreskComponentFactory::getComponentTypeName (&widget), TreskIds::uiFixedImageSlider);
    EXPECT_TRUE (widget.getValueMap().getMap().isEmpty());
    EXPECT_TRUE (modulator->getProcessor().getValueMap().getMap().isEmpty());
    EXPECT_DOUBLE_EQ (slider.getMinimum(), 0.0);
    // Without entries the last position works out as -1. The modulator and the component maximum
    // keep that -1, but the slider ends at 0.66 so that its end stays above its start.
    EXPECT_DOUBLE_EQ (slider.getMaximum(), 0.66);
    EXPECT_DOUBLE_EQ ((double) modulator->getProperty (TreskIds::modulatorMin), 0.0);
    EXPECT_DOUBLE_EQ ((double) modulator->getProperty (TreskIds::modulatorMax), -1.0);
    EXPECT_DOUBLE_EQ (widget.getComponentMaxValue(), -1.0);
    EXPECT_EQ (widget.getComponentText(), "");
    EXPECT_EQ (widget.getComponentMidiValue(), 0);

    // One entry has last position 0, which also becomes 0.66 on the slider; two entries give a
    // plain 0 to 1. The empty content comes last to show that the maps of widget and modulator are
    // emptied again.
    struct Row { const char* content; int entries; double end; double modulatorMax; };
    for (auto row : { Row { "One", 1, 0.66, 0 }, Row { "A\nB", 2, 1, 1 }, Row { "", 0, 0.66, -1 } })
    {
        widget.setProperty (TreskIds::uiFixedSliderContent, row.content);
        EXPECT_EQ (widget.getValueMap().getMap().size(), row.entries) << row.content;
        EXPECT_EQ (modulator->getProcessor().getValueMap().getMap().size(), row.entries) << row.content;
        EXPECT_DOUBLE_EQ (slider.getMaximum(), row.end) << row.content;
        EXPECT_DOUBLE_EQ ((double) modulator->getProperty (TreskIds::modulatorMax), row.modulatorMax) << row.content;
    }
}

TEST_F (TreskImageSliderTest, AFixedImageSliderSendsTheEntryNumberAlsoInEditMode)
{
    connectLoopback();
    auto& widget = makeFixedImageSlider ({ { TreskIds::uiFixedSliderContent, "Low=10\nHigh=20" } });
    auto& slider = *widget.getOwnedSlider();
    leaveEditMode();
    editor->setProperty (TreskIds::uiPanelEditMode, true);
    backend->clearSentBlocks();

    // Position 1 is "High=20", and the number after the "=" goes out: 20 is hex 14.
    slider.setValue (1, juce::sendNotificationSync);
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b00714" }));

    // Any slider's notification moves it: it does not ask which one.
    juce::Slider stranger;
    stranger.setValue (1, juce::dontSendNotification);
    widget.setComponentValue (0, false);
    // The stranger stands at 1 and the widget at 0. The event added is 0a, the 10 of entry 0, so
    // the value comes from the widget and not from the slider passed in.
    widget.sliderValueChanged (&stranger);
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b00714", "b0070a" }));
}
