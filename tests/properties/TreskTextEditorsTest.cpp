/*
 * Tests the rows that edit text, show timestamps and edit numbers, from the framework widget
 * inside the row down to the value stored in the tree. A test sets a property, builds its row,
 * types, drags or moves the focus, and then checks the shown value, the stored value with its
 * type, and the number of undo steps. Changes travel between tree and widget through the message
 * loop, so the helpers run it after an action and the tests wait for it after a change from
 * outside. The last test also sends a typed number through the panel's file forms and back.
 */
#include "TreskPropertyEditorsFixture.h"

#include "properties/TreskSliderPropertyComponent.h"
#include "properties/TreskTextPropertyComponent.h"
#include "properties/TreskTimestampProperty.h"

#include "TreskSyntheticMouse.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

// Text, timestamp and number rows.

namespace
{
    /** A key on the editor; it tells its listeners of Return and Escape later. */
    void press (juce::TextEditor& editor, int key)
    {
        editor.keyPressed (juce::KeyPress (key));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    }

    /** Sets TZ for the length of a scope. */
    struct ScopedTimeZone
    {
        // The old value is copied at once, because the pointer from getenv may no longer be valid
        // after setenv.
        explicit ScopedTimeZone (const char* zone)
        {
            if (auto* old = std::getenv ("TZ"))
                previous = old;
            setenv ("TZ", zone, 1);
            // Makes the C library read TZ again; without it, local times could still be worked out
            // in the former zone.
            tzset();
        }

        ~ScopedTimeZone()
        {
            // The text stays empty when TZ was not set, and then the variable is removed instead
            // of being set to nothing.
            if (previous.empty())
                unsetenv ("TZ");
            else
                setenv ("TZ", previous.c_str(), 1);
            tzset();
        }

        std::string previous;
    };
}

class TreskTextRowTest : public TreskPropertyEditorsTest
{
protected:
    TreskTextPropLabel& labelOf (TreskPropertyComponent& r)
    {
        return childOf<TreskTextPropertyComponent> (r).getLabel();
    }

    /** Opens the label's editor as a click does (a click off the desktop
        lands nowhere). */
    juce::TextEditor& startEditing (TreskTextPropLabel& label)
    {
        // showEditor opens the editor whatever the click settings are, so that a click would open
        // it has to be checked separately.
        EXPECT_TRUE (label.isEditableOnSingleClick());
        label.showEditor();
        auto* editor = label.getCurrentTextEditor();
        // An ASSERT would not compile in a function that returns a value, so a missing editor is
        // only reported here.
        EXPECT_NE (editor, nullptr);
        return *editor;
    }

    /** The editor tells its listeners, the label among them, that the focus went. */
    static void loseFocus (juce::TextEditor& editor)
    {
        // The call goes through the Component base, and virtual dispatch still reaches the text
        // editor's own handler. The loop then delivers what the handler posted.
        static_cast<juce::Component&> (editor).focusLost (juce::Component::focusChangedByMouseClick);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    }
};

TEST_F (TreskTextRowTest, TypingAndReturnStoreTheTextInOneStep)
{
    // Cleared before the row is built, so a step made by building it would be counted as well.
    clearUndo();
    auto r = row (TreskIds::panelAuthorName);
    auto& label = labelOf (*r);

    auto& editor = startEditing (label);
    editor.insertTextAtCaret ("abc");
    press (editor, juce::KeyPress::returnKey);

    EXPECT_EQ (tree[TreskIds::panelAuthorName].toString(), "abc");
    EXPECT_EQ (label.getCurrentTextEditor(), nullptr);
    EXPECT_EQ (undoSteps().size(), 1);

    // Escape drops the edit.
    auto& again = startEditing (label);
    again.setText ("xyz", false);   // typed, with no change message yet
    press (again, juce::KeyPress::escapeKey);
    EXPECT_EQ (tree[TreskIds::panelAuthorName].toString(), "abc");
    EXPECT_EQ (label.getText(), "abc");
    EXPECT_EQ (undoSteps().size(), 1);

    // Losing the focus keeps it.
    auto& third = startEditing (label);
    third.setText ("kept", false);
    loseFocus (third);
    EXPECT_EQ (tree[TreskIds::panelAuthorName].toString(), "kept");
    // One step for "abc" and one for "kept"; the escaped edit in between added none.
    EXPECT_EQ (undoSteps().size(), 2);
}

