/*
 * Follows a colour from property text through the row's editor and selector back to the tree, then
 * checks how colours are painted. The row tests share one property: colourRow sets it and empties
 * the undo history, editorOf reaches the editor, and stored() returns the raw text after a pump.
 * The scripted dialogs hold on to the selector opened by the picker button, so a test can change
 * its colour or dismiss it. The remaining tests need no property tree; they draw the picker
 * button, the combo box and its list items into images and count or sample pixels.
 */
#include "TreskPropertyEditorsFixture.h"
#include "TreskSyntheticMouse.h"

#include "foundation/ColourComboBox.h"
#include "foundation/ColourComboBoxLookAndFeel.h"
#include "foundation/NamedColourTable.h"
#include "properties/ColourPickerButton.h"
#include "properties/TreskColourEditorComponent.h"
#include "properties/TreskColourPropertyComponent.h"

#include <set>

// Colour rows, the colour editor with its selector, and the colour combo box.

namespace
{
    /** Opaque and within the tolerance in each of red, green and blue. */
    bool opaqueAndNear (juce::Colour a, juce::Colour b, int tolerance = 8)
    {
        // The channels are promoted to int before the subtraction, so 0 minus 255 is -255 and does
        // not wrap. An alpha of 250 already fails, which keeps half-transparent edge pixels out of
        // the counts.
        return a.getAlpha() > 250
            && std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    /** Pixels of the image inside the area that are close to the colour. */
    int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 8)
    {
        int n = 0;
        // Clipping lets a caller pass an area that hangs over the edge; one wholly outside counts
        // 0.
        area = area.getIntersection (image.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (opaqueAndNear (image.getPixelAt (x, y), colour, tolerance))
                    ++n;
        return n;
    }

    void pumpMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }
}

// Ties the row tests to a single colour property, so what the editor shows can be compared with
// the text in the tree.
class TreskColourRowTest : public TreskPropertyEditorsTest
{
protected:
    const juce::Identifier colourId { TreskIds::uiPanelBackgroundColour };

    std::unique_ptr<TreskPropertyComponent> colourRow (const juce::String& text)
    {
        // Written without an undo manager and followed by clearUndo, so a step found later comes
        // from the row or from the test's own action.
        tree.setProperty (colourId, text, nullptr);
        clearUndo();
        return row (colourId);
    }

    // The reference points into the row and is valid only while that row lives.
    static TreskColourEditorComponent& editorOf (TreskPropertyComponent& r)
    {
        return childOf<TreskColourPropertyComponent> (r).getEditor();
    }

    // Returns the text exactly as it is kept, so "0xFF0000FF" and "ff0000ff" count as different
    // even though they mean the same colour.
    juce::String stored() const { return tree[colourId].toString(); }

    TreskScriptedDialogs& dialogs() { return TreskScriptedDialogs::get(); }
};

TEST_F (TreskColourRowTest, PropertyTextReadsAsTheLastEightHexDigits)
{
    // Characters that are not hex digits are skipped, and of nine digits the first is dropped:
    // "123456789" gives 0x23456789. Six digits leave the alpha at 0, so "ffff00" is a fully
    // transparent yellow. Text without digits gives 0.
    const struct { const char* text; juce::uint32 argb; } cases[] = {
        { "ff0000ff", 0xFF0000FF },
        { "0xFF0000FF", 0xFF0000FF },
        { "123456789", 0x23456789 },
        { "zz", 0 },
        { "", 0 },
        { "ffff00", 0x00FFFF00 },
    };

    for (const auto& c : cases)
    {
        auto r = colourRow (c.text);
        EXPECT_EQ (editorOf (*r).getColour().getARGB(), c.argb) << c.text;

        // Showing it wrote nothing, not even the normalised form.
        pump();
        // Compared as text, because a rewrite to the short lowercase form would keep the colour
        // and go unnoticed in the check above.
        EXPECT_EQ (stored(), c.text);
        EXPECT_TRUE (undoSteps().isEmpty()) << c.text;
    }
}

