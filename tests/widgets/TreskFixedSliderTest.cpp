/*
 * Checks a slider whose positions are the lines of a content text, where a line such as "High=20"
 * gives a position its text and the number it sends. Each test builds the widget through
 * makeFixed, changes a property or moves the inner juce::Slider, and compares what the slider, the
 * widget, the modulator and the recorded MIDI bytes then report. The value shared between them is
 * the index of the entry; it turns into the entry's number only in the MIDI value. Tests that read
 * sent bytes connect the loopback first and clear its record just before the action they measure.
 */
#include "TreskWidgetFixture.h"

#include "TreskSyntheticMouse.h"
#include "widgets/TreskFixedSlider.h"

namespace
{
    class TreskFixedSliderTest : public TreskWidgetTest
    {
    protected:
        // The pairs in saved go to makeWidgetAs with the type, so a content or style given here is
        // part of the widget's creation and not a later property change.
        TreskFixedSlider& makeFixed (std::initializer_list<std::pair<juce::Identifier, juce::var>> saved = {})
        {
            return makeWidgetAs<TreskFixedSlider> (TreskIds::uiFixedSlider, saved);
        }
    };
}

TEST_F (TreskFixedSliderTest, TheContentGivesTheEntriesTheRangeAndTheTexts)
{
    struct Row
    {
        const char* what;
        const char* content;
        double index;                // the value shown
        double end;                  // range end; the start is 0, the step 1
        double componentValue;
        const char* boxText;         // the value box at the index
        const char* componentText;
        int midiValue;
        double maxValue;             // getComponentMaxValue and modulatorMax
    };

    // The range ends at the number of lines minus one, so three texts give 0 to 2. A single line
    // would leave a range of no length, and there the end is 0.66 while the highest value stays 0.
    // A line without "=" sends its index, so "Auto" sends 2; "High=20" at index 1 sends 20. Index
    // 5 on the one-line list comes back as 0.
    const Row rows[] = {
        { "three texts at 0",  "Off\nOn\nAuto",       0, 2,    0, "Off",  "Off",  0,  2 },
        { "three texts at 2",  "Off\nOn\nAuto",       2, 2,    2, "Auto", "Auto", 2,  2 },
        { "numbered at 1",     "Low=10\nHigh=20",     1, 1,    1, "High", "High", 20, 1 },
        { "numbered at 0",     "Low=10\nHigh=20",     0, 1,    0, "Low",  "Low",  10, 1 },
        { "one line",          "Only",                0, 0.66, 0, "Only", "Only", 0,  0 },
        { "one line, past it", "Only",                5, 0.66, 0, "Only", "Only", 0,  0 },
    };

    for (auto& row : rows)
    {
        auto& widget = makeFixed ({ { TreskIds::uiFixedSliderContent, row.content } });
        auto& slider = *widget.getOwnedSlider();
        widget.setComponentValue (row.index, false);

        EXPECT_DOUBLE_EQ (slider.getMinimum(), 0.0) << row.what;
        EXPECT_NEAR (slider.getMaximum(), row.end, 1e-9) << row.what;
        EXPECT_DOUBLE_EQ (slider.getInterval(), 1.0) << row.what;
        // The pointer is asserted before the next line dereferences it, so a slider without a
        // value box fails the test instead of crashing it.
        ASSERT_NE (valueBoxOf (slider), nullptr) << row.what;
        EXPECT_EQ (valueBoxOf (slider)->getText(), row.boxText) << row.what;
        EXPECT_EQ (widget.getComponentText(), row.componentText) << row.what;
        EXPECT_EQ (widget.getComponentMidiValue(), row.midiValue) << row.what;
        EXPECT_DOUBLE_EQ (widget.getComponentValue(), row.componentValue) << row.what;
        // The highest value comes from the entries and not from the slider's range: for one line
        // it is 0 although the slider ends at 0.66.
        EXPECT_DOUBLE_EQ (widget.getComponentMaxValue(), row.maxValue) << row.what;
        EXPECT_DOUBLE_EQ ((double) modulator->getProperty (TreskIds::modulatorMax), row.maxValue) << row.what;
        EXPECT_DOUBLE_EQ ((double) modulator->getProperty (TreskIds::modulatorMin), 0.0) << row.what;
        // The widget and the modulator's processor each hold a value map, and both must have the
        // same number of entries after the content is read.
        EXPECT_EQ (widget.getValueMap().getMap().size(), modulator->getProcessor().getValueMap().getMap().size()) << row.what;
    }
}