TEST_F (TreskTextRowTest, MultiLineRowsTakeReturnAsALineBreakAndSitTopLeft)
{
    auto r = row (TreskIds::uiLabelText);
    auto& label = labelOf (*r);
    EXPECT_EQ (label.getJustificationType(), juce::Justification::topLeft);
    // The row is a temporary that lives to the end of this statement, so its label must not be
    // kept for later use.
    EXPECT_EQ (labelOf (*row (TreskIds::panelAuthorName)).getJustificationType(), juce::Justification::centredLeft);

    auto& editor = startEditing (label);
    EXPECT_TRUE (editor.isMultiLine());
    EXPECT_EQ (editor.getJustificationType(), juce::Justification::topLeft);
    editor.insertTextAtCaret ("one");
    // In a multi-line editor Return is text and does not close the editor. The text reaches the
    // tree only when the focus is lost below.
    editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    editor.insertTextAtCaret ("two");
    EXPECT_NE (label.getCurrentTextEditor(), nullptr);

    loseFocus (editor);
    EXPECT_EQ (tree[TreskIds::uiLabelText].toString(), "one\ntwo");
}

TEST_F (TreskTextRowTest, TypedTextIsCutAtTheKindsLimitButACodeSetTextShowsWhole)
{
    struct Case { juce::Identifier id; int limit; };
    const Case cases[] =
    {
        { TreskIds::panelAuthorName, 1024 },     // Text
        { TreskIds::panelAuthorDesc, 8192 },     // MultiLineSmall
        { TreskIds::uiLabelText, 32768 },        // MultiLine
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.id.toString());
        // Each kind starts from an empty text, so the characters counted below are only the
        // inserted ones.
        tree.removeAllProperties (nullptr);
        auto r = row (c.id);
        auto& label = labelOf (*r);

        auto& editor = startEditing (label);
        // Words, not one endless word: the framework lays out a word longer
        // than a line in time that grows with the square of its length.
        editor.insertTextAtCaret (juce::String::repeatedString ("word ", c.limit / 5 + 10));
        // The inserted text is longer than the limit in each case. For 1024 it is 1024 / 5 + 10 =
        // 214 words of five characters, 1070 in all, of which the first 1024 stay.
        EXPECT_EQ (editor.getTotalNumChars(), c.limit);
        loseFocus (editor);
        EXPECT_EQ (tree[c.id].toString().length(), c.limit);

        const auto longer = juce::String::repeatedString ("long ", c.limit / 5 + 20);
        // Set in the tree and not typed, so the limit does not apply: for 1024 the text has 224 *
        // 5 = 1120 characters and the label must show them all. The label learns of it through the
        // message loop, hence the wait.
        tree.setProperty (c.id, longer, nullptr);
        ASSERT_TRUE (pumpUntil ([&] { return label.getText() == longer; }));
    }
}

TEST_F (TreskTextRowTest, AMultiLineEditorWrapsUnlessAWordOfTheTextWouldTakeLong)
{
    // The framework breaks a word wider than the editor in time that grows
    // with the square of the word: past the bound the text shows unwrapped.
    struct Case { juce::String text; bool wraps; };
    // The length of the longest word decides, not that of the text: 200 short words wrap, a single
    // word of 1024 characters still wraps, and one of 1025 does not.
    const Case cases[] =
    {
        { juce::String::repeatedString ("word ", 200), true },
        { juce::String::repeatedString ("x", 1024),    true },
        { juce::String::repeatedString ("x", 1025),    false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.length());
        tree.setProperty (TreskIds::uiLabelText, c.text, nullptr);
        auto r = row (TreskIds::uiLabelText);
        auto& editor = startEditing (labelOf (*r));
        EXPECT_EQ (editor.getText(), c.text);
        // The texts hold no line breaks, so a height of more than two lines can come only from
        // wrapping. The comparison itself is the value checked against the flag.
        EXPECT_EQ (editor.getTextHeight() > 2 * editor.getFont().getHeight(), c.wraps);
    }
}