TEST_F (TreskColourRowTest, WrittenTextIsLowercaseWithoutLeadingZerosAndReadsBack)
{
    // 0x0000FF00 loses its four leading zeros and becomes "ff00", while zero still keeps one
    // digit.
    const struct { juce::uint32 argb; const char* text; } cases[] = {
        { 0xFF0000FF, "ff0000ff" },
        { 0x0000FF00, "ff00" },
        { 0x00000000, "0" },
        { 0x80ABCDEF, "80abcdef" },
    };

    for (const auto& c : cases)
    {
        // The starting colour differs from each case, so setting the case's colour is a real
        // change and must make its one step.
        auto r = colourRow ("ffffffff");
        editorOf (*r).setColour (juce::Colour (c.argb), true);
        pump();
        EXPECT_EQ (stored(), c.text);
        EXPECT_EQ (undoSteps().size(), 1);

        // A second row reads the text just written, which closes the round trip: "ff00" has to
        // come back as 0x0000FF00 and not gain an alpha.
        auto again = row (colourId);
        EXPECT_EQ (editorOf (*again).getColour().getARGB(), c.argb) << c.text;
    }
}

TEST_F (TreskColourRowTest, LabelShowsEightUppercaseDigitsInAContrastingColour)
{
    // The grey case guards the changeover between light and dark text: 0x80 is 128 of 255, just
    // over half. The "ff00" case shows that a transparent colour is still judged by its green, and
    // that the label pads to eight digits what the tree keeps short.
    const struct { const char* text; const char* shown; juce::uint32 textColour; } cases[] = {
        { "ff0000ff", "FF0000FF", 0xFFCCCCCC },   // blue: dark
        { "ffffff00", "FFFFFF00", 0xFF000000 },   // yellow: bright
        { "ff808080", "FF808080", 0xFF000000 },   // grey: just bright enough
        { "ff00", "0000FF00", 0xFF000000 },
        { "ff000000", "FF000000", 0xFFCCCCCC },
    };

    for (const auto& c : cases)
    {
        auto r = colourRow (c.text);
        auto& label = editorOf (*r).getLabel();
        EXPECT_EQ (label.getText(), c.shown);
        EXPECT_EQ (label.findColour (juce::Label::textColourId).getARGB(), c.textColour) << c.text;
        EXPECT_EQ (label.findColour (juce::Label::backgroundColourId),
                   TreskColourEditorComponent::colourFromText (c.text));
    }
}

TEST_F (TreskColourRowTest, TypedDigitsBecomeTheColourInOneStep)
{
    auto r = colourRow ("ff0000ff");
    auto& label = editorOf (*r).getLabel();
    EXPECT_TRUE (label.isEditableOnSingleClick());
    EXPECT_FALSE (label.isEditableOnDoubleClick());

    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    // Selecting the old digits first makes the insertion replace them. Otherwise the eight digits
    // already there would leave no room for more.
    editor->selectAll();
    editor->insertTextAtCaret ("FF00");
    EXPECT_EQ (editor->getText(), "FF00");
    // Return commits the text and makes the label close its editor, so the pointer must not be
    // used after this.
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pump();

    // One entry, three forms: the label pads to eight uppercase digits, the colour gets alpha 0,
    // and the tree stores the short lowercase text.
    EXPECT_EQ (label.getText(), "0000FF00");
    EXPECT_EQ (editorOf (*r).getColour().getARGB(), 0x0000FF00u);
    EXPECT_EQ (stored(), "ff00");
    EXPECT_EQ (undoSteps().size(), 1);
}

TEST_F (TreskColourRowTest, TheLabelEditorRefusesANinthDigitAndOtherCharacters)
{
    auto r = colourRow ("ff0000ff");
    auto& label = editorOf (*r).getLabel();
    // The highlight checked at the end is half-transparent white over this colour, so the
    // background is fixed before the editor is created.
    label.setColour (juce::Label::backgroundColourId, juce::Colours::blue);
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);

    editor->selectAll();
    // The insertion still removes the selected text although its only character is refused, which
    // leaves the editor empty.
    editor->insertTextAtCaret ("g");
    EXPECT_EQ (editor->getText(), "");
    editor->insertTextAtCaret ("12345678");
    editor->insertTextAtCaret ("9");
    EXPECT_EQ (editor->getText(), "12345678");
    editor->selectAll();
    // Unwanted characters are dropped one by one and the rest is kept in its own case, so a pasted
    // text is not refused as a whole.
    editor->insertTextAtCaret ("x-Fa 0");
    EXPECT_EQ (editor->getText(), "Fa0");

    // The selection stands out from the colour behind it.
    EXPECT_EQ (editor->findColour (juce::TextEditor::highlightColourId),
               juce::Colours::blue.overlaidWith (juce::Colours::white.withAlpha (0.5f)));
}

