/*
 * Tests an editor that splits a SysEx formula into one text cell per item and joins the cells back
 * into text. Every test calls open(), which builds a new editor on one shared panel and attaches a
 * counter for its change messages; the test then drives cells, slider or mouse and reads back
 * texts, bounds, pixels or the count. Change messages arrive through the message loop, so a count
 * holds only after changesHeard() has run it. Menu choices are queued in dialogs().answers before
 * the click, and dialogs().records is read after it. A reference returned by open() dies with the
 * next open().
 */
#include "../manager/TreskManagerFixture.h"
#include "TreskStandInDisplay.h"

#include "midi_devices/TreskSysExEditor.h"
#include "properties/TreskIdDescriptions.h"

namespace
{
    // Counts callbacks, not edits. A ChangeBroadcaster merges messages sent before the message
    // loop runs, so two quick edits give a count of 1.
    struct ChangeCount : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    };

    // Empty cells give empty strings and are kept, so positions in the result match cell indices.
    juce::StringArray cellTexts (const TreskSysExEditor& editor)
    {
        juce::StringArray texts;
        for (int i = 0; i < editor.getNumCells(); ++i)
            texts.add (editor.getCell (i)->getText());
        return texts;
    }

    // Takes juce::String items so that literals and computed strings, such as parts of a
    // manufacturer id, can stand in one list.
    juce::StringArray strings (std::initializer_list<juce::String> items)
    {
        juce::StringArray a;
        for (const auto& item : items)
            a.add (item);
        return a;
    }

    /** Lets pending change messages arrive. */
    void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil (40); }

    // Compares channel by channel, alpha included, to allow for rounding when drawing. The
    // channels are bytes but are subtracted as int, so 3 against 5 gives -2 and passes, with no
    // wrap to 254.
    bool colourNear (juce::Colour a, juce::Colour b, int tolerance = 2)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
    }

    juce::String describeColour (juce::Colour c) { return c.toDisplayString (true); }
}

/** An editor on a panel of a manager with the program's manufacturer list,
    a listener that counts its change messages, and the mouse. */
class TreskSysExEditorTest : public TreskManagerTest
{
protected:
    void TearDown() override
    {
        // The editor is null when a test never called open(). It is destroyed before the base
        // fixture comes down because it was built on a panel that makePanel() supplied.
        if (editor != nullptr)
            editor->removeChangeListener (&changes);

        editor = nullptr;
        TreskManagerTest::TearDown();
    }

    TreskSysExEditor& open (const juce::String& formula)
    {
        // The old editor lives until the new one has been built, so it is cut off from the counter
        // first. Nothing it still has pending can then count for the new one.
        if (editor != nullptr)
            editor->removeChangeListener (&changes);

        formulaValue = formula;
        // The first call makes the panel and keeps its address; later calls use the same one. The
        // formula is set before this line because the editor takes its first cells from
        // formulaValue.
        editor = std::make_unique<TreskSysExEditor> (formulaValue, panel != nullptr ? *panel : *(panel = &makePanel()));
        editor->addChangeListener (&changes);
        return *editor;
    }

    /** The number of change messages that arrive now; the count starts again. */
    int changesHeard()
    {
        // Messages are delivered only while the loop runs, so count is read after pumping. Setting
        // it back to zero makes each call report just the edits since the one before.
        pump();
        const int n = changes.count;
        changes.count = 0;
        return n;
    }

    const juce::ValueTree& vendors() { return manager->getIdDescriptions().getVendorTree(); }

    /** The first manufacturer whose id has that many characters. */
    int vendorWithIdLength (int length)
    {
        // The index returned here is also the offset of the manufacturer in the menu: entry k has
        // item id 1024 + k. If there is no match the test is marked as failed but goes on with
        // index 0.
        for (int k = 0; k < vendors().getNumChildren(); ++k)
            if (vendors().getChild (k).getProperty (TreskIds::id).toString().length() == length)
                return k;
        ADD_FAILURE() << "no manufacturer id of " << length << " characters";
        return 0;
    }