TEST_F (TreskFixedSliderTest, AnEmptyContentKeepsTheEntriesAndASuffixFollowsTheText)
{
    auto& widget = makeFixed ({ { TreskIds::uiFixedSliderContent, "Off\nOn" } });
    auto& slider = *widget.getOwnedSlider();

    // Setting the content to nothing must not clear either map: two entries remain, so the range
    // and modulatorMax still end at 1.
    widget.setProperty (TreskIds::uiFixedSliderContent, "");
    EXPECT_EQ (widget.getValueMap().getMap().size(), 2);
    EXPECT_EQ (modulator->getProcessor().getValueMap().getMap().size(), 2);
    EXPECT_DOUBLE_EQ (slider.getMaximum(), 1.0);
    EXPECT_DOUBLE_EQ ((double) modulator->getProperty (TreskIds::modulatorMax), 1.0);

    // The entry text and the suffix, whatever decimals are asked for.
    widget.setProperty (TreskIds::uiSliderValueSuffix, " Hz");
    widget.setProperty (TreskIds::uiSliderDecimalPlaces, 3);
    widget.setProperty (TreskIds::componentValueDecimalPlaces, 2);
    // Index 1 is "On", so the box shows the text plus the suffix and no "1.000", while
    // getComponentText leaves the suffix out.
    widget.setComponentValue (1, false);
    ASSERT_NE (valueBoxOf (slider), nullptr);
    EXPECT_EQ (valueBoxOf (slider)->getText(), "On Hz");
    EXPECT_EQ (widget.getComponentText(), "On");

    // Outside the entries: no text, the number 0.
    EXPECT_EQ (widget.getTextForValue (7), "");
    EXPECT_EQ (widget.getTextForValue (-1), "");

    // uiSliderMin and uiSliderMax are stored and change nothing.
    widget.setProperty (TreskIds::uiSliderMax, 50);
    widget.setProperty (TreskIds::uiSliderMin, 10);
    EXPECT_DOUBLE_EQ (slider.getMinimum(), 0.0);
    EXPECT_DOUBLE_EQ (slider.getMaximum(), 1.0);
}