TEST_F (TreskColourRowTest, RefreshShowsTheTreeWithoutWriting)
{
    auto r = colourRow ("ff0000ff");
    // The prefix makes a write visible: storing this colour again would turn the text into
    // "ffffff00".
    tree.setProperty (colourId, "0xFFFFFF00", nullptr);
    clearUndo();

    r->refresh();
    pump();
    EXPECT_EQ (editorOf (*r).getColour().getARGB(), 0xFFFFFF00u);
    EXPECT_EQ (editorOf (*r).getLabel().getText(), "FFFFFF00");
    EXPECT_EQ (stored(), "0xFFFFFF00");
    EXPECT_TRUE (undoSteps().isEmpty());
}

TEST_F (TreskColourRowTest, TheEditorLaysOutASquareButtonBesideTheLabel)
{
    auto r = colourRow ("ff0000ff");
    auto& editor = editorOf (*r);
    auto& property = childOf<TreskColourPropertyComponent> (*r);
    property.setSize (200, 30);
    EXPECT_EQ (editor.getBounds(), property.getLocalBounds());

    // The button is as wide as the row is high: 200 - 30 puts it at x = 170. A gap of 2 then
    // leaves 168 for the label.
    EXPECT_EQ (editor.getPickerButton().getBounds(), juce::Rectangle<int> (170, 0, 30, 30));
    EXPECT_EQ (editor.getLabel().getBounds(), juce::Rectangle<int> (0, 0, 168, 30));
    EXPECT_EQ (editor.getPickerButton().getName(), "colourPicker");
    EXPECT_EQ (editor.getPickerButton().getTooltip(), "Choose custom colour");
    EXPECT_FALSE (editor.getPickerButton().getWantsKeyboardFocus());
}

TEST_F (TreskColourRowTest, ThePickerOpensASelectorWhoseChangesAreWritten)
{
    auto r = colourRow ("ff00ff00");
    auto& editor = editorOf (*r);
    auto& button = editor.getPickerButton();

    button.triggerClick();
    pump();

    // The call-out is recorded rather than shown, and its content is kept in callOuts, so the test
    // can act on the selector directly.
    ASSERT_EQ (dialogs().count ("callOut"), 1);
    const auto& record = dialogs().records.back();
    EXPECT_EQ (record.componentSize, juce::Point<int> (300, 400));
    EXPECT_EQ (record.screenArea, button.getScreenBounds());
    ASSERT_EQ (dialogs().callOuts.size(), 1u);
    // A plain pointer: the dialogs own the selector, and dismissing the call-out would leave it
    // dangling.
    auto* selector = dynamic_cast<juce::ColourSelector*> (dialogs().callOuts.back().get());
    ASSERT_NE (selector, nullptr);
    EXPECT_EQ (selector->getCurrentColour().getARGB(), 0xFF00FF00u);
    // The button stays lit from opening the selector until the first change has been written, when
    // it goes off again.
    EXPECT_TRUE (button.getToggleState());

    // Opening wrote nothing.
    EXPECT_EQ (stored(), "ff00ff00");
    EXPECT_TRUE (undoSteps().isEmpty());

    // The selector announces a change through a posted message, so the tree follows only after the
    // pump.
    selector->setCurrentColour (juce::Colour (0xFF0000FF));
    pump();
    EXPECT_EQ (stored(), "ff0000ff");
    EXPECT_EQ (editor.getLabel().getText(), "FF0000FF");
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (undoSteps().size(), 1);
}