TEST_F (TreskTextRowTest, AnEditorSelectsAllOfATextOnlyWhereItDrawsTheSelectionInBoundedWork)
{
    // The framework draws a selection as one rectangle per word, each merged
    // with every one before it: a combo of 100,000 entries, selected whole
    // as a click opens its editor, held the program for minutes at a paint.
    const auto bound = TreskTextPropLabel::maxWordsSelectedWhole;
    // commandModifier is Ctrl on Windows and Linux and Cmd on macOS, so this is the usual shortcut
    // on each.
    const auto selectAll = juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0);

    // Tries the largest number of words that may be selected whole, and one more.
    for (int words : { bound, bound + 1 })
    {
        SCOPED_TRACE (words);
        // Each repetition is one word of two characters, so the text is twice as long as its count
        // of words.
        const auto text = juce::String::repeatedString ("w\n", words);
        tree.setProperty (TreskIds::uiComboContent, text, nullptr);
        auto r = row (TreskIds::uiComboContent);
        auto& editor = startEditing (labelOf (*r));

        const int selected = words <= bound ? text.length() : 0;
        // Opening the editor selects the whole text up to the bound, and nothing beyond it.
        EXPECT_EQ (editor.getHighlightedRegion().getLength(), selected);
        // Drops the selection made on opening, so that the next check measures the shortcut alone.
        editor.setHighlightedRegion ({});
        editor.keyPressed (selectAll);
        EXPECT_EQ (editor.getHighlightedRegion().getLength(), selected);

        // The text is edited as any other.
        editor.setCaretPosition (0);
        // Moving the caret has dropped the selection, so this inserts at the front and does not
        // replace the text.
        editor.insertTextAtCaret ("first\n");
        loseFocus (editor);
        EXPECT_EQ (tree[TreskIds::uiComboContent].toString(), "first\n" + text);
    }

    // Every other way to select a text: a selection of more words than the
    // bound shrinks to the caret, one of fewer stays. Words cut where the
    // selection is read in pieces count once.
    const auto below = juce::Point<float> (2.0f, 1.0e6f);
    // A click with Shift held extends the selection from the caret to the point clicked.
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    struct Way { const char* name; std::function<void (juce::TextEditor&)> select; };
    const Way ways[] = {
        { "Ctrl+Shift+End", [] (juce::TextEditor& e)
          { e.keyPressed (juce::KeyPress (juce::KeyPress::endKey, juce::ModifierKeys::commandModifier
                                                                  | juce::ModifierKeys::shiftModifier, 0)); } },
        { "Select All in the menu", [] (juce::TextEditor& e)
          { e.performPopupMenuAction (juce::StandardApplicationCommandIDs::selectAll); } },
        { "four clicks", [] (juce::TextEditor& e) { e.mouseDoubleClick (treskMouseEvent (e, { 2.0f, 2.0f }, 4)); } },
        { "a drag", [below] (juce::TextEditor& e)
          {
              // The press at the top sets where the selection starts, and the drag to a point far
              // below the last line carries it to the end of the text.
              e.mouseDown (treskMouseEvent (e, { 2.0f, 2.0f }));
              e.mouseDrag (treskMouseEvent (e, below));
          } },
        { "a shift-click", [below, shift] (juce::TextEditor& e) { e.mouseDown (treskMouseEvent (e, below, 1, shift)); } },
    };

    struct Text { juce::String text; bool whole; };
    // The first two texts hold exactly as many words as the bound, with 1 and 23 letters each. If
    // the parts of a word cut between two pieces were counted separately, the longer one would
    // pass the bound and lose its selection.
    for (const auto& t : { Text { juce::String::repeatedString ("w\n", bound), true },
                           Text { juce::String::repeatedString ("abcdefghijklmnopqrstuvw\n", bound), true },
                           Text { juce::String::repeatedString ("w\n", bound + 1), false } })
    {
        tree.setProperty (TreskIds::uiComboContent, t.text, nullptr);
        auto r = row (TreskIds::uiComboContent);
        auto& editor = startEditing (labelOf (*r));

        for (const auto& way : ways)
        {
            SCOPED_TRACE (juce::String (way.name) + ", " + juce::String (t.text.length()) + " characters");
            // Drops the selection left by the previous way and puts the caret at the start, from
            // which Ctrl+Shift+End and the shift-click select.
            editor.setCaretPosition (0);
            way.select (editor);
            EXPECT_EQ (editor.getHighlightedRegion().getLength(), t.whole ? t.text.length() : 0);
        }

        loseFocus (editor);
        // Selecting and then losing the focus must leave the stored text as it was.
        EXPECT_EQ (tree[TreskIds::uiComboContent].toString(), t.text);
    }
}