TEST_F (TreskFixedSliderTest, ANewFixedSliderTakesItsLookFromThePanel)
{
    auto& plain = makeFixed();
    EXPECT_EQ (plain.getOwnedSlider()->getName(), "treskSlider");
    EXPECT_EQ (plain.getWidth(), 72);
    EXPECT_EQ (plain.getHeight(), 96);
    EXPECT_EQ (plain.getProperty (TreskIds::uiSliderLookAndFeel).toString(), "Default");
    EXPECT_FALSE ((bool) plain.getProperty (TreskIds::uiSliderLookAndFeelIsCustom));
    // The expected colour is asked from the widget itself, so the check holds for whatever colour
    // its current look supplies.
    EXPECT_EQ (plain.getProperty (TreskIds::uiSliderThumbColour).toString(),
               plain.findColour (juce::Slider::thumbColourId).toString());
    EXPECT_EQ (plain.getOwnedSlider()->getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (plain.getOwnedSlider()->getTextBoxHeight(), 10);
    EXPECT_EQ (plain.getOwnedSlider()->getBounds(), plain.getUsableRect());
    EXPECT_EQ (TreskComponentFactory::getComponentTypeName (&plain), TreskIds::uiFixedSlider);
    // The type test is exact: a fixed slider does not count as a uiSlider, so code that means both
    // has to ask for both.
    EXPECT_TRUE (TreskComponentFactory::isOfType (&plain, TreskIds::uiFixedSlider));
    EXPECT_FALSE (TreskComponentFactory::isOfType (&plain, TreskIds::uiSlider));

    // Under "Default" a value font marks the colours custom but gives the
    // internal slider no look of its own: it draws with the widget's.
    plain.setProperty (TreskIds::uiSliderValueFont, "<Sans-Serif>;20;0;0;0;0;1;0");
    EXPECT_TRUE ((bool) plain.getProperty (TreskIds::uiSliderLookAndFeelIsCustom));
    // juce::Component::getLookAndFeel goes up through the parents when a component has no look of
    // its own, so equal addresses show that the slider inherits the widget's.
    EXPECT_EQ (&plain.getOwnedSlider()->getLookAndFeel(), &plain.getLookAndFeel());

    // The panel's look has to change before the second widget is made, because a new widget takes
    // its size, look name and colours from it at that moment.
    editor->setProperty (TreskIds::uiPanelLookAndFeel, "V2");
    auto& old = makeFixed();
    EXPECT_EQ (old.getWidth(), 64);
    EXPECT_EQ (old.getHeight(), 64);
    EXPECT_EQ (old.getProperty (TreskIds::uiSliderLookAndFeel).toString(), "V2");
    EXPECT_EQ (old.getProperty (TreskIds::uiSliderRotaryOutlineColour).toString(), "0xff0000ff");
    EXPECT_EQ (old.getProperty (TreskIds::uiSliderRotaryFillColour).toString(), "0xff0000ff");
    EXPECT_EQ (old.getProperty (TreskIds::uiSliderThumbColour).toString(), "0xffff0000");
    EXPECT_EQ (old.getProperty (TreskIds::uiSliderTrackColour).toString(), "0xff0f0f0f");
    EXPECT_EQ (old.getOwnedSlider()->findColour (juce::Slider::thumbColourId).getARGB(), 0xffff0000u);
    EXPECT_NE (dynamic_cast<juce::LookAndFeel_V2*> (&old.getLookAndFeel()), nullptr);
    EXPECT_FALSE ((bool) old.getProperty (TreskIds::uiSliderLookAndFeelIsCustom));

    // Under an old name the value font puts the widget's own V2 look on it.
    old.getOwnedSlider()->setLookAndFeel (nullptr);
    old.setProperty (TreskIds::uiSliderValueFont, "<Sans-Serif>;18;0;0;0;0;1;0");
    EXPECT_EQ (&old.getOwnedSlider()->getLookAndFeel(), &old.getSliderLookAndFeelV2());
    ASSERT_NE (valueBoxOf (*old.getOwnedSlider()), nullptr);
    // The second field of the font text is the height, so 18 there must arrive as 18.0 in the
    // value box.
    EXPECT_FLOAT_EQ (valueBoxOf (*old.getOwnedSlider())->getFont().getHeight(), 18.0f);
}

TEST_F (TreskFixedSliderTest, ItSendsTheEntryNumberAlsoInEditMode)
{
    connectLoopback();
    auto& widget = makeFixed ({ { TreskIds::uiFixedSliderContent, "Low=10\nHigh=20\nTop=30" } });
    auto& slider = *widget.getOwnedSlider();
    leaveEditMode();
    editor->setProperty (TreskIds::uiPanelEditMode, true);
    // Whatever was sent during the set-up is dropped, so the next check sees only the slider's
    // move.
    backend->clearSentBlocks();

    slider.setValue (2, juce::sendNotificationSync);
    // Index 2 is "Top=30", and 30 is 1e in hex: a control change on channel 1 for controller 7.
    // The processor below keeps the index 2, not the 30.
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b0071e" }));
    EXPECT_DOUBLE_EQ (modulator->getProcessor().getValue(), 2.0);

    // The colour properties reach the internal slider and mark the colours custom.
    editor->setProperty (TreskIds::uiPanelEditMode, false);
    // The mark is switched off first, so finding it on afterwards proves that the colour change
    // set it.
    widget.setProperty (TreskIds::uiSliderLookAndFeelIsCustom, false);
    widget.setProperty (TreskIds::uiSliderThumbColour, "ff102030");
    EXPECT_EQ (slider.findColour (juce::Slider::thumbColourId).getARGB(), 0xff102030u);
    EXPECT_TRUE ((bool) widget.getProperty (TreskIds::uiSliderLookAndFeelIsCustom));
}

TEST_F (TreskFixedSliderTest, ADragSendsEachEntryOnce)
{
    // With entries, and new (no entries yet: the framework's range, whose
    // drag passes through fractions of an entry).
    const struct { const char* content; const char* expected; } cases[] = {
        { "Off=0\nLow=1\nMid=2\nHigh=3", "b00701 b00702 b00703" },
        { "",                            "b00701 b00702 b00703 b00704 b00705 b00706 b00707 b00708 b00709 b0070a" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.content);
        connectLoopback();
        auto& widget = makeFixed ({ { TreskIds::uiFixedSliderContent, c.content },
                                    { TreskIds::uiSliderStyle, "LinearHorizontal" } });
        leaveEditMode();
        auto& slider = *widget.getOwnedSlider();
        // The fixed width of 200 pixels lets the loop below cover the whole track. The slider's
        // bounds come second, so laying out the widget cannot replace them.
        widget.setBounds (0, 0, 200, 40);
        slider.setBounds (0, 0, 200, 40);
        // The drag starts from entry 0 and the record is cleared after that, which is why both
        // expected lists begin with 01 and not 00.
        widget.setComponentValue (0, true);
        backend->clearSentBlocks();

        // From the left end to the right end in small steps, as a hand drags.
        const auto y = (float) slider.getHeight() / 2.0f;
        slider.mouseDown (treskMouseEvent (slider, { 0.0f, y }));
        // The steps run from 0 to 198 pixels, and x = 200 is reached only by the release. Without
        // entries the range is 0 to 10, so 3 pixels move the value by less than one entry; several
        // steps then fall on the same entry, and it must be sent once.
        for (float x = 0.0f; x <= (float) slider.getWidth(); x += 3.0f)
            slider.mouseDrag (treskMouseEvent (slider, { x, y }));
        slider.mouseUp (treskMouseEvent (slider, { (float) slider.getWidth(), y }));
        // Messages posted during the drag have to be delivered before the record is read.
        drainMessages();

        EXPECT_EQ (sentEvents().joinIntoString (" "), c.expected);
        // The processor must hold a whole index even where the drag passed through fractions.
        EXPECT_EQ (modulator->getProcessor().getValue(), std::trunc (modulator->getProcessor().getValue()));
    }
}
