// The list box widget made from saved trees on a panel over the loopback
// ports: rows from its content, the value road, multiple selection, the
// script methods of its row events, and how its rows are drawn.
#include "TreskWidgetFixture.h"

#include "widgets/TreskListBox.h"

namespace
{
    // Each line is one row: the value is the row's index, and the number after "=" is what goes
    // out as MIDI, so "Square" has the value 1 and sends 32.
    const char* const listWaves = "Saw=0\nSquare=32\nNoise=64";

    // Drawn at scale 1 over the whole local bounds, so a pixel in the image has the same
    // coordinates as in the component.
    juce::Image snapshotOf (juce::Component& c)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    }
}

class TreskListBoxTest : public TreskWidgetTest
{
protected:
    TreskListBox& makeList (std::initializer_list<std::pair<juce::Identifier, juce::var>> saved = {})
    {
        return makeWidgetAs<TreskListBox> (TreskIds::uiListBox, saved);
    }

    // Reads the fixture's current modulator, so a test has to call makeList first.
    double modulatorValue() { return modulator->getProcessor().getValue(); }
};

//==============================================================================
TEST_F (TreskListBoxTest, RowsComeFromTheContent)
{
    auto& list = makeList ({ { TreskIds::uiListBoxContent, listWaves } });

    EXPECT_EQ (list.getNumRows(), 3);
    EXPECT_EQ (list.getOwnedListBox().getModel(), &list);
    // The highest value is the last row's index, so three rows give 2, and the modulator's own
    // maximum follows it.
    EXPECT_DOUBLE_EQ (list.getComponentMaxValue(), 2.0);
    EXPECT_DOUBLE_EQ ((double) modulator->getProperty (TreskIds::modulatorMax), 2.0);
    // The fraction is dropped, not rounded: 1.7 reads as row 1, where rounding would give "Noise".
    // The value 3 is one past the last row and has no text.
    EXPECT_EQ (list.getTextForValue (1.7), "Square");
    EXPECT_EQ (list.getTextForValue (3), "");
    EXPECT_EQ (list.getOwnedListBox().getName(), "List Box");
    EXPECT_EQ (list.getWidth(), 128);
    EXPECT_EQ (list.getHeight(), 256);
    EXPECT_EQ (list.getOwnedListBox().getBounds(), list.getUsableRect());

    // New content replaces the old rows. Without a "=" number a row maps to its own index, so
    // "Two" maps to 1.
    list.setProperty (TreskIds::uiListBoxContent, "One\nTwo");
    EXPECT_EQ (list.getNumRows(), 2);
    EXPECT_EQ (list.getTextForValue (1), "Two");
    EXPECT_EQ (list.getValueMap().getMappedValue (1), 1);
}

TEST_F (TreskListBoxTest, TheSelectedRowIsTheValue)
{
    connectLoopback();
    auto& list = makeList ({ { TreskIds::uiListBoxContent, listWaves } });
    auto& box = list.getOwnedListBox();
    // Whatever making the widget has queued must run before the sent blocks are cleared, or it
    // would be counted as sent by the selections below.
    drainMessages();
    backend->clearSentBlocks();

    // A value without a row leaves none selected.
    list.setComponentValue (7, false);
    // The last row is 2, so 7 matches nothing: the selection is emptied and the value reads -1,
    // with 0 as its MIDI value and no text.
    EXPECT_EQ (box.getNumSelectedRows(), 0);
    EXPECT_DOUBLE_EQ (list.getComponentValue(), -1.0);
    EXPECT_EQ (list.getComponentMidiValue(), 0);
    EXPECT_EQ (list.getComponentText(), "");

    // A selection sends once; the same row again sends nothing.
    box.selectRow (1);
    drainMessages();
    // Controller 7 on channel 1 with the value hex 20, which is the 32 mapped to "Square". The
    // modulator itself holds the row, 1.
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b00720" }));
    EXPECT_DOUBLE_EQ (modulatorValue(), 1.0);
    EXPECT_EQ (list.getComponentText(), "Square");
    EXPECT_EQ (list.getComponentMidiValue(), 32);

    box.selectRow (1);
    list.setComponentValue (1, true);
    drainMessages();
    EXPECT_EQ (sentEvents().size(), 1);

    // From the modulator (a muted script value): shown, nothing sent back.
    modulator->getProcessor().setValueGeneric ({ 2.0, changedByLua }, false, true);
    // The modulator's change reaches the list through the message loop, so the test has to wait
    // for the row. Draining once more afterwards gives a wrongly sent reply the time to show up.
    ASSERT_TRUE (pumpUntil ([&] { return box.isRowSelected (2); }, 3000));
    drainMessages();
    EXPECT_EQ (box.getNumSelectedRows(), 1);
    EXPECT_EQ (sentEvents().size(), 1);
    EXPECT_TRUE (undoHistoryIsEmpty());
}