TEST_F (TreskColourRowTest, OneDragInTheSelectorIsOneUndoStep)
{
    auto r = colourRow ("ff00ff00");
    auto& editor = editorOf (*r);
    editor.getPickerButton().triggerClick();
    pump();
    ASSERT_EQ (dialogs().callOuts.size(), 1u);
    auto* selector = dynamic_cast<juce::ColourSelector*> (dialogs().callOuts.back().get());
    ASSERT_NE (selector, nullptr);
    ASSERT_GT (selector->getNumChildComponents(), 0);

    // The framework hands the presses of the selector's parts to the editor,
    // which listens to them all.
    auto& part = *selector->getChildComponent (0);
    auto at = [&part] { return treskMouseEvent (part, { 5.0f, 5.0f }); };

    // The step count runs on across the drags: 1 after the first, 2 after the second, and still 2
    // after the press that changes nothing.
    struct Drag { std::vector<juce::uint32> colours; const char* stored; int steps; };
    const Drag drags[] = {
        { { 0xff000011, 0xff000022, 0xff000033, 0xff000044, 0xff123456 }, "ff123456", 1 },
        { { 0xff654321, 0xffabcdef }, "ffabcdef", 2 },
        { {}, "ffabcdef", 2 },   // a press that changes nothing
    };

    for (const auto& drag : drags)
    {
        // The last colour is still on its way when the button goes up.
        editor.mouseDown (at());
        for (size_t i = 0; i < drag.colours.size(); ++i)
        {
            selector->setCurrentColour (juce::Colour (drag.colours[i]));
            // The pump is left out after the last colour. Its message therefore arrives after
            // mouseUp and must still join the same undo step, not start another.
            if (i + 1 < drag.colours.size())
                pump();
        }
        editor.mouseUp (at());
        pump();

        EXPECT_EQ (stored(), drag.stored);
        EXPECT_EQ (undoSteps().size(), drag.steps);
    }

    // Undo takes a whole drag back.
    ASSERT_TRUE (panel->getUndoManager()->undo());
    EXPECT_EQ (stored(), "ff123456");
    // Two drags made two steps, so the second undo reaches the starting colour. That one was set
    // without an undo manager and cannot be undone further.
    ASSERT_TRUE (panel->getUndoManager()->undo());
    EXPECT_EQ (stored(), "ff00ff00");
}

TEST_F (TreskColourRowTest, ASelectorLeftOpenNeverReachesADeletedEditor)
{
    auto r = colourRow ("ff00ff00");
    // The editor is not kept in a variable here, since a reference to it would dangle once the row
    // is reset.
    editorOf (*r).getPickerButton().triggerClick();
    pump();
    ASSERT_EQ (dialogs().callOuts.size(), 1u);
    auto* selector = dynamic_cast<juce::ColourSelector*> (dialogs().callOuts.back().get());
    ASSERT_NE (selector, nullptr);

    // A change already on its way when the row goes, and one after it.
    selector->setCurrentColour (juce::Colour (0xFF0000FF));
    // Deletes the editor while the blue change is still queued. The red one follows with the
    // editor gone, and neither may reach the tree.
    r.reset();
    selector->setCurrentColour (juce::Colour (0xFFFF0000));
    pump();

    EXPECT_EQ (stored(), "ff00ff00");
    EXPECT_TRUE (undoSteps().isEmpty());

    // Closing the call-out afterwards deletes the selector cleanly.
    EXPECT_TRUE (dialogs().dismissCallOut());
}

TEST_F (TreskColourRowTest, ClosingTheCallOutLeavesTheEditorWorking)
{
    auto r = colourRow ("ff00ff00");
    auto& editor = editorOf (*r);
    editor.getPickerButton().triggerClick();
    pump();
    ASSERT_TRUE (dialogs().dismissCallOut());

    // The selector has been deleted by now, so an editor still relying on it would fail here; the
    // write has to go through without it.
    editor.setColour (juce::Colour (0xFF123456), true);
    pump();
    EXPECT_EQ (stored(), "ff123456");
}

//==============================================================================
namespace
{
    /** The picker button on a fill of its own. */
    juce::Image paintPicker (juce::Colour fill, int size = 40)
    {
        juce::LookAndFeel_V4 lf;
        lf.setColour (juce::TextButton::buttonColourId, fill);
        // The outline takes the fill colour as well, so a border drawn in it cannot disturb the
        // pixel counts.
        lf.setColour (juce::ComboBox::outlineColourId, fill);

        ColourPickerButton button;
        button.setLookAndFeel (&lf);
        button.setSize (size, size);
        auto image = button.createComponentSnapshot (button.getLocalBounds());
        // The look-and-feel is a local object, so the button is detached before either goes out of
        // scope.
        button.setLookAndFeel (nullptr);
        return image;
    }
}