TEST_F (TreskTextRowTest, AChangeMadeElsewhereShowsWithoutARefresh)
{
    auto r = row (TreskIds::panelAuthorName);
    auto& label = labelOf (*r);
    // Only the tree is touched and the row is not refreshed, so the label has to follow the
    // property itself. That happens through the message loop, hence the wait.
    tree.setProperty (TreskIds::panelAuthorName, "from a script", nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return label.getText() == "from a script"; }));
}

TEST_F (TreskTextRowTest, LegibilityDecidesTheColours)
{
    auto& lf = juce::LookAndFeel::getDefaultLookAndFeel();

    // The setting is made before the row is built, and the second half of the test builds a new
    // row for the other setting.
    manager->getManagerTree().setProperty (TreskIds::treskPropertyLineImprovedLegibility, true, nullptr);
    auto legible = row (TreskIds::panelAuthorName);
    auto& label = labelOf (*legible);
    EXPECT_EQ (label.findColour (juce::Label::backgroundColourId), juce::Colour (0xfffffefa));
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xff000000));
    auto& editor = startEditing (label);
    EXPECT_EQ (editor.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xffffffff));
    EXPECT_EQ (editor.findColour (juce::TextEditor::textColourId), juce::Colour (0xff000000));
    EXPECT_EQ (editor.findColour (juce::TextEditor::highlightColourId), juce::Colour (0xfff5f5f5));

    manager->getManagerTree().setProperty (TreskIds::treskPropertyLineImprovedLegibility, false, nullptr);
    auto plain = row (TreskIds::panelAuthorName);
    auto& plainLabel = labelOf (*plain);
    // The expected colours are taken from the current look and feel, so the plain row is held to
    // the theme's slider colours and not to fixed values.
    const auto sliderBackground = lf.findColour (juce::Slider::backgroundColourId);
    EXPECT_EQ (plainLabel.findColour (juce::Label::backgroundColourId), sliderBackground);
    EXPECT_EQ (plainLabel.findColour (juce::Label::textColourId), lf.findColour (juce::Slider::textBoxTextColourId));
    // The cast picks the overload that takes alpha from 0 to 255; 178 is about 70 percent opaque.
    EXPECT_EQ (plainLabel.findColour (juce::Label::backgroundWhenEditingColourId), sliderBackground.withAlpha ((juce::uint8) 178));
    EXPECT_EQ (plainLabel.findColour (juce::Label::outlineColourId), lf.findColour (juce::Slider::textBoxOutlineColourId));
}

TEST_F (TreskTextRowTest, ThePassCodeRowPaintsNoCharacterOfItsText)
{
    auto paintWith = [&] (const juce::String& text)
    {
        tree.setProperty (TreskIds::panelCertificateWinPassCode, text, nullptr);
        auto r = row (TreskIds::panelCertificateWinPassCode);
        auto& editor = childOf<TreskTextPropertyComponent> (*r);
        // The label holds the real text, so the masking happens in painting alone and the stored
        // pass code is not altered.
        EXPECT_EQ (editor.getLabel().getText(), text);
        return snapshot (editor);
    };

    // Both texts have six characters, but of very different shapes and widths. Identical pictures
    // therefore mean that no glyph and no text width shows through.
    const auto first = paintWith ("AAAAAA");
    const auto second = paintWith ("WMWMWM");
    // The picture of an empty row is the reference that tells a painted mask from one that draws
    // nothing.
    const auto empty = paintWith ("");

    int differing = 0, marked = 0;
    for (int y = 0; y < first.getHeight(); ++y)
        for (int x = 0; x < first.getWidth(); ++x)
        {
            differing += first.getPixelAt (x, y) != second.getPixelAt (x, y) ? 1 : 0;
            marked += first.getPixelAt (x, y) != empty.getPixelAt (x, y) ? 1 : 0;
        }

    EXPECT_EQ (differing, 0);
    EXPECT_GT (marked, 0);   // the mask shows that something is there

    // Its editor hides the text too, so nothing can be copied out of it.
    auto r = row (TreskIds::panelCertificateWinPassCode);
    auto& editor = startEditing (labelOf (*r));
    EXPECT_NE (editor.getPasswordCharacter(), 0);
}