TEST_F (TreskListBoxTest, MultipleSelectionLeavesTheValueToScripts)
{
    connectLoopback();
    auto& list = makeList ({ { TreskIds::uiListBoxContent, listWaves }, { TreskIds::uiListBoxMultipleSelection, true } });
    drainMessages();
    backend->clearSentBlocks();
    // The value is compared with what it was before the selections, so the test doesn't depend on
    // the starting value.
    const double before = modulatorValue();

    // Neither call clears the row the other one selected, so rows 1 and 2 end up selected
    // together.
    list.selectRow (1, false, false);
    list.selectRow (2, false, false);
    drainMessages();

    EXPECT_DOUBLE_EQ (modulatorValue(), before);
    EXPECT_TRUE (sentEvents().isEmpty());
    EXPECT_EQ (list.getNumSelectedRows(), 2);
    const auto rows = list.getSelectedRows();
    EXPECT_TRUE (rows.contains (1) && rows.contains (2));
    EXPECT_EQ (list.getSelectedRow (0), 1);
    EXPECT_EQ (list.getLastRowSelected(), 2);

    // The property decides, not the list's mode.
    list.setProperty (TreskIds::uiListBoxMultipleSelection, false);
    // Rows 1 and 2 are still selected from above and have to go first. The two events expected at
    // the end show that neither this nor the property change sends anything.
    list.deselectAllRows();
    list.setMultipleSelectionEnabled (true);
    list.selectRow (0, false, false);
    list.selectRow (2, false, false);
    drainMessages();
    EXPECT_DOUBLE_EQ (modulatorValue(), 2.0);
    // With the property off each selection is a value again, even in a list that allows several
    // rows: row 0 sends its 0, row 2 its 64, hex 40.
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b00700", "b00740" }));
}

TEST_F (TreskListBoxTest, RowEventsCallTheirScriptMethods)
{
    using namespace TreskIds;
    auto& list = makeList ({ { uiListBoxContent, listWaves } });
    auto& box = list.getOwnedListBox();
    auto& calls = recordScriptCalls();
    // Scripts get the modulator as the first argument, here compared as its address in integer
    // form.
    const auto ownerId = (juce::int64) (juce::pointer_sized_int) modulator;

    struct Case
    {
        const juce::Identifier* property;
        std::function<void()> event;
        int row;
    };
    // The clicks are called straight on the widget as the list's model. The keys go through the
    // framework list box, which reports the last selected row and ignores these keys when none is
    // selected, so a row is selected first.
    const Case cases[] = {
        { &uiListBoxItemClicked, [&] { list.listBoxItemClicked (1, mouseEventOn (box)); }, 1 },
        { &uiListBoxItemDoubleClicked, [&] { list.listBoxItemDoubleClicked (2, mouseEventOn (box)); }, 2 },
        { &uiListBoxItemDeleteKeyPressed, [&] { box.selectRow (0); box.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)); }, 0 },
        { &uiListBoxItemReturnKeyPressed, [&] { box.selectRow (2); box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); }, 2 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.property->toString());
        // Each case has a method named after its own property, so making it invalid at the end of
        // one pass leaves the next case untouched.
        auto* method = scriptMethod ("on" + c.property->toString());

        calls.clear();
        c.event();
        EXPECT_TRUE (calls.empty()) << "no method yet";

        list.setProperty (*c.property, method->getName());
        calls.clear();
        c.event();
        // Stops the test on a wrong count, because the lines below index into the first call.
        ASSERT_EQ (calls.size(), 1u);
        EXPECT_EQ (calls[0].first, method);
        ASSERT_EQ (calls[0].second.size(), 2);
        EXPECT_EQ ((juce::int64) calls[0].second[0], ownerId);
        EXPECT_EQ ((int) calls[0].second[1], c.row);

        // The empty text keeps the method; "-- None" takes it away.
        list.setProperty (*c.property, "");
        calls.clear();
        c.event();
        EXPECT_EQ (calls.size(), 1u);

        list.setProperty (*c.property, "-- None");
        calls.clear();
        c.event();
        EXPECT_TRUE (calls.empty());

        // A method that failed is not called.
        list.setProperty (*c.property, method->getName());
        method->setValid (false);
        calls.clear();
        c.event();
        EXPECT_TRUE (calls.empty());
    }
}