TEST (TreskColourPickerPaint, FillsInTheButtonColourWithAnEyedropperThatStandsOut)
{
    // The fills stay clear of black and white by more than the tolerance of 16: 0x20 is 32 away
    // from black, and 0xE0 is 31 away from white. A counted pixel therefore belongs to the icon
    // and not to the background.
    const struct { juce::uint32 fill; juce::Colour icon; juce::Colour wrong; } cases[] = {
        { 0xFF202040, juce::Colours::white, juce::Colours::black },
        { 0xFFE0E0C0, juce::Colours::black, juce::Colours::white },
    };

    for (const auto& c : cases)
    {
        const juce::Colour fill (c.fill);
        const auto image = paintPicker (fill);

        // Outside the icon's area (12..28 both ways) only the fill.
        for (auto p : { juce::Point<int> (6, 20), juce::Point<int> (20, 6), juce::Point<int> (33, 33) })
            EXPECT_TRUE (opaqueAndNear (image.getPixelAt (p.x, p.y), fill, 2)) << p.toString();

        // The 16 pixel icon is centred in the 40 pixel button: (40 - 16) / 2 = 12.
        const juce::Rectangle<int> iconArea (12, 12, 16, 16);
        EXPECT_GT (countNear (image, iconArea, c.icon, 16), 20) << fill.toString();
        EXPECT_EQ (countNear (image, iconArea, c.wrong, 16), 0) << fill.toString();
        EXPECT_EQ (countNear (image, image.getBounds().withTrimmedTop (29), c.icon, 16), 0);
    }
}

//==============================================================================
TEST (TreskNamedColours, SixtyFourDistinctColoursFromBlackToTheErrorColour)
{
    ASSERT_EQ (numNamedColours, 64);
    // Sets drop duplicates, so 64 values and 64 names mean that neither a colour nor a name is
    // repeated.
    std::set<juce::uint32> values;
    std::set<std::string> names;
    for (const auto& entry : namedColourTable)
    {
        values.insert (entry.argb);
        names.insert (entry.name);
    }

    EXPECT_EQ (values.size(), 64u);
    EXPECT_EQ (names.size(), 64u);
    // These entries pin the order as well as the content. The combo box takes item ids from the
    // position in the table, so moving an entry would change its id.
    EXPECT_STREQ (namedColourTable[0].name, "Black");
    EXPECT_EQ (namedColourTable[0].argb, 0xFF000000u);
    EXPECT_STREQ (namedColourTable[63].name, "Error Default");
    EXPECT_EQ (namedColourTable[63].argb, 0xFFCC0000u);
    EXPECT_STREQ (namedColourTable[53].name, "Deep Pink");
    EXPECT_EQ (namedColourTable[53].argb, 0xFFFF1493u);
}

//==============================================================================
class TreskColourComboTest : public ::testing::Test
{
protected:
    static constexpr juce::uint32 swatchColour = 0xFF00FF00;

    /** A combo with a few named colours, the green one selected when asked. */
    static void fill (ColourComboBox& combo, bool select)
    {
        combo.addColour ("Red", juce::Colour (0xFFFF0000), 1);
        combo.addColour ("Lime", juce::Colour (swatchColour), 2);
        if (select)
            combo.setSelectedId (2, juce::dontSendNotification);
    }
};