    /** A press and release of a button at a point of the editor, through a
        window of its own as the system would deliver it. */
    void click (juce::Point<int> at, juce::ModifierKeys button)
    {
        // Each editor from open() is new and has no window, so it gets one at its first click. As
        // the editor is itself the window, with no title bar, points in the editor are points in
        // the peer too.
        if (! editor->isOnDesktop())
        {
            editor->addToDesktop (0);
            editor->setVisible (true);
        }

        auto* peer = editor->getPeer();
        // ASSERT_NE leaves only this helper, not the test that called it, and compiles here only
        // because click() returns void.
        ASSERT_NE (peer, nullptr);
        const auto source = juce::MouseInputSource::InputSourceType::mouse;
        // The clock moves on a full second before each press, so two clicks in a row are not taken
        // for a double click. The release is an event with no button held, 10 ms later.
        peer->handleMouseEvent (source, at.toFloat(), button, 0.0f, 0.0f, time += 1000);
        peer->handleMouseEvent (source, at.toFloat(), juce::ModifierKeys(), 0.0f, 0.0f, time += 10);
    }

    static juce::ModifierKeys right() { return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier); }
    static juce::ModifierKeys left() { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }

    // Cell bounds are relative to the editor, as click() expects. Cell 1 at (52, 48) with size 32
    // by 32 gives the point (68, 64).
    juce::Point<int> centreOfCell (int index) { return editor->getCell (index)->getBounds().getCentre(); }

    TreskStandInDisplay display;
    juce::int64 time = juce::Time::currentTimeMillis();
    juce::Value formulaValue;
    // Null until the first open(), then shared by all editors of the test.
    TreskPanel* panel = nullptr;
    ChangeCount changes;
    std::unique_ptr<TreskSysExEditor> editor;
};

//==============================================================================
// Cells

