/*
 * Checks how a text pane wraps, hit-tests, scrolls, selects, paints and splices text. The tests
 * append coloured runs with add, then ask for the character at a point or the bounds of a range.
 * Points are counted in rows and columns of a 16 pixel monospaced font, so expected indices can be
 * worked out by hand. Where hand-made numbers are not enough, a juce::TextEditor or a newly built
 * pane with the same text and size serves as the reference. Copying and menus go through the
 * scripted clipboard and dialogs, which the fixture empties before a test starts.
 */
#include <gtest/gtest.h>

#include "TreskScriptedClipboard.h"
#include "TreskScriptedDialogs.h"
#include "TreskSyntheticMouse.h"

#include "lua_editor/TreskTextEditor.h"

namespace
{
    // Text starts 1 pixel of border and 4 of indent in from the top left.
    constexpr int textLeft = 5, textTop = 5;

    // Monospaced, so that a column becomes an x position by plain multiplication. The default
    // height of 16 is the row height that paneTestCell and the expected text heights count with;
    // changing one means changing the others.
    juce::Font paneTestFont (float height = 16.0f, int style = juce::Font::plain)
    {
        return juce::Font (juce::Font::getDefaultMonospacedFontName(), height, style);
    }

    // Kept as a float: rounding the width of one character would add up to a visible error after
    // twenty or thirty columns.
    float paneTestCharWidth() { return paneTestFont().getStringWidthFloat ("x"); }

    /** A pane width whose rows hold that many characters of the test font. */
    int paneWidthForChars (int count)
    {
        // 1 + 3 of border, 4 of indent, 2 kept at the right edge.
        return (int) std::ceil ((float) count * paneTestCharWidth() + 0.5f) + 10;
    }

    /** The point in the middle of a character cell, counted in rows and columns. */
    juce::Point<int> paneTestCell (int row, float column)
    {
        // Vertically the point is in mid-row: row 1 gives 5 + 16 + 8 = 29. Horizontally it is
        // where the column says, so 2.25 lies a quarter of the way into the third character.
        return { textLeft + juce::roundToInt (column * paneTestCharWidth()), textTop + row * 16 + 8 };
    }

    // The cast to a reference throws if another clipboard is installed, so a test cannot go on and
    // overwrite the user's clipboard.
    TreskScriptedClipboard& paneTestClipboard() { return dynamic_cast<TreskScriptedClipboard&> (TreskClipboard::get()); }

    // Looks for one pixel within 23 of the wanted value in red, green and blue, because smoothed
    // glyph edges and blending seldom give the exact colour. For pure red, (240, 10, 10) counts
    // and (230, 0, 0) does not.
    bool paneShowsColour (juce::Component& c, juce::Colour colour)
    {
        const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                if (std::abs (p.getRed() - colour.getRed()) < 24 && std::abs (p.getGreen() - colour.getGreen()) < 24
                    && std::abs (p.getBlue() - colour.getBlue()) < 24)
                    return true;
            }
        return false;
    }
}

// Holds a fresh pane for a test, 400 by 200 pixels with black text on white. The white background
// matters to the test that looks for the blended highlight colour.
class TreskTextEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pane.setFont (paneTestFont());
        pane.setColour (juce::TextEditor::textColourId, juce::Colours::black);
        pane.setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);
        pane.setSize (400, 200);
        // The clipboard and dialogs are reached through static getters and outlast a single test,
        // so leftovers of the test before are removed here.
        paneTestClipboard().text.clear();
        TreskScriptedDialogs::get().records.clear();
        TreskScriptedDialogs::get().answers.clear();
    }

    // Appends a run with its own font and colour. Moving the caret to the end first makes it an
    // append wherever an earlier step left the caret.
    void add (const juce::String& text, juce::Colour colour = juce::Colours::black, juce::Font font = paneTestFont())
    {
        pane.moveCaretToEnd();
        pane.insertText (text, font, colour);
    }

    int indexAt (juce::Point<int> p) const { return pane.getTextIndexAt (p.x, p.y); }

    // In the pane's own coordinates, so text scrolled off the top has a negative y. A range over
    // several rows gives the one rectangle around them.
    juce::Rectangle<int> boundsOf (int start, int end) const { return pane.getTextBounds ({ start, end }).getBounds(); }

    TreskTextEditor pane { "Output" };
};