//==============================================================================
TEST_F (TreskPropertyEditorsTest, TimestampsShowTheLocalDateOfTheirMilliseconds)
{
    // The rows show local time, so the expected dates hold only in a fixed zone. The former zone
    // returns when the test ends.
    ScopedTimeZone utc ("UTC");

    struct Case { juce::var stored; const char* shown; };
    // Milliseconds are cut to whole seconds towards zero: 1999 gives second 1, and -1999 gives
    // second -1, which is 23:59:59 of the day before and not 23:59:58. 86400000 is 24 * 60 * 60 *
    // 1000, exactly one day.
    const Case cases[] =
    {
        { 1999, "1970-01-01 00:00:01" },
        { "abc", "1970-01-01 00:00:00" },
        { -1999, "1969-12-31 23:59:59" },
        { (juce::int64) 86400000, "1970-01-02 00:00:00" },
        { {}, "1970-01-01 00:00:00" },
        // Beyond the 64-bit range or no number: the default, 0.
        { 1.0e300, "1970-01-01 00:00:00" },
        { -1.0e300, "1970-01-01 00:00:00" },
        { std::numeric_limits<double>::infinity(), "1970-01-01 00:00:00" },
        { "nan", "1970-01-01 00:00:00" },
        { 1999.9, "1970-01-01 00:00:01" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.stored.toString());
        tree.removeAllProperties (nullptr);
        // A void value stands for a property that is missing, so nothing is set for it.
        if (! c.stored.isVoid())
            tree.setProperty (TreskIds::time, c.stored, nullptr);

        auto r = row (TreskIds::time);
        auto& label = childOf<TreskTimestampProperty> (*r).getLabel();
        EXPECT_EQ (label.getText(), c.shown);
        EXPECT_EQ (label.findColour (juce::Label::backgroundColourId), juce::Colour (0x33ffffff));
        EXPECT_FALSE (label.isEditableOnSingleClick() || label.isEditableOnDoubleClick());
    }
}

//==============================================================================
class TreskNumberRowTest : public TreskPropertyEditorsTest
{
protected:
    juce::Slider& sliderOf (TreskPropertyComponent& r)
    {
        return childOf<TreskSliderPropertyComponent> (r).getSlider();
    }

    /** Types into the bar's text box and presses Return. */
    static void type (juce::Slider& slider, const juce::String& text)
    {
        // The slider makes its text box itself and offers no accessor for it, so the box is found
        // as the first child that is a label.
        auto* box = [&]() -> juce::Label*
        {
            for (auto* child : slider.getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child))
                    return label;
            return nullptr;
        }();
        // A failed ASSERT leaves only this helper; the calling test goes on and its own checks
        // run.
        ASSERT_NE (box, nullptr);

        box->showEditor();
        auto* editor = box->getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        // Sets the text without a change message, so that Return alone commits it.
        editor->setText (text, false);
        press (*editor, juce::KeyPress::returnKey);
    }
};