TEST_F (TreskSysExEditorTest, AFormulaBecomesOneCellPerItemAndComesBackAsText)
{
    struct Case { const char* formula; juce::StringArray cells; const char* back; };
    // Colon, semicolon and space each separate items, but not inside quotes. Two spaces in a row
    // enclose an empty item, which survives as a double space on the way back. Empty cells at the
    // ends are lost: " F0 " makes three cells but comes back as "F0".
    const Case cases[] = {
        { "F0 00 F7",  { "F0", "00", "F7" },  "F0 00 F7" },
        { "F0:00;F7",  { "F0", "00", "F7" },  "F0 00 F7" },
        { "F0  F7",    { "F0", "", "F7" },    "F0  F7" },
        { " F0 ",      { "", "F0", "" },      "F0" },
        { "'a b' c",   { "'a b'", "c" },      "'a b' c" },
        { "\"x;y\":z", { "\"x;y\"", "z" },    "\"x;y\" z" },
        { "",          {},                    "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.formula);
        auto& e = open (c.formula);

        EXPECT_EQ (cellTexts (e), c.cells);
        EXPECT_EQ (e.getLength(), c.cells.size());
        EXPECT_EQ (e.getLengthSlider().getValue(), (double) c.cells.size());
        EXPECT_EQ (e.getNumRows(), 1);
        EXPECT_EQ (e.getSysExFormula(), c.back);

        // The editor reads the value; it never writes it.
        EXPECT_EQ (formulaValue.toString(), c.formula);
    }
}

TEST_F (TreskSysExEditorTest, CellsAreMonospacedLabelsWithAnOutlineAndEditWithTheTextEditorColours)
{
    auto& e = open ("F0 43 F7");
    auto& cell = *e.getCell (1);

    EXPECT_EQ (cell.getName(), "byteLabel");
    EXPECT_EQ (cell.getFont().getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    EXPECT_EQ (cell.getFont().getHeight(), 15.0f);
    EXPECT_FALSE (cell.getFont().isBold());
    EXPECT_EQ (cell.getJustificationType(), juce::Justification::centredLeft);
    // Perceived brightness runs from 0 to 1, so the outline must differ from the background by at
    // least 15 percent of the range, whether lighter or darker.
    EXPECT_GE (std::abs (cell.findColour (juce::Label::outlineColourId).getPerceivedBrightness()
                         - e.findColour (juce::TextEditor::backgroundColourId).getPerceivedBrightness()), 0.15f);
    EXPECT_TRUE (cell.isEditableOnSingleClick());
    EXPECT_TRUE (cell.isEditableOnDoubleClick());
    EXPECT_FALSE (cell.doesLossOfFocusDiscardChanges());
    EXPECT_TRUE (cell.isVisible());
    EXPECT_EQ (cell.getParentComponent(), &e);

    cell.showEditor();
    auto* field = cell.getCurrentTextEditor();
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->findColour (juce::TextEditor::textColourId), e.findColour (juce::TextEditor::textColourId));
    EXPECT_EQ (field->findColour (juce::TextEditor::backgroundColourId), e.findColour (juce::TextEditor::backgroundColourId));
    EXPECT_EQ (field->findColour (juce::TextEditor::highlightColourId), e.findColour (juce::TextEditor::focusedOutlineColourId));

    // Whatever is typed is part of the formula, unchecked.
    field->setText ("zz 9");
    // Passing false keeps the typed text. The field is deleted here, so its pointer is dead
    // afterwards. A cell may hold a space: the three cells now read "F0 zz 9 F7", which would open
    // as four.
    cell.hideEditor (false);
    EXPECT_EQ (e.getSysExFormula(), "F0 zz 9 F7");

    const auto& caption = e.getCaption();
    EXPECT_EQ (caption.getName(), "Length");
    EXPECT_EQ (caption.getText(), "Length");
    EXPECT_TRUE (caption.getFont().isBold());
    EXPECT_EQ (caption.getFont().getHeight(), 14.0f);
    EXPECT_TRUE (caption.doesLossOfFocusDiscardChanges());
}

TEST_F (TreskSysExEditorTest, EmptyNewCellsStandOutFromTheBackgroundInEveryScheme)
{
    struct Scheme { const char* what; juce::LookAndFeel_V4::ColourScheme colours; };
    const Scheme schemes[] = {
        { "light", juce::LookAndFeel_V4::getLightColourScheme() },
        { "dark", juce::LookAndFeel_V4::getDarkColourScheme() },
        { "grey", juce::LookAndFeel_V4::getGreyColourScheme() },
        { "midnight", juce::LookAndFeel_V4::getMidnightColourScheme() },
    };

    for (const auto& scheme : schemes)
    {
        SCOPED_TRACE (scheme.what);
        juce::LookAndFeel_V4 look (scheme.colours);
        auto& e = open ("F0 00 F7");
        // The scheme is set between opening and growing, so cells 1 to 3 existed before the change
        // and cells 4 and 5 are made after it. Both ways of getting colours are covered.
        e.setLookAndFeel (&look);
        e.setLength (5);

        const auto image = e.createComponentSnapshot (e.getLocalBounds());
        // This point is plain background: the last column of cells ends at x = 588, the row strip
        // ends at 596, and the only line of cells ends at y = 80.
        const auto background = image.getPixelAt (600, 200);

        // The top edge of cell 1 (there from the start) and of cell 5 (new, empty).
        for (int index : { 0, 4 })
        {
            const auto cell = e.getCell (index)->getBounds();
            const auto edge = image.getPixelAt (cell.getCentreX(), cell.getY());
            EXPECT_GE (std::abs (edge.getPerceivedBrightness() - background.getPerceivedBrightness()), 0.1f)
                << "cell " << index + 1 << ": " << describeColour (edge) << " on " << describeColour (background);
        }

        // The look is local to this round and must not be destroyed while the editor still uses
        // it. The editor itself lives on until the next open().
        e.setLookAndFeel (nullptr);
    }
}

TEST_F (TreskSysExEditorTest, CellsAndRowsSitInLinesOfSixteenAndTheEditorKeepsItsSize)
{
    auto& e = open ("00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10");
    ASSERT_EQ (e.getNumCells(), 17);

    EXPECT_EQ (e.getWidth(), 612);
    EXPECT_EQ (e.getHeight(), 256);
    // Cells are 32 wide with a step of 36 across and 48 down. Cell 15 starts at 16 + 15 * 36 =
    // 556; cell 16 returns to x = 16 one line lower, at y = 96.
    EXPECT_EQ (e.getCell (0)->getBounds(), juce::Rectangle<int> (16, 48, 32, 32));
    EXPECT_EQ (e.getCell (1)->getBounds(), juce::Rectangle<int> (52, 48, 32, 32));
    EXPECT_EQ (e.getCell (15)->getBounds(), juce::Rectangle<int> (556, 48, 32, 32));
    EXPECT_EQ (e.getCell (16)->getBounds(), juce::Rectangle<int> (16, 96, 32, 32));
    ASSERT_EQ (e.getNumRows(), 2);
    EXPECT_EQ (e.getRow (0)->getBounds(), juce::Rectangle<int> (16, 40, 580, 8));
    EXPECT_EQ (e.getRow (1)->getBounds(), juce::Rectangle<int> (16, 88, 580, 8));
    EXPECT_EQ (e.getRow (1)->getRowIndex(), 1);
    EXPECT_EQ (e.getLengthSlider().getBounds(), juce::Rectangle<int> (72, 4, 88, 22));
    EXPECT_EQ (e.getCaption().getBounds(), juce::Rectangle<int> (8, 8, 55, 16));

    struct Case { int length; int rows; };
    // The row count is length / 16 + 1 in whole numbers: 15 gives 1, 16 gives 2, 32 gives 3 and
    // 100 gives 7. A full line is therefore followed by a row with no cells, and an empty formula
    // still has one row.
    for (const auto& c : { Case { 16, 2 }, Case { 17, 2 }, Case { 15, 1 }, Case { 0, 1 }, Case { 32, 3 }, Case { 100, 7 } })
    {
        SCOPED_TRACE (c.length);
        e.setLength (c.length);
        EXPECT_EQ (e.getNumCells(), c.length);
        EXPECT_EQ (e.getNumRows(), c.rows);
        EXPECT_EQ (e.getRow (c.rows - 1)->getBounds(), juce::Rectangle<int> (16, 40 + 48 * (c.rows - 1), 580, 8));
        EXPECT_EQ (e.getLengthSlider().getValue(), (double) c.length);
        EXPECT_EQ (e.getWidth(), 612);
        EXPECT_EQ (e.getHeight(), 256);
    }

    // Past the fourth line the cells lie beyond the editor: it does not scroll.
    EXPECT_EQ (e.getCell (99)->getBounds(), juce::Rectangle<int> (124, 336, 32, 32));
}

TEST_F (TreskSysExEditorTest, TheLengthSliderStaysWithinNoneTo512Cells)
{
    auto& e = open ("F0 F7");
    auto& slider = e.getLengthSlider();

    EXPECT_EQ (slider.getName(), "messageLength");
    EXPECT_EQ (slider.getMinimum(), 0.0);
    EXPECT_EQ (slider.getMaximum(), 512.0);
    EXPECT_EQ (slider.getInterval(), 1.0);
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::IncDecButtons);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxLeft);
    EXPECT_EQ (slider.getTextBoxWidth(), 32);
    EXPECT_EQ (slider.getTextBoxHeight(), 20);
    EXPECT_TRUE (slider.isTextBoxEditable());

    // The slider limits 600 to its maximum of 512. The synchronous notification matters, because
    // the cells must have followed before the next line counts them.
    slider.setValue (600.0, juce::sendNotificationSync);
    EXPECT_EQ (e.getNumCells(), 512);
    EXPECT_EQ (e.getLength(), 512);

    slider.setValue (-3.0, juce::sendNotificationSync);
    EXPECT_EQ (e.getNumCells(), 0);
    EXPECT_EQ (e.getSysExFormula(), "");
}