//==============================================================================
TEST_F (TreskListBoxTest, RowsAreDrawnInTheWidgetsColoursAndHeight)
{
    using namespace TreskIds;
    // The text is fully transparent and the label hidden, so the sampled pixels show nothing but
    // row and background colours.
    auto& list = makeList ({ { uiListBoxContent, listWaves }, { componentLabelVisible, false },
                             { uiListBoxHighlightBgColour, "ff20c020" }, { uiListBoxBackgroundColour, "ff101010" },
                             { uiListBoxTextColour, "00000000" } });
    list.setSize (100, 120);
    auto& box = list.getOwnedListBox();

    list.setComponentValue (1, false);
    auto image = snapshotOf (box);
    // Rows are 16 pixels high here, so y = 18 lies in the selected row 1, while 2 and 34 lie in
    // rows 0 and 2.
    EXPECT_EQ (image.getPixelAt (3, 16 + 2).getARGB(), 0xff20c020u) << "the selected row";
    EXPECT_EQ (image.getPixelAt (3, 2).getARGB(), 0xff101010u) << "the list's background";
    EXPECT_EQ (image.getPixelAt (3, 32 + 2).getARGB(), 0xff101010u);

    list.setProperty (uiListBoxRowHeight, 4);
    EXPECT_EQ (box.getRowHeight(), 4);
    EXPECT_EQ (box.getRowPosition (2, true).getY(), 8);
    image = snapshotOf (box);
    // At a height of 4, row 1 covers y = 4 to 7. The pixels just outside, 3 and 8, must still be
    // background, which catches a highlight that is off by one.
    for (int y = 4; y < 8; ++y)
        EXPECT_EQ (image.getPixelAt (3, y).getARGB(), 0xff20c020u) << y;
    EXPECT_EQ (image.getPixelAt (3, 3).getARGB(), 0xff101010u);
    EXPECT_EQ (image.getPixelAt (3, 8).getARGB(), 0xff101010u);
}

TEST_F (TreskListBoxTest, ATextTooLongForItsRowEndsInAnEllipsis)
{
    auto& list = makeList ({ { TreskIds::uiListBoxContent, "WWWWWWWWWWWWWWWWWWWWWWWW\nWW" },
                             { TreskIds::uiListBoxJustification, "centredLeft" },
                             { TreskIds::uiListBoxTextColour, "ff000000" } });
    const int w = 80, h = 20;

    /** Ink in the upper half of the text band, in columns [from, to). */
    auto inkAbove = [&] (const juce::Image& image, int from, int to)
    {
        // With h = 20 this scans y = 4 to 9. The alpha limit of 64 skips the faint edges of
        // smoothed letters.
        for (int y = 4; y < h / 2; ++y)
            for (int x = from; x < to; ++x)
                if (image.getPixelAt (x, y).getAlpha() > 64)
                    return true;
        return false;
    };

    // The image starts out transparent, so alpha alone tells ink from empty space.
    juce::Image image (juce::Image::ARGB, w, h, true);
    {
        // The inner scope ends the drawing before the pixels are read.
        juce::Graphics g (image);
        list.paintListBoxItem (0, g, w, h, false);
    }

    // The letters fill the start of the row; the dots at its end sit low.
    EXPECT_TRUE (inkAbove (image, 0, 20));
    // A letter W would leave ink in the upper half of the last ten columns, 70 to 79, but dots on
    // the baseline do not.
    EXPECT_FALSE (inkAbove (image, w - 10, w));
    bool dots = false;
    // Looks for the dots in the lower half, y = 10 to 18, in the last 14 columns.
    for (int y = h / 2; y < h - 1; ++y)
        for (int x = w - 14; x < w; ++x)
            dots = dots || image.getPixelAt (x, y).getAlpha() > 64;
    EXPECT_TRUE (dots);

    // A text that fits is drawn as it is.
    juce::Image shortText (juce::Image::ARGB, w, h, true);
    {
        juce::Graphics g (shortText);
        list.paintListBoxItem (1, g, w, h, false);
    }
    EXPECT_TRUE (inkAbove (shortText, 0, 20));
    // Two letters end before column 40, so ink further right would mean that something was added
    // to a text that fits.
    EXPECT_FALSE (inkAbove (shortText, 40, w));
}