TEST_F (TreskNumberRowTest, TheBarShowsTheRangeAndLeavesTheStoredNumber)
{
    struct Case { juce::Identifier id; juce::var stored; double min, max, step; double shown; };
    // The bar clamps and snaps what it shows: 200 appears as 127, 3.6 as 4 and -3 as 0. The stored
    // number is meant to stay as it is.
    const Case cases[] =
    {
        { TreskIds::panelMidiProgram, 64, 0, 127, 1, 64 },
        { TreskIds::panelMidiProgram, 200, 0, 127, 1, 127 },
        { TreskIds::panelMidiProgram, 3.6, 0, 127, 1, 4 },
        { TreskIds::componentEffectOffsetX, -3, 0, 255, 0.1, 0 },
        { TreskIds::treskPropertyLineheightBaseValue, 100, 24, 72, 1, 72 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.id.toString() + " " + c.stored.toString());
        tree.setProperty (c.id, c.stored, nullptr);
        clearUndo();

        auto r = row (c.id);
        auto& slider = sliderOf (*r);
        // A write back to the tree could arrive late, so the loop runs before the stored number is
        // checked.
        pump();

        EXPECT_EQ (slider.getMinimum(), c.min);
        EXPECT_EQ (slider.getMaximum(), c.max);
        EXPECT_DOUBLE_EQ (slider.getInterval(), c.step);
        EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearBar);
        EXPECT_DOUBLE_EQ (slider.getValue(), c.shown);
        EXPECT_EQ (tree[c.id], c.stored);
        // An integer and a double of equal value compare as equal, so a change of type alone would
        // pass the check above.
        EXPECT_EQ (tree[c.id].isDouble(), c.stored.isDouble());
        EXPECT_TRUE (undoSteps().isEmpty());
    }

    // A later change from elsewhere shows, clamped, and stays as it was.
    auto r = row (TreskIds::panelMidiProgram);
    tree.setProperty (TreskIds::panelMidiProgram, 500, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return sliderOf (*r).getValue() == 127.0; }));
    EXPECT_EQ ((int) tree[TreskIds::panelMidiProgram], 500);
}

TEST_F (TreskNumberRowTest, FourDecimalsForASmallStep)
{
    tree.setProperty ("fine", 0.5, nullptr);
    // The value is a live link to the property, so a write by the component would show in the
    // tree.
    juce::Value v (tree.getPropertyAsValue ("fine", nullptr));
    TreskSliderPropertyComponent editor (v, 0.0, 1.0, 0.0001);
    // A step of 0.0001 needs four decimals, and the bar pads shorter numbers to that width, so 0.5
    // reads 0.5000.
    EXPECT_EQ (editor.getSlider().getTextFromValue (0.5), "0.5000");
    EXPECT_EQ (editor.getSlider().getNumDecimalPlacesToDisplay(), 4);
}

TEST_F (TreskNumberRowTest, ANumberThatIsNotFiniteShowsTheMinimumAndIsNotWritten)
{
    for (double stored : { std::nan (""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() })
    {
        tree.setProperty ("odd", stored, nullptr);
        juce::Value v (tree.getPropertyAsValue ("odd", nullptr));
        TreskSliderPropertyComponent editor (v, 0.0, 10.0, 0.0001);
        // Positive infinity also shows the minimum: it counts as no number, not as one above the
        // range to be clamped to 10.
        EXPECT_EQ (editor.getSlider().getValue(), 0.0) << stored;

        // The framework slider settles: its change messages end.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_EQ (editor.getSlider().getValue(), 0.0) << stored;
        // An infinity must still be stored unchanged. NaN never equals itself, so for it the
        // comparison is false even when nothing was written, and the expected result is turned
        // round.
        EXPECT_EQ ((double) tree["odd"] == stored, ! std::isnan (stored)) << stored;
    }
}

TEST_F (TreskNumberRowTest, TypingStoresTheNumberInOneStepAsAnIntegerWhereTheStepsAreWhole)
{
    struct Case { juce::Identifier id; juce::var stored; const char* typed; juce::var written; };
    // Typed text is read as a number, snapped to the step and clamped: "abc" reads as 0, "30.4"
    // becomes 30 and "80" stops at 72. With whole steps the result is stored as an integer even
    // where a double was stored before.
    const Case cases[] =
    {
        { TreskIds::panelMidiProgram, 64, "50", 50 },
        { TreskIds::panelMidiProgram, 64, "abc", 0 },
        { TreskIds::panelMidiProgram, 64.0, "74.0", 74 },
        { TreskIds::treskPropertyLineheightBaseValue, 36, "80", 72 },
        { TreskIds::treskPropertyLineheightBaseValue, 36, "30.4", 30 },
        // A step of a tenth: the number stays floating-point, whole or not.
        { TreskIds::componentEffectOffsetX, 1, "2.5", 2.5 },
        { TreskIds::componentEffectOffsetX, 1, "3", 3.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.id.toString() + " typed " + c.typed);
        tree.setProperty (c.id, c.stored, nullptr);
        clearUndo();

        auto r = row (c.id);
        type (sliderOf (*r), c.typed);

        // The types are checked apart from the value, since 3 and 3.0 are equal as numbers but
        // must be stored differently.
        EXPECT_EQ (tree[c.id].isDouble(), c.written.isDouble());
        EXPECT_EQ (tree[c.id].isInt(), c.written.isInt());
        EXPECT_DOUBLE_EQ ((double) tree[c.id], (double) c.written);
        EXPECT_EQ (undoSteps().size(), 1);
    }
}

TEST_F (TreskNumberRowTest, TypingTheNumberTheBarShowsStoresIt)
{
    struct Case { juce::Identifier id; juce::var stored; const char* typed; juce::var after; int steps; };
    // With 200 stored the bar already stands at 127, so typing 127 does not move the slider and
    // brings no value change from it. The row must write the number all the same. Only when the
    // stored number is the same already, as with 64, is there nothing to write and no step.
    const Case cases[] =
    {
        { TreskIds::panelMidiProgram, 200, "127", 127, 1 },                    // shown clamped
        { TreskIds::panelMidiProgram, 3.6, "4", 4, 1 },                        // shown snapped
        { TreskIds::panelMidiProgram, 200, "300", 127, 1 },                    // typed beyond the range
        { TreskIds::componentEffectOffsetX, -3, "0", 0.0, 1 },
        { TreskIds::treskPropertyLineheightBaseValue, 100, "72", 72, 1 },
        { TreskIds::panelMidiProgram, 64, "64", 64, 0 },                       // the same number: no step
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.id.toString() + " " + c.stored.toString() + " typed " + c.typed);
        tree.setProperty (c.id, c.stored, nullptr);
        clearUndo();

        auto r = row (c.id);
        type (sliderOf (*r), c.typed);
        // Runs the loop once more, so that a late second write would be seen in the value or in
        // the number of steps.
        pump();

        EXPECT_EQ (tree[c.id], c.after);
        EXPECT_EQ (tree[c.id].isDouble(), c.after.isDouble());
        EXPECT_EQ (tree[c.id].isInt(), c.after.isInt());
        EXPECT_EQ (undoSteps().size(), c.steps);
    }
}