TEST_F (TreskTextEditorTest, WrapsWordsAndFindsCharactersAtPoints)
{
    struct Case
    {
        const char* text;
        // Turned into a pixel width by paneWidthForChars, so the wrap points do not depend on
        // which monospaced font the machine has.
        int charsPerRow;
        int rows;                 // laid out, a trailing line break adding an empty one
        int row;                  // a point on this row, at this column ...
        float column;
        int index;                // ... is on this character
    };

    // In the first case "alpha beta " fills 11 of 12 columns and "gamma" does not fit, so row 1
    // starts at index 11 and column 2 is 11 + 2 = 13. The 26 letters at 10 per row start rows at
    // 0, 10 and 20, which makes column 2 of row 2 index 22.
    const Case cases[] = {
        // Words move to the next row whole.
        { "alpha beta gamma delta", 12, 2, 1, 2.25f, 13 },
        { "alpha beta gamma delta", 12, 2, 0, 7.25f, 7 },
        { "alpha beta gamma delta", 40, 1, 0, 13.25f, 13 },
        // A word longer than a row is broken.
        { "abcdefghijklmnopqrstuvwxyz", 10, 3, 2, 2.25f, 22 },
        { "ab abcdefghijklmnopqrstuvwxyz", 10, 4, 1, 0.25f, 3 },
        // An empty first line, then text.
        { "\nsecond line", 40, 2, 0, 3.0f, 0 },
        { "\nsecond line", 40, 2, 1, 1.25f, 2 },
        // Right of a line's end: its line break; past the last row: the end.
        { "short\nlonger line", 40, 2, 0, 20.0f, 5 },
        { "short\nlonger line", 40, 2, 1, 30.0f, 17 },
        { "short\nlonger line", 40, 2, 5, 1.0f, 17 },
        { "ends with a break\n", 40, 2, 1, 1.0f, 18 },
        // Long white space stays at the end of its row.
        { "a                                b", 12, 2, 1, 0.25f, 33 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text) + " / " + juce::String (c.charsPerRow));
        pane.clear();
        // 400 pixels are more than the tallest case needs, so nothing scrolls and row 0 stays at
        // the top.
        pane.setSize (paneWidthForChars (c.charsPerRow), 400);
        add (c.text);

        EXPECT_EQ (pane.getText(), c.text);
        // Rows of 16 plus a fixed 4: two rows give 36.
        EXPECT_EQ (pane.getTextHeight(), c.rows * 16 + 4);
        EXPECT_EQ (indexAt (paneTestCell (c.row, c.column)), c.index);

        // The framework's own editor finds the same characters at the same points.
        juce::TextEditor framework;
        framework.setMultiLine (true, true);
        framework.setReadOnly (true);
        framework.setFont (paneTestFont());
        framework.setSize (pane.getWidth(), pane.getHeight());
        framework.insertTextAtCaret (c.text);

        // Goes up to two columns past the nominal row width, so points right of the text are
        // compared too.
        for (int row = 0; row < c.rows; ++row)
            for (float column = 0.25f; column < (float) c.charsPerRow + 2.0f; column += 1.0f)
            {
                const auto p = paneTestCell (row, column);
                EXPECT_EQ (indexAt (p), framework.getTextIndexAt (p.x, p.y)) << "row " << row << " column " << column;
            }
    }
}