TEST_F (TreskSysExEditorTest, GrowingAgainBringsBackTheInitialItemsNotWhatWasTyped)
{
    auto& e = open ("A1 A2 A3 A4 A5");
    e.getCell (3)->setText ("11", juce::sendNotification);
    e.getCell (0)->setText ("B1", juce::sendNotification);
    EXPECT_EQ (e.getSysExFormula(), "B1 A2 A3 11 A5");

    // Drops cells 2 to 4, and with them the "11" typed into cell 3. Cell 0 is never removed, so
    // its "B1" outlives both length changes, while cell 3 returns with "A4" from the initial
    // formula.
    e.getLengthSlider().setValue (2.0, juce::sendNotificationSync);
    EXPECT_EQ (e.getSysExFormula(), "B1 A2");

    e.getLengthSlider().setValue (5.0, juce::sendNotificationSync);
    EXPECT_EQ (cellTexts (e), juce::StringArray ({ "B1", "A2", "A3", "A4", "A5" }));

    // Past the initial formula new cells are empty.
    e.setLength (7);
    EXPECT_EQ (cellTexts (e), juce::StringArray ({ "B1", "A2", "A3", "A4", "A5", "", "" }));
    EXPECT_EQ (e.getSysExFormula(), "B1 A2 A3 A4 A5");
}