TEST_F (TreskNumberRowTest, ADragIsOneUndoStepEndingAtTheLastValue)
{
    tree.setProperty (TreskIds::panelMidiProgram, 10, nullptr);
    clearUndo();
    auto r = row (TreskIds::panelMidiProgram);
    auto& slider = sliderOf (*r);
    // The drag runs from x = 50 to x = 120, so the bar has to be wide enough to take it.
    ASSERT_GT (slider.getWidth(), 100);

    const juce::Point<float> from (50.0f, 10.0f);
    slider.mouseDown (event (slider, from, from, leftWith(), ++clock));
    for (float dx : { 20.0f, 40.0f, 60.0f, 70.0f })
    {
        slider.mouseDrag (event (slider, from + juce::Point<float> (dx, 0.0f), from, leftWith(), ++clock));
        // Checked without running the message loop: the property follows the drag at each move and
        // not only on release.
        EXPECT_NE ((int) tree[TreskIds::panelMidiProgram], 10);
    }
    slider.mouseUp (event (slider, from + juce::Point<float> (70.0f, 0.0f), from, {}, ++clock));

    const double last = slider.getValue();
    EXPECT_GT (last, 10.0);
    EXPECT_TRUE (tree[TreskIds::panelMidiProgram].isInt());
    EXPECT_DOUBLE_EQ ((double) tree[TreskIds::panelMidiProgram], last);
    // The moves wrote to the property along the way, yet the whole gesture counts as one step.
    EXPECT_EQ (undoSteps().size(), 1);

    ASSERT_TRUE (panel->getUndoManager()->undo());
    // A single undo returns to the number from before the drag, not to a value in the middle of
    // it.
    EXPECT_EQ ((int) tree[TreskIds::panelMidiProgram], 10);
}

namespace
{
    /** The first tree below (or at) the root that holds the property. */
    juce::ValueTree holderOf (const juce::ValueTree& tree, const juce::Identifier& id)
    {
        // The tree itself is tried before its children, and each child is searched to its depth
        // before the next. If none holds the property, the result is an invalid tree, whose
        // properties read as void.
        if (tree.hasProperty (id))
            return tree;

        for (const auto& child : tree)
            if (auto found = holderOf (child, id); found.isValid())
                return found;

        return {};
    }
}