TEST_F (TreskTextEditorTest, ColouredRunsWrapAsInTheFrameworkEditor)
{
    // Result lines: runs in turn black and blue, words split across runs.
    const char* runs[] = { "Method: ", "method_12", "\tline: ", "7", "\tstart: ", "120", "\tend: ", "126",
                           "\n", "Method: ", "a", "b", "c", "\tline: 1", "\n" };

    // At 6 columns not even the seven characters of "Method:" fit on a row, so breaks inside a
    // word are covered as well as breaks between words.
    for (const int charsPerRow : { 6, 11, 20, 45 })
    {
        SCOPED_TRACE (charsPerRow);
        pane.clear();
        pane.setSize (paneWidthForChars (charsPerRow), 600);

        juce::TextEditor framework;
        framework.setMultiLine (true, true);
        framework.setReadOnly (true);
        framework.setFont (paneTestFont());
        framework.setSize (pane.getWidth(), pane.getHeight());
        // The images are compared pixel by pixel below, so background and outline must match as
        // well as the text.
        for (auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId })
            framework.setColour (id, pane.findColour (id));

        // The colour alternates by array entry, line breaks included: the first "Method: " is
        // entry 0 and black, the second is entry 9 and blue.
        bool blue = false;
        for (auto* run : runs)
        {
            const auto colour = blue ? juce::Colours::blue : juce::Colours::black;
            add (run, colour);
            // The framework editor uses this colour only for text inserted afterwards, so it has
            // to be set before the run goes in.
            framework.setColour (juce::TextEditor::textColourId, colour);
            framework.insertTextAtCaret (run);
            blue = ! blue;
        }

        ASSERT_EQ (pane.getText(), framework.getText());
        // The text height formula turned round: 36 pixels give (36 - 4) / 16 = 2 rows.
        const int rows = (pane.getTextHeight() - 4) / 16;
        // Half steps probe a cell at a quarter and at three quarters of its width, so rounding to
        // the nearest character and cutting off would give different answers.
        for (int row = 0; row < rows; ++row)
            for (float column = 0.25f; column < (float) charsPerRow + 2.0f; column += 0.5f)
            {
                const auto p = paneTestCell (row, column);
                EXPECT_EQ (indexAt (p), framework.getTextIndexAt (p.x, p.y)) << "row " << row << " column " << column;
            }

        // And both paint the same pixels.
        const auto ours = pane.createComponentSnapshot (pane.getLocalBounds(), true, 1.0f);
        const auto theirs = framework.createComponentSnapshot (framework.getLocalBounds(), true, 1.0f);
        int differing = 0;
        for (int y = 0; y < ours.getHeight(); ++y)
            for (int x = 0; x < ours.getWidth(); ++x)
                differing += ours.getPixelAt (x, y) != theirs.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0);
    }
}

TEST_F (TreskTextEditorTest, ScrollsToTheLastRowAndPaintsIt)
{
    // The 201 rows added below need 201 * 16 + 4 = 3220 pixels, far more than the 100 there are.
    pane.setSize (300, 100);

    for (int i = 0; i < 200; ++i)
        add ("line " + juce::String (i) + "\n");
    // The only red run, so red found in the snapshot must come from this row.
    add ("last", juce::Colour (0xffff0000));

    const int last = pane.getText().indexOf ("last");
    // The range is half open and covers four cells. Its centre is where the second cell meets the
    // third, hence the index last + 2 below.
    const auto lastBounds = boundsOf (last, last + 4);
    EXPECT_TRUE (pane.getLocalBounds().contains (lastBounds)) << lastBounds.toString();
    EXPECT_LT (boundsOf (0, 4).getY(), 0);

    // The point on the last row finds it, and it is what is painted.
    EXPECT_EQ (indexAt (lastBounds.getCentre()), last + 2);
    EXPECT_TRUE (paneShowsColour (pane, juce::Colour (0xffff0000)));

    // A break at the end scrolls to the empty line after it.
    add ("\n");
    // Leaves room for one more 16 pixel row under "last", which must have moved up for it.
    EXPECT_LE (boundsOf (last, last + 4).getBottom() + 16, pane.getHeight());
}

TEST_F (TreskTextEditorTest, WidthChangeLaysOutAgainAsIfNew)
{
    const auto text = juce::String ("one two three four five six seven eight nine ten eleven twelve\n")
                    + "thirteen fourteen fifteen\nsixteen";
    // Taken from the start, middle and end of lines. indexOf returns the first match, so "six" is
    // the word in the first line and not the beginning of "sixteen".
    const juce::StringArray words = { "one", "six", "twelve", "fourteen", "sixteen" };

    pane.setSize (paneWidthForChars (10), 400);
    add (text);
    const int narrowHeight = pane.getTextHeight();

    pane.setSize (paneWidthForChars (30), 400);
    EXPECT_EQ (pane.getText(), text);
    EXPECT_LT (pane.getTextHeight(), narrowHeight);

    // Has the final width from the start, so a row break that the first pane kept from its narrow
    // layout would show up as a difference.
    TreskTextEditor fresh ("fresh");
    fresh.setFont (paneTestFont());
    fresh.setSize (pane.getWidth(), pane.getHeight());
    fresh.insertText (text, paneTestFont(), juce::Colours::black);
    EXPECT_EQ (pane.getTextHeight(), fresh.getTextHeight());

    for (const auto& word : words)
    {
        SCOPED_TRACE (word);
        const int at = text.indexOf (word);
        const auto bounds = boundsOf (at, at + word.length());
        EXPECT_EQ (bounds, fresh.getTextBounds ({ at, at + word.length() }).getBounds());
        // One pixel in from the corner, so the point is inside the word's first character and not
        // on its edge.
        EXPECT_EQ (indexAt (bounds.getTopLeft().translated (1, 1)), at);
    }
}