TEST_F (TreskSysExEditorTest, AFormulaLongerThanTheCellsKeepsItsRestBehindTheLastCell)
{
    juce::StringArray items;
    for (int i = 0; i < TreskSysExEditor::maxCells + 3; ++i)
        items.add (juce::String::toHexString (i & 0x7f).paddedLeft ('0', 2));

    // These three items lie past the last cell. Their colon and semicolon must come back as
    // written, whereas separators between cells turn into spaces.
    const auto rest = "01:02;'a b'";
    // Only the first maxCells items are joined, and the rest takes the place of the three extra
    // ones. The cells already use single spaces, so the whole formula can be compared unchanged.
    const auto formula = items.joinIntoString (" ", 0, TreskSysExEditor::maxCells) + " " + rest;
    auto& e = open (formula);

    EXPECT_EQ (e.getNumCells(), TreskSysExEditor::maxCells);
    EXPECT_EQ (e.getSysExFormula(), formula);

    e.getCell (0)->setText ("f0", juce::sendNotification);
    EXPECT_TRUE (e.getSysExFormula().startsWith ("f0 01 02"));
    EXPECT_TRUE (e.getSysExFormula().endsWith (rest));

    // Cutting cells cuts the rest with them; growing again brings it back.
    e.setLength (4);
    // The edited first cell is kept, but nothing of the rest may follow the fourth cell while the
    // editor is shorter than its maximum.
    EXPECT_EQ (e.getSysExFormula(), "f0 01 02 03");
    // Asks for 612 cells and gets 512. With every cell back, the rest follows the last one again.
    e.setLength (TreskSysExEditor::maxCells + 100);
    EXPECT_EQ (e.getNumCells(), TreskSysExEditor::maxCells);
    EXPECT_TRUE (e.getSysExFormula().endsWith (rest));
}

//==============================================================================
// Change messages

TEST_F (TreskSysExEditorTest, OpeningAnnouncesNothingAndEveryEditIsOneChangeMessage)
{
    auto& e = open ("F0 00 00 00 F7");
    EXPECT_EQ (changesHeard(), 0);

    e.getCell (1)->setText ("41", juce::sendNotification);
    EXPECT_EQ (changesHeard(), 1);

    // Typed into the cell's text field.
    e.getCell (2)->showEditor();
    // The text field exists only while the cell is being edited. The assertion stops the test
    // before a null pointer is used.
    ASSERT_NE (e.getCell (2)->getCurrentTextEditor(), nullptr);
    e.getCell (2)->getCurrentTextEditor()->setText ("10");
    e.getCell (2)->hideEditor (false);
    EXPECT_EQ (changesHeard(), 1);

    e.getLengthSlider().setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ (changesHeard(), 1);

    e.setLength (4);
    EXPECT_EQ (changesHeard(), 1);

    e.getCaption().setText ("Bytes", juce::sendNotification);
    EXPECT_EQ (changesHeard(), 1);

    // Quick edits arrive as one.
    e.getCell (0)->setText ("f0", juce::sendNotification);
    // The message loop does not run between the two edits, so their change messages merge into
    // one.
    e.setLength (6);
    EXPECT_EQ (changesHeard(), 1);

    // Nothing changes without an edit; a cell set quietly announces nothing.
    e.getCell (0)->setText ("f1", juce::dontSendNotification);
    EXPECT_EQ (changesHeard(), 0);
}

//==============================================================================
// The insert menu