TEST_F (TreskNumberRowTest, AWholeNumberTypedIsSavedAsAnIntegerInEveryFileFormAndBothFormsReadBack)
{
    struct Form { const char* extension; bool xml, compressed; };
    // The two flags are combined in all four ways: XML or binary, each plain or compressed.
    const Form forms[] = { { "panel", true, false }, { "panelz", true, true },
                           { "bpanel", false, false }, { "bpanelz", false, true } };

    auto& modulator = add (TreskIds::uiSlider, "Cutoff");
    auto* message = modulator.getPrimaryMidiMessage();
    ASSERT_NE (message, nullptr);
    auto messageTree = message->getMidiMessageTree();
    messageTree.setProperty (TreskIds::midiMessageType, 0, nullptr);

    auto save = [this] (const juce::File& file, const Form& form)
    {
        // Both savers return an error text, and the checks below take an empty one as success.
        return form.xml ? TreskPanel::savePanelXml (file, panel, form.compressed)
                        : TreskPanel::savePanelBin (file, panel, form.compressed);
    };
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);

    // Typed into the sidebar's row: written as an integer, in every form.
    {
        // The row lives only in this block, so it is gone before the panel is saved.
        auto r = row (TreskIds::midiMessageTreskNumber, messageTree, panel);
        type (sliderOf (*r), "74");
    }
    ASSERT_TRUE (messageTree[TreskIds::midiMessageTreskNumber].isInt());

    for (const auto& form : forms)
    {
        SCOPED_TRACE (form.extension);
        const auto file = folder.getChildFile (juce::String ("typed.") + form.extension);
        ASSERT_EQ (save (file, form), "");

        // Only the uncompressed XML form can be searched as text; the others are checked by
        // opening them again.
        if (! form.compressed && form.xml)
        {
            const auto text = file.loadFileAsString();
            EXPECT_TRUE (text.contains ("midiMessageTreskNumber=\"74\"")) << text;
            EXPECT_FALSE (text.contains ("74.0"));
        }

        const auto saved = holderOf (TreskPanel::openPanel (file), TreskIds::midiMessageTreskNumber)[TreskIds::midiMessageTreskNumber];
        // XML attributes carry no type, so the number comes back as text and its spelling is what
        // counts. The binary forms keep the type, so there it must be an integer again.
        if (form.xml)
            EXPECT_EQ (saved.toString(), "74");
        else
            EXPECT_TRUE (saved.isInt()) << (saved.isDouble() ? "a double" : "another type");
    }

    // Files from elsewhere may hold the number written either way.
    for (const juce::var& stored : { juce::var (74.0), juce::var (74), juce::var ("74.0") })
    {
        messageTree.setProperty (TreskIds::midiMessageTreskNumber, stored, nullptr);

        for (const auto& form : forms)
        {
            SCOPED_TRACE (juce::String (form.extension) + " holding " + stored.toString());
            const auto file = folder.getChildFile (juce::String ("stored.") + form.extension);
            ASSERT_EQ (save (file, form), "");

            auto opened = TreskPanel::openPanel (file);
            ASSERT_TRUE (opened.isValid());
            // A new panel is made for each file, so the number found in it can only come from the
            // state just restored.
            auto& restored = makePanel ("Restored");
            restored.restoreState (opened);

            auto* again = restored.getModulatorByName ("Cutoff");
            ASSERT_NE (again, nullptr);
            ASSERT_NE (again->getPrimaryMidiMessage(), nullptr);
            // Whichever way the file spelled the number, the restored message must read it as 74.
            EXPECT_EQ (again->getPrimaryMidiMessage()->getNumber(), 74);

            // The row is built on the restored panel's own tree, which checks that the bar also
            // reads each stored form.
            auto r = row (TreskIds::midiMessageTreskNumber, again->getPrimaryMidiMessage()->getMidiMessageTree(), &restored);
            EXPECT_DOUBLE_EQ (sliderOf (*r).getValue(), 74.0);
        }
    }
}