TEST_F (TreskTextEditorTest, SelectionCopiesThroughTheClipboard)
{
    add ("first line\nsecond line\n");
    auto& dialogs = TreskScriptedDialogs::get();

    // A drag from "line" of the first row into "second".
    pane.mouseDown (treskMouseEvent (pane, paneTestCell (0, 6.25f).toFloat()));
    pane.mouseDrag (treskMouseEvent (pane, paneTestCell (1, 3.25f).toFloat()));
    pane.mouseUp (treskMouseEvent (pane, paneTestCell (1, 3.25f).toFloat()));
    // Column 6 of row 0 is index 6, the "l" of "line". Row 1 starts at index 11, so column 3 there
    // is 14, and the selection ends before that character.
    EXPECT_EQ (pane.getHighlightedRegion(), juce::Range<int> (6, 14));

    EXPECT_TRUE (pane.keyPressed (juce::KeyPress ('c', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (paneTestClipboard().text, "line\nsec");

    // Painted in the highlight colour.
    pane.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff00ff00));
    // Half way between the green highlight and the white background: red and blue come to about (0
    // + 255) / 2, which is 0x80.
    EXPECT_TRUE (paneShowsColour (pane, juce::Colour (0xff80ff80)));

    EXPECT_TRUE (pane.keyPressed (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE (pane.keyPressed (juce::KeyPress ('c', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (paneTestClipboard().text, "first line\nsecond line\n");
    // False means the pane did not use the key: there is no cutting from it.
    EXPECT_FALSE (pane.keyPressed (juce::KeyPress ('x', juce::ModifierKeys::ctrlModifier, 0)));

    // An insert drops the selection; copying nothing leaves the clipboard.
    add ("more");
    EXPECT_TRUE (pane.getHighlightedRegion().isEmpty());
    // A known text, so that a copy writing an empty string would be noticed.
    paneTestClipboard().text = "kept";
    pane.copy();
    EXPECT_EQ (paneTestClipboard().text, "kept");

    // The right-click menu: "Copy" only with a selection, "Select All".
    auto rightClick = [this]
    {
        pane.mouseDown (treskMouseEvent (pane, paneTestCell (0, 1.0f).toFloat(), 1, juce::ModifierKeys::rightButtonModifier));
    };

    // Queued before the click, because the menu is shown and answered within mouseDown; the checks
    // follow without pumping messages. Answer 2 picks "Select All" and 1 picks "Copy".
    dialogs.answers = { 2 };
    rightClick();
    ASSERT_EQ (dialogs.records.size(), 1u);
    EXPECT_EQ (dialogs.records[0].kind, "menu");
    EXPECT_EQ (dialogs.records[0].menuItems, juce::StringArray ({ "Copy", "Select All" }));
    // The first item is "Copy". It was disabled when the menu was built, before the answer
    // selected the text.
    juce::PopupMenu::MenuItemIterator items (dialogs.lastMenu);
    ASSERT_TRUE (items.next());
    EXPECT_FALSE (items.getItem().isEnabled);
    EXPECT_EQ (pane.getHighlightedRegion(), juce::Range<int> (0, pane.getTotalNumChars()));

    // The selection made by the previous menu must survive this right click, or "Copy" would have
    // nothing to take.
    dialogs.answers = { 1 };
    rightClick();
    EXPECT_EQ (paneTestClipboard().text, "first line\nsecond line\nmore");
    juce::PopupMenu::MenuItemIterator again (dialogs.lastMenu);
    ASSERT_TRUE (again.next());
    EXPECT_TRUE (again.getItem().isEnabled);
}

TEST_F (TreskTextEditorTest, ClearEmptiesTextRowsAndSelection)
{
    // Only 60 pixels high, so that the pane is scrolled far down and has a selection when it is
    // cleared.
    pane.setSize (300, 60);
    for (int i = 0; i < 50; ++i)
        add ("some text to scroll\n");
    pane.selectAll();

    pane.clear();
    EXPECT_EQ (pane.getText(), "");
    EXPECT_EQ (pane.getTotalNumChars(), 0);
    EXPECT_TRUE (pane.getHighlightedRegion().isEmpty());
    // An empty pane still counts one empty row.
    EXPECT_EQ (pane.getTextHeight(), 16 + 4);
    EXPECT_EQ (indexAt (paneTestCell (0, 2.0f)), 0);
    // Positions beyond the emptied text give an empty result, not remains of the old rows.
    EXPECT_EQ (pane.getLineAt (3), "");
    EXPECT_TRUE (pane.getTextBounds ({ 0, 10 }).isEmpty());

    // What comes next starts at the top again.
    add ("again");
    EXPECT_EQ (pane.getText(), "again");
    // Shows that the scroll position was reset along with the text.
    EXPECT_EQ (boundsOf (0, 5).getY(), textTop);
    EXPECT_EQ (indexAt (paneTestCell (0, 2.25f)), 2);
}

TEST_F (TreskTextEditorTest, RowsAreAsHighAsTheirTallestFont)
{
    struct Case
    {
        juce::Font second;
        // Expected height of the row that "plain " shares with the second font.
        float height;
    };

    const Case cases[] = {
        { paneTestFont (16.0f), 16.0f },
        { paneTestFont (16.0f, juce::Font::bold), 16.0f },
        { paneTestFont (24.0f), 24.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.second.toString());
        pane.clear();
        add ("plain ");
        add ("other\n", juce::Colours::blue, c.second);
        add ("next");

        // Bounds span the whole row, so next to the 24 pixel font even the 16 pixel "plain" is 24
        // high.
        EXPECT_EQ (boundsOf (0, 5).getHeight(), juce::roundToInt (c.height));
        EXPECT_EQ (boundsOf (6, 11).getHeight(), juce::roundToInt (c.height));

        // The row after starts below it and has its own height.
        const auto next = boundsOf (12, 16);
        EXPECT_EQ (next.getY(), textTop + juce::roundToInt (c.height));
        EXPECT_EQ (next.getHeight(), 16);
        // With the 24 pixel font this is 24 + 16 + 4 = 44.
        EXPECT_EQ (pane.getTextHeight(), juce::roundToInt (c.height) + 16 + 4);
    }
}

TEST_F (TreskTextEditorTest, ClicksOnTheTextLandOnThePaneItself)
{
    // So that mouse listeners of the pane (the edit area's double click) get them.
    pane.setSize (300, 60);
    // getComponentAt finds nothing in an invisible component, and a new component starts out
    // invisible.
    pane.setVisible (true);
    for (int i = 0; i < 20; ++i)
        add ("row " + juce::String (i) + "\n");

    // A child component lying over the text would be returned here in place of the pane, and would
    // take the click.
    EXPECT_EQ (pane.getComponentAt (20, 20), &pane);
    EXPECT_EQ (pane.getComponentAt (textLeft, textTop), &pane);
}

TEST_F (TreskTextEditorTest, InsertAwayFromTheEndReplacesTheSelection)
{
    add ("abc", juce::Colours::black);
    add ("def", juce::Colours::red);

    pane.moveCaretToTop (false);
    pane.insertTextAtCaret ("X");
    EXPECT_EQ (pane.getText(), "Xabcdef");
    EXPECT_EQ (pane.getCaretPosition(), 1);

    // Takes "bcd" out of "Xabcdef", which crosses from the black run into the red one, so both
    // runs have to be cut.
    pane.setHighlightedRegion ({ 2, 5 });
    pane.insertTextAtCaret ("--");
    EXPECT_EQ (pane.getText(), "Xa--ef");
    EXPECT_EQ (pane.getLineAt (4), "Xa--ef");
    EXPECT_EQ (indexAt (paneTestCell (0, 3.25f)), 3);

    // Appending again after a splice.
    pane.moveCaretToEnd();
    pane.insertTextAtCaret ("\nnext");
    EXPECT_EQ (pane.getText(), "Xa--ef\nnext");
    // "Xa--ef" and its line break take indices 0 to 6, so row 1 starts at 7 and column 1 is 8.
    EXPECT_EQ (indexAt (paneTestCell (1, 1.25f)), 8);
}