TEST_F (TreskSysExEditorTest, TheInsertMenuHoldsTheHeadingsTokensAndSubMenusInOrder)
{
    auto& e = open ("F0 F7");
    const auto menu = e.createInsertMenu();

    // Headings and sub-menus carry 0 in the table, and the id is compared only for plain items.
    struct Entry { char kind; int id; const char* text; };   // h heading, i item, s sub-menu
    const Entry expected[] = {
        { 'h', 0,    "Insert variable" },
        { 'i', 1,    "MIDI Channel (7bits)" },
        { 'i', 2,    "MIDI Channel (4bits)" },
        { 'i', 3,    "LSB part of value (7bits)" },
        { 'i', 4,    "MSB part of value (7bits)" },
        { 'i', 5,    "LSB part of value (4bits)" },
        { 'i', 6,    "MSB part of value (4bits)" },
        { 'i', 7,    "Roland JV1010 upper byte" },
        { 'i', 8,    "Roland JV1010 upper middle byte" },
        { 'i', 9,    "Roland JV1010 lower middle byte" },
        { 'i', 10,   "Roland JV1010 lower byte" },
        { 'h', 0,    "Insert static" },
        { 'i', 11,   "SysEx Start" },
        { 'i', 12,   "SysEx EOM" },
        { 's', 0,    "Vendor ID" },
        { 'h', 0,    "Program variables" },
        { 'i', 8192, "Current program number" },
        { 'i', 8193, "Current bank number" },
        { 'h', 0,    "Checksums (tN) t=type N=num bytes to count" },
        { 'i', 13,   "2's Complement (Roland, Yamaha)" },
        { 'i', 14,   "Exclusive OR (XOR) (Akai, Korg, Sequential) " },
        { 'i', 15,   "Simple Summing (Waldorf, Lexicon, Oberheim)" },
        { 'i', 16,   "XOR Byte 1 (Technics)" },
        { 'i', 17,   "1's Complement (E-mu, Korg)" },
        { 'i', 18,   "Ignore this byte on input" },
        { 's', 0,    "Global variable[0]" },
        { 's', 0,    "Global variable[1]" },
        { 's', 0,    "Global variable[2]" },
        { 's', 0,    "Global variable[3]" },
    };

    std::vector<const juce::PopupMenu::Item*> items;
    // The iterator stays on the top level and does not enter sub-menus. The pointers refer to
    // items inside menu, so menu has to stay alive while they are used.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back (&it.getItem());

    // Stops the test on a different count, because the loop below uses the same index for both
    // lists.
    ASSERT_EQ (items.size(), std::size (expected));

    // One entry for each global variable sub-menu, in menu order, with 16 ids from firstId up.
    // Bank "k" covers 20 to 35 and "o" starts at 37, so id 36 belongs to no item.
    const struct { int firstId; const char* letter; } banks[] = { { 20, "k" }, { 37, "o" }, { 53, "p" }, { 69, "n" } };
    int bank = 0;

    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = *items[i];
        const auto& want = expected[i];
        SCOPED_TRACE (want.text);

        EXPECT_EQ (item.text, want.text);
        EXPECT_EQ (item.isSectionHeader, want.kind == 'h');
        EXPECT_EQ (item.subMenu != nullptr, want.kind == 's');
        if (want.kind == 'i')
            EXPECT_EQ (item.itemID, want.id);

        if (want.kind != 's' || juce::String (want.text) == "Vendor ID")
            continue;

        // Moves on only for global variable sub-menus, since "Vendor ID" was skipped above. The
        // final check that bank is 4 shows that all four were compared.
        const auto& b = banks[bank++];
        std::vector<std::pair<int, juce::String>> subItems;
        for (juce::PopupMenu::MenuItemIterator it (*item.subMenu); it.next();)
            subItems.emplace_back (it.getItem().itemID, it.getItem().text);

        ASSERT_EQ (subItems.size(), 16u);
        for (int d = 0; d < 16; ++d)
        {
            EXPECT_EQ (subItems[(size_t) d].first, b.firstId + d);
            EXPECT_EQ (subItems[(size_t) d].second,
                       juce::String ("Global variable [") + b.letter + juce::String::toHexString (d) + "]");
        }
    }

    EXPECT_EQ (bank, 4);
}