TEST_F (TreskColourComboTest, TheClosedBoxShowsASwatchOfTheSelectedColourAtItsRightEnd)
{
    // The swatch keeps 3 pixels from the edges and is at most 34 wide. A width of 200 gives x =
    // 200 - 3 - 34 = 163, a width of 30 leaves 30 - 6 = 24, and a width of 6 leaves nothing.
    const struct { int width; juce::Rectangle<int> swatch; } cases[] = {
        { 200, { 163, 3, 34, 18 } },
        { 30, { 3, 3, 24, 18 } },
        { 40, { 3, 3, 34, 18 } },
        { 6, { 3, 3, 0, 18 } },
    };

    for (const auto& c : cases)
    {
        ColourComboBox combo ("bgColour");
        fill (combo, true);
        combo.setSize (c.width, 24);
        const auto image = combo.createComponentSnapshot (combo.getLocalBounds());
        const juce::Colour green (swatchColour);

        if (c.swatch.isEmpty())
        {
            EXPECT_EQ (countNear (image, image.getBounds(), green), 0) << c.width;
            continue;
        }

        const auto s = c.swatch;
        // The outline takes one pixel on each side, so a 34 by 18 swatch holds 32 × 16 = 512 green
        // pixels.
        EXPECT_EQ (countNear (image, s.reduced (1), green), (s.getWidth() - 2) * (s.getHeight() - 2)) << c.width;
        // The same count over the whole image shows that no green is painted outside the swatch.
        EXPECT_EQ (countNear (image, image.getBounds(), green), (s.getWidth() - 2) * (s.getHeight() - 2)) << c.width;

        // getBottomRight lies just past the last pixel, hence the step back by one in both
        // directions.
        for (auto p : { s.getTopLeft(), s.getBottomRight() - juce::Point<int> (1, 1),
                        juce::Point<int> (s.getCentreX(), s.getY()), juce::Point<int> (s.getX(), s.getCentreY()) })
            EXPECT_EQ (image.getPixelAt (p.x, p.y), juce::Colours::black) << c.width << " at " << p.toString();
    }
}

TEST_F (TreskColourComboTest, NoItemsOrNoSelectionPaintNoSwatch)
{
    // The first round has no items, the second has two but none selected.
    for (int items : { 0, 2 })
    {
        ColourComboBox combo;
        if (items > 0)
            fill (combo, false);
        combo.setSize (200, 24);
        const auto image = combo.createComponentSnapshot (combo.getLocalBounds());
        EXPECT_EQ (countNear (image, image.getBounds(), juce::Colour (swatchColour)), 0) << items;
    }
}

TEST_F (TreskColourComboTest, TakesTheDefaultComboColoursAndItsOwnLookAndFeel)
{
    ColourComboBox combo ("lineNumbersColour");
    EXPECT_EQ (combo.getName(), "lineNumbersColour");
    EXPECT_EQ (&combo.getLookAndFeel(), &combo.getColourLookAndFeel());
    EXPECT_EQ (combo.getNumItems(), 0);

    auto& defaults = juce::LookAndFeel::getDefaultLookAndFeel();
    // The colours must be set on the box itself. As it uses a look-and-feel of its own, merely
    // finding a colour would not show that it came from the default one.
    for (auto id : { juce::ComboBox::backgroundColourId, juce::ComboBox::textColourId, juce::ComboBox::outlineColourId,
                     juce::ComboBox::buttonColourId, juce::ComboBox::arrowColourId })
    {
        EXPECT_TRUE (combo.isColourSpecified (id)) << id;
        EXPECT_EQ (combo.findColour (id), defaults.findColour (id)) << id;
    }

    // Filled from the named table, each item's id is its position.
    for (int i = 0; i < numNamedColours; ++i)
        combo.addColour (namedColourTable[i].name, juce::Colour (namedColourTable[i].argb), i + 1);
    EXPECT_EQ (combo.getNumItems(), 64);
    EXPECT_EQ (combo.getItemText (63), "Error Default");
    EXPECT_EQ (combo.getItemId (63), 64);
}

//==============================================================================
class TreskColourListItemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The look-and-feel learns the colours by name, because a menu item reaches it as text and
        // the swatch is looked up from that.
        lf.addColour ("Red", juce::Colour (0xFFFF0000));
        lf.addColour ("Lime", juce::Colour (0xFF00FF00));
    }

    /** One item drawn at (10, 5) on a grey image. */
    juce::Image draw (const juce::String& text, int width = 200, int height = 24, bool ticked = false,
                      bool highlighted = false)
    {
        // The image is larger than the item, so the grey around it stays visible.
        juce::Image image (juce::Image::ARGB, 260, 40, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xFF808080));
        // After the area come separator, active, highlighted, ticked and submenu. Highlighted
        // precedes ticked here, the reverse of draw's own parameters.
        lf.drawPopupMenuItem (g, { 10, 5, width, height }, false, true, highlighted, ticked, false, text, {},
                              nullptr, nullptr);
        return image;
    }

    ColourComboBoxLookAndFeel lf;
};