TEST_F (TreskSysExEditorTest, ARightPressOnACellShowsTheMenuAndTheChoiceReplacesTheCell)
{
    struct Case { int choice; const char* token; };
    // For the global variables the token is the bank letter and a hex digit: 47 is 37 + 10, hence
    // "oa", and 84 is 69 + 15, hence "nf". Ids 19, 36 and 85 lie just outside the banks and must
    // leave "00" in place.
    const Case cases[] = {
        { 47, "oa" }, { 8193, "tb" }, { 13, "z5" }, { 2, "0y" }, { 1, "yy" }, { 11, "f0" }, { 12, "f7" },
        { 14, "X5" }, { 18, "ii" }, { 8192, "tp" }, { 20, "k0" }, { 35, "kf" }, { 37, "o0" }, { 53, "p0" },
        { 68, "pf" }, { 69, "n0" }, { 84, "nf" }, { 10, "r4" },
        { 0, "00" },    // dismissed
        { 19, "00" }, { 36, "00" }, { 85, "00" }, { 4096, "00" }, { -1, "00" },   // no such item
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.choice);
        auto& e = open ("F0 00 F7");
        // The records are emptied in each round, so the menu count of 1 belongs to this click
        // alone.
        dialogs().records.clear();
        dialogs().answers = { c.choice };

        click (centreOfCell (1), right());

        EXPECT_EQ (dialogs().count ("menu"), 1);
        EXPECT_EQ (dialogs().lastMenu.getNumItems(), e.createInsertMenu().getNumItems());
        EXPECT_EQ (cellTexts (e), juce::StringArray ({ "F0", c.token, "F7" }));
        // A choice that leaves the cell alone must not send a change message either. The call also
        // resets the count for the next round.
        EXPECT_EQ (changesHeard(), juce::String (c.token) != "00" ? 1 : 0);
    }
}

TEST_F (TreskSysExEditorTest, LeftPressesAndPressesBesideTheCellsShowNoMenu)
{
    auto& e = open ("F0 00 F7");
    // Answers are ready although no menu is expected. If one did open, choice 1 would put "yy"
    // into a cell and the formula check would fail too.
    dialogs().answers = { 1, 1, 1 };

    click (centreOfCell (1), left());
    // The only line of cells ends at y = 80, so this point is inside the editor but on no cell.
    click ({ 500, 200 }, right());
    click ({ 500, 200 }, left());

    EXPECT_EQ (dialogs().count ("menu"), 0);
    EXPECT_EQ (e.getSysExFormula(), "F0 00 F7");
}

//==============================================================================
// Manufacturer IDs

TEST_F (TreskSysExEditorTest, TheVendorMenuListsEveryManufacturerFromId1024)
{
    auto& e = open ("F0 F7");
    const auto menu = e.getVendorMenu();
    // Makes sure the list is really loaded; with an empty one the loop below would compare nothing
    // and still pass.
    ASSERT_GT (vendors().getNumChildren(), 100);

    int k = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++k)
    {
        EXPECT_EQ (it.getItem().itemID, 1024 + k);
        EXPECT_EQ (it.getItem().text, vendors().getChild (k).getProperty (TreskIds::name).toString());
    }

    // The loop checks only entries that exist, so this comparison is what catches a menu that ends
    // too early.
    EXPECT_EQ (k, vendors().getNumChildren());

    // The same list hangs under "Vendor ID".
    const auto insertMenu = e.createInsertMenu();
    for (juce::PopupMenu::MenuItemIterator it (insertMenu); it.next();)
        if (it.getItem().text == "Vendor ID")
            EXPECT_EQ (it.getItem().subMenu->getNumItems(), vendors().getNumChildren());
}