TEST_F (TreskColourListItemTest, ANamedColourGetsAnOutlinedSwatchBeforeItsName)
{
    // The swatch is 50 wide if it fits with 4 pixels on either side: 40 - 8 leaves 32, and 8 - 8
    // leaves none.
    const struct { int width; int swatchWidth; } cases[] = { { 200, 50 }, { 40, 32 }, { 8, 0 } };

    for (const auto& c : cases)
    {
        const auto image = draw ("Lime", c.width);
        const juce::Rectangle<int> swatch (14, 9, c.swatchWidth, 16);   // x + 4, y + (24 - 16) / 2

        if (c.swatchWidth == 0)
        {
            EXPECT_EQ (countNear (image, image.getBounds(), juce::Colours::lime, 0), 0);
            continue;
        }

        // Two pixels of black outline, the colour inside.
        const auto inner = swatch.reduced (2);
        // For the full width this is 46 × 12 = 552 pixels. The tolerance of 0 demands the exact
        // colour, and the next check finds no more of it elsewhere.
        EXPECT_EQ (countNear (image, inner, juce::Colours::lime, 0), inner.getWidth() * inner.getHeight()) << c.width;
        EXPECT_EQ (countNear (image, image.getBounds(), juce::Colours::lime, 0), inner.getWidth() * inner.getHeight());
        for (auto p : { swatch.getTopLeft(), swatch.getTopLeft() + juce::Point<int> (1, 1),
                        swatch.getBottomRight() - juce::Point<int> (1, 1), swatch.getBottomRight() - juce::Point<int> (2, 2) })
            EXPECT_EQ (image.getPixelAt (p.x, p.y), juce::Colours::black) << c.width << " at " << p.toString();
    }
}

TEST_F (TreskColourListItemTest, TextStartsAfterTheSwatchAreaOnWhite)
{
    const auto image = draw ("Lime");

    // The item is filled white; nothing but white between the swatch and x + 58.
    EXPECT_EQ (image.getPixelAt (11, 6), juce::Colours::white);
    // The swatch ends at 14 + 50 = 64 and the text starts at 10 + 58 = 68, which leaves four
    // columns of plain white.
    EXPECT_EQ (countNear (image, { 64, 5, 4, 24 }, juce::Colours::white, 0), 4 * 24);

    // The name is drawn in black from x + 58.
    EXPECT_GT (countNear (image, { 68, 5, 142, 24 }, juce::Colours::black, 60), 5);

    // A name that is not in the list has no swatch.
    const auto unknown = draw ("Teal");
    // The place of the swatch stays white and the text keeps its start, so names line up whether
    // or not they have a colour.
    EXPECT_EQ (countNear (unknown, { 14, 9, 50, 16 }, juce::Colours::white, 0), 50 * 16);
    EXPECT_GT (countNear (unknown, { 68, 5, 142, 24 }, juce::Colours::black, 60), 5);
}

TEST_F (TreskColourListItemTest, TheTickedItemGetsItsMarkerAndTheHighlightedItsColours)
{
    // The default scheme's menu text is white, like the item: a colour of its own shows the marker.
    const juce::Colour marker (0xFF3050A0);
    lf.setColour (juce::PopupMenu::textColourId, marker);

    // t = 142, k = 20: x 10 + 58 + 142 - 20 + 6 = 196, y 11, 8 × 12.
    const auto ticked = draw ("Red", 200, 24, true);
    // The marker covers x 196 to 203 and y 11 to 22. The first point lies inside it and the second
    // three pixels to its left, where the item is still white.
    EXPECT_EQ (ticked.getPixelAt (199, 16), marker);
    EXPECT_EQ (ticked.getPixelAt (193, 16), juce::Colours::white);
    EXPECT_EQ (draw ("Red").getPixelAt (199, 16), juce::Colours::white);

    const auto lit = draw ("Red", 200, 24, false, true);
    EXPECT_EQ (lit.getPixelAt (11, 6), lf.findColour (juce::PopupMenu::highlightedBackgroundColourId));
    // White text now appears where the plain item has black, with a wide tolerance because the
    // letters have smoothed edges.
    EXPECT_GT (countNear (lit, { 68, 5, 142, 24 }, juce::Colours::white, 60), 5);
}