TEST_F (TreskSysExEditorTest, AManufacturerIdFillsOneCellOrThreeWhenThereIsRoom)
{
    const int shortId = vendorWithIdLength (2);
    const int longId = vendorWithIdLength (6);
    const auto shortText = vendors().getChild (shortId).getProperty (TreskIds::id).toString();
    const auto longText = vendors().getChild (longId).getProperty (TreskIds::id).toString();

    // A two-character id fills the clicked cell only, chosen from the menu.
    auto& e = open ("F0 01 02 03 F7");
    dialogs().answers = { 1024 + shortId };
    click (centreOfCell (1), right());
    EXPECT_EQ (cellTexts (e), strings ({ "F0", shortText, "02", "03", "F7" }));
    EXPECT_EQ (changesHeard(), 1);

    // A six-character id spreads over the clicked cell and the two after it, one change.
    dialogs().answers = { 1024 + longId };
    // The three pieces replace cells 0 to 2, including the short id just put into cell 1, and
    // leave "03" and "F7" alone. Three cells change, but only one message may arrive.
    click (centreOfCell (0), right());
    EXPECT_EQ (cellTexts (e), strings ({ longText.substring (0, 2), longText.substring (2, 4),
                                         longText.substring (4, 6), "03", "F7" }));
    EXPECT_EQ (changesHeard(), 1);
    EXPECT_EQ (dialogs().count ("async"), 0);

    // On the third cell from the end it just fits.
    auto& f = open ("F0 01 02 03 F7");
    // Cell 2 plus three pieces ends exactly at the fifth and last cell. The choice is applied
    // directly here, without a click or a menu.
    f.applyMenuChoice (*f.getCell (2), 1024 + longId);
    EXPECT_EQ (f.getCell (4)->getText(), longText.substring (4, 6));
    // Called only to deliver and clear the message from this edit, so that the zero expected
    // further down starts from a clean count.
    changesHeard();

    // On cell 4 of 5 there is no room: a warning and no change.
    auto& g = open ("F0 01 02 03 F7");
    dialogs().records.clear();
    dialogs().answers = { 1024 + longId };
    // From cell 3 the id would need cells 3, 4 and 5, but the last one is 4. The id must not be
    // written in part, so the formula stays as it was.
    click (centreOfCell (3), right());
    EXPECT_EQ (g.getSysExFormula(), "F0 01 02 03 F7");
    ASSERT_EQ (dialogs().count ("async"), 1);
    const auto& box = dialogs().records.back();
    EXPECT_EQ (box.title, "WARNING");
    EXPECT_EQ (box.message, "Not enough space to fit a 3 byte vendor ID, add some space.");
    EXPECT_EQ (box.buttons, juce::StringArray ({ "OK" }));
    EXPECT_EQ (changesHeard(), 0);

    // Past the vendor range nothing happens.
    g.applyMenuChoice (*g.getCell (0), 4096);
    // Manufacturer ids run from 1024 to 1024 + count - 1, so this is the first id past the end.
    g.applyMenuChoice (*g.getCell (0), 1024 + vendors().getNumChildren());
    EXPECT_EQ (g.getSysExFormula(), "F0 01 02 03 F7");
    EXPECT_EQ (changesHeard(), 0);
}

//==============================================================================
// Painting

TEST_F (TreskSysExEditorTest, PaintsTheBackgroundTheHeaderBandAndTheRowLines)
{
    auto& e = open ("F0 00 F7");
    const auto image = e.createComponentSnapshot (e.getLocalBounds());

    const auto background = e.findColour (juce::TextEditor::backgroundColourId);
    const auto text = e.findColour (juce::TextEditor::textColourId);

    // The point (600, 200) lies to the right of the row strip and below the cells, so only the
    // background is painted there.
    EXPECT_TRUE (colourNear (image.getPixelAt (600, 200), background)) << describeColour (image.getPixelAt (600, 200));
    // Row 0 covers y = 40 to 47, so this is its lowest line of pixels, where the row line is drawn
    // in the text colour.
    EXPECT_TRUE (colourNear (image.getPixelAt (300, 47), text)) << describeColour (image.getPixelAt (300, 47));

    const auto band = image.getPixelAt (300, 31);
    // The band is a gradient, so each channel is checked against a range, widened by 2 at both
    // ends for rounding, and not against one exact colour.
    for (const auto channel : { band.getRed(), band.getGreen(), band.getBlue() })
    {
        EXPECT_GE ((int) channel, 0x76 - 2) << describeColour (band);
        EXPECT_LE ((int) channel, 0xd6 + 2) << describeColour (band);
    }

    // The band is lighter at its top than at its bottom.
    EXPECT_GT (image.getPixelAt (300, 29).getBrightness(), image.getPixelAt (300, 31).getBrightness());
}
