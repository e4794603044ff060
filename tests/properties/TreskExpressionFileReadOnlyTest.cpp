/*
 * Drives the property rows for expressions, file paths and read-only values the way a user would,
 * and checks what ends up in the property tree, on screen, in the undo history and in the recorded
 * dialogs. A test writes a start value to the tree, builds the row for that property, fetches the
 * editor inside it and then types, clicks or refreshes. Many notifications are posted as messages,
 * so the message loop has to run before results are compared. Dialogs are answered and recorded by
 * a shared scripted object, which is cleared wherever a count must cover one step alone.
 */
#include "TreskPropertyEditorsFixture.h"

#include "modulators/TreskModulatorProcessor.h"
#include "properties/TreskColourPropertyComponent.h"
#include "properties/TreskExpressionProperty.h"
#include "properties/TreskFileProperty.h"
#include "properties/TreskFontPropertyComponent.h"
#include "properties/TreskReadOnlyProperty.h"

// Expression, file and read-only rows.

class TreskExpressionRowTest : public TreskPropertyEditorsTest
{
protected:
    // The property behind the rows in this fixture; the helpers below read and write it in the
    // tree directly.
    const juce::Identifier expressionId { TreskIds::modulatorValueExpression };

    // The start value is written before the row is built, so the editor opens with it. It goes in
    // without an undo manager and the history is cleared, so a step found later comes from the
    // row's own work.
    std::unique_ptr<TreskPropertyComponent> expressionRow (const juce::String& text = "old")
    {
        tree.setProperty (expressionId, text, nullptr);
        clearUndo();
        return row (expressionId);
    }

    // The reference points into the row, so the row must be kept alive while it is used.
    static TreskExpressionProperty& editorOf (TreskPropertyComponent& r)
    {
        return childOf<TreskExpressionProperty> (r);
    }

    // Replaces the whole text rather than inserting at the caret. The second argument asks for the
    // change notification, as typing by hand would cause.
    static void type (juce::TextEditor& editor, const juce::String& text)
    {
        editor.setText (text, true);
    }

    // The key goes straight to the editor, so no window needs the keyboard focus. TextEditor posts
    // its return notification as a message, and the loop runs for 30 ms to let it arrive.
    static void pressReturn (juce::TextEditor& editor)
    {
        editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    }

    // Reads the tree and not the editor, which tells a stored text from one that is merely shown.
    juce::String stored() const { return tree[expressionId].toString(); }

    TreskScriptedDialogs& dialogs() { return TreskScriptedDialogs::get(); }

    // Takes the message from the JUCE parser itself, so expectations follow the library's wording.
    // The result is empty when the text parses; the expression object is needed just for its
    // constructor's error argument.
    static juce::String parserError (const juce::String& text)
    {
        juce::String error;
        const juce::Expression parsed (text, error);
        juce::ignoreUnused (parsed);
        return error;
    }

    juce::Colour background (TreskExpressionProperty& e)
    {
        return e.getTextEditor().findColour (juce::TextEditor::backgroundColourId);
    }
};

TEST_F (TreskExpressionRowTest, TheFieldWrapsUnlessAWordOfTheTextWouldTakeLong)
{
    // The framework breaks a word wider than the field in time that grows
    // with the square of the word: past the bound the text shows unwrapped.
    struct Case { juce::String text; bool wraps; };
    // The limit of 1024 is inclusive: 1024 nines still wrap and 1025 don't. The first case is 40
    // times 17 characters, 680 in all, with spaces where lines can break.
    const Case cases[] =
    {
        { juce::String::repeatedString ("modulatorValue + ", 40), true },
        { juce::String::repeatedString ("9", 1024),               true },
        { juce::String::repeatedString ("9", 1025),               false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.length());
        auto r = expressionRow (c.text);
        auto& editor = editorOf (*r).getTextEditor();
        EXPECT_EQ (editor.getText(), c.text);
        // Height stands in for wrapping: a text that isn't wrapped takes one line, so more than
        // two line heights means that it was broken.
        EXPECT_EQ (editor.getTextHeight() > 2 * editor.getFont().getHeight(), c.wraps);

        // And so when the property changes.
        tree.setProperty (expressionId, c.wraps ? juce::String::repeatedString ("9", 2000) : "1 + 2", nullptr);
        // Both replacements must come out low, for different reasons. After a wrapped text come
        // 2000 nines, which are past the bound and switch wrapping off; after the 1025 nines comes
        // "1 + 2", which fits on one line anyway.
        editorOf (*r).refresh();
        EXPECT_EQ (editor.getTextHeight() > 2 * editor.getFont().getHeight(), false);
    }
}

TEST_F (TreskExpressionRowTest, ReturnStoresOnlyTextsThatParse)
{
    // Balanced brackets and plain digits, so these two are turned down for nesting and length by
    // checkExpressionLimits, whose result is the expected message.
    const juce::String deep = juce::String::repeatedString ("(", 400) + "1" + juce::String::repeatedString (")", 400);
    const juce::String longNumber = juce::String::repeatedString ("9", 80);

    // Parsing is the test, not evaluation: "foo(1)" is stored although nothing here defines foo.
    // The empty text counts as valid, and outer spaces are stored as typed.
    const struct { juce::String text; bool stored; juce::String error; } cases[] = {
        { "1 +", false, parserError ("1 +") },
        { "(2", false, parserError ("(2") },
        { "", true, {} },
        { "foo(1)", true, {} },
        { "modulatorValue * 2", true, {} },
        { "  modulatorValue/ 2 ", true, {} },
        { deep, false, TreskModulatorProcessor::checkExpressionLimits (deep) },
        { longNumber, false, TreskModulatorProcessor::checkExpressionLimits (longNumber) },
    };

    for (const auto& c : cases)
    {
        auto r = expressionRow();
        auto& editor = editorOf (*r);
        // Taken before anything is typed, to have the colour of a field that has not failed yet.
        const auto normal = background (editor);
        dialogs().records.clear();

        type (editor.getTextEditor(), c.text);
        pressReturn (editor.getTextEditor());

        // Return never breaks the line.
        EXPECT_EQ (editor.getTextEditor().getText(), c.text);

        if (c.stored)
        {
            EXPECT_EQ (stored(), c.text);
            // A stored text makes exactly one undo step, so a single undo takes back the whole
            // edit.
            EXPECT_EQ (undoSteps().size(), c.text == "old" ? 0 : 1);
            EXPECT_EQ (background (editor), normal);
            EXPECT_TRUE (dialogs().records.empty()) << c.text;
            continue;
        }

        // The old value must survive a refused text. The message is cut to 20 characters because
        // the nested case is 801 long.
        EXPECT_EQ (stored(), "old") << c.text.substring (0, 20);
        EXPECT_TRUE (undoSteps().isEmpty());
        EXPECT_EQ (background (editor).getARGB(), 0xFFFF1493u);
        // Guards the table itself: if the parser or the limits accepted the text, the expected
        // error would be empty and the message check below would prove nothing.
        ASSERT_FALSE (c.error.isEmpty());
        // Fatal, since front() on an empty list is undefined. Exactly one box also means that a
        // single Return doesn't report the same failure twice.
        ASSERT_EQ (dialogs().records.size(), 1u);
        const auto& box = dialogs().records.front();
        EXPECT_EQ (box.kind, "async");
        EXPECT_EQ (box.title, "Expression validation");
        EXPECT_EQ (box.message, "Validation failed: " + c.error);
        EXPECT_EQ (box.buttons, juce::StringArray ("OK"));
    }
}

// Unlike Return, which stores a valid text silently, Apply confirms it with a box. An invalid text
// leaves the value stored before it in place.
TEST_F (TreskExpressionRowTest, ApplyStoresAValidTextThenSaysSo)
{
    auto r = expressionRow();
    auto& editor = editorOf (*r);
    EXPECT_EQ (editor.getApplyButton().getName(), "Apply");
    EXPECT_EQ (editor.getApplyButton().getTooltip(), "Compile expression, if it's valid set the property");

    type (editor.getTextEditor(), "modulatorValue + 1");
    // triggerClick posts the click instead of running it at once, so the queue has to be pumped
    // before the tree is read.
    editor.getApplyButton().triggerClick();
    pump();
    EXPECT_EQ (stored(), "modulatorValue + 1");
    ASSERT_EQ (dialogs().records.size(), 1u);
    EXPECT_EQ (dialogs().records[0].title, "Expression validation");
    EXPECT_EQ (dialogs().records[0].message, "Expression is valid");

    // Without this the box from the first click would still be counted and the size below would be
    // 2.
    dialogs().records.clear();
    type (editor.getTextEditor(), "* 3");
    editor.getApplyButton().triggerClick();
    pump();
    EXPECT_EQ (stored(), "modulatorValue + 1");
    ASSERT_EQ (dialogs().records.size(), 1u);
    EXPECT_TRUE (dialogs().records[0].message.startsWith ("Validation failed: "));
}

TEST_F (TreskExpressionRowTest, LeavingTheFieldValidatesToo)
{
    auto r = expressionRow();
    auto& field = editorOf (*r).getTextEditor();

    type (field, "2 *");
    // Calling through the Component base reaches the override whatever access the derived class
    // gives it, and no real focus change is needed.
    static_cast<juce::Component&> (field).focusLost (juce::Component::focusChangedByMouseClick);
    pump();
    EXPECT_EQ (stored(), "old");
    EXPECT_EQ (dialogs().count ("async"), 1);

    type (field, "2 * 3");
    static_cast<juce::Component&> (field).focusLost (juce::Component::focusChangedByMouseClick);
    pump();
    EXPECT_EQ (stored(), "2 * 3");
    // Still 1, because the records weren't cleared: the invalid text gave the one box and the
    // valid one was stored without any.
    EXPECT_EQ (dialogs().count ("async"), 1);
}

// Losing the focus must not repeat a report already given for the same text, while pressing Return
// or Apply again asks for a new one. This matters because the warning box and a click on Apply
// both take the focus away from the field.
TEST_F (TreskExpressionRowTest, EachTextIsCheckedOnceWhenTheFocusMovesOnAfterwards)
{
    enum Step { typeInvalid, typeOtherInvalid, typeValid, pressReturnKey, leaveField, pressApply };

    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        juce::StringArray messages;   // the boxes shown, in order
        const char* stored;
    };

    const juce::String failed = "Validation failed: " + parserError ("1 +");
    // In the second case leaving the field shows the failure and the Apply click that follows adds
    // none. In the third, leaving stores "2 * 3" silently, so Apply still has its confirmation to
    // show.
    const Case cases[] = {
        { "Return, then the warning takes the focus", { typeInvalid, pressReturnKey, leaveField }, { failed }, "old" },
        { "leaving the field for Apply", { typeInvalid, leaveField, pressApply }, { failed }, "old" },
        { "a valid text, leaving the field for Apply", { typeValid, leaveField, pressApply }, { "Expression is valid" }, "2 * 3" },
        { "Return, another text, leaving the field", { typeInvalid, pressReturnKey, typeOtherInvalid, leaveField },
          { failed, "Validation failed: " + parserError ("2 *") }, "old" },
        { "Return twice", { typeInvalid, pressReturnKey, pressReturnKey }, { failed, failed }, "old" },
        { "Apply twice", { typeInvalid, pressApply, pressApply }, { failed, failed }, "old" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new row on each pass puts "old" back in the tree and starts from a field with no check
        // behind it, so no case depends on the one before.
        auto r = expressionRow();
        auto& editor = editorOf (*r);
        auto& field = editor.getTextEditor();
        dialogs().records.clear();

        for (auto step : c.steps)
        {
            switch (step)
            {
                case typeInvalid:      type (field, "1 +"); break;
                case typeOtherInvalid: type (field, "2 *"); break;
                case typeValid:        type (field, "2 * 3"); break;
                case pressReturnKey:   pressReturn (field); break;
                case leaveField:
                    static_cast<juce::Component&> (field).focusLost (juce::Component::focusChangedByMouseClick);
                    pump();
                    break;
                case pressApply:
                    editor.getApplyButton().triggerClick();
                    pump();
                    break;
            }
        }

        // Comparing the whole list checks the number and order of the boxes as well as their
        // wording.
        juce::StringArray shown;
        for (const auto& record : dialogs().records)
            shown.add (record.message);
        EXPECT_EQ (shown, c.messages);
        EXPECT_EQ (stored(), c.stored);
    }
}

TEST_F (TreskExpressionRowTest, RefreshShowsTheTreeAndKeepsThePinkUntilAValidText)
{
    auto r = expressionRow();
    auto& editor = editorOf (*r);
    const auto normal = background (editor);
    EXPECT_EQ (editor.getTextEditor().getText(), "old");

    type (editor.getTextEditor(), "1 +");
    pressReturn (editor.getTextEditor());
    // Fatal, because the checks after the refresh mean nothing unless the field is already marked.
    ASSERT_EQ (background (editor).getARGB(), 0xFFFF1493u);

    // Changed behind the editor's back. The refresh brings in this valid text but doesn't validate
    // it, so the colour stays until the next check.
    tree.setProperty (expressionId, "modulatorValue", nullptr);
    r->refresh();
    pump();
    EXPECT_EQ (editor.getTextEditor().getText(), "modulatorValue");
    EXPECT_EQ (background (editor).getARGB(), 0xFFFF1493u);
    EXPECT_EQ (stored(), "modulatorValue");

    // Nothing was typed since the refresh; Return validates the text that came from the tree, and
    // that success restores the colour.
    pressReturn (editor.getTextEditor());
    EXPECT_EQ (background (editor), normal);
}

TEST_F (TreskExpressionRowTest, TheFieldWrapsInASmallMonospacedFont)
{
    auto r = expressionRow();
    auto& editor = editorOf (*r);
    auto& field = editor.getTextEditor();

    // Multi-line is there for wrapping alone: Return must not start a new line, since it is the
    // key that stores the text.
    EXPECT_TRUE (field.isMultiLine());
    EXPECT_FALSE (field.getReturnKeyStartsNewLine());
    EXPECT_FALSE (field.isReadOnly());
    EXPECT_EQ (field.getFont().getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    EXPECT_EQ (field.getFont().getHeight(), 10.0f);

    // The button takes 24 of the 256 pixels at the right and is 32 high, which leaves 256 - 24 =
    // 232 for the field over the full height of 64.
    editor.setSize (256, 64);
    EXPECT_EQ (field.getBounds(), juce::Rectangle<int> (0, 0, 232, 64));
    EXPECT_EQ (editor.getApplyButton().getBounds(), juce::Rectangle<int> (232, 0, 24, 32));
    EXPECT_EQ (r->getPreferredHeight(), 64);
}

//==============================================================================
class TreskFileRowTest : public TreskPropertyEditorsTest
{
protected:
    // The property behind the rows in this fixture. Its value is a path kept as plain text, so
    // "/old/path" need not exist on disk.
    const juce::Identifier fileId { TreskIds::panelCertificateWinSelectPath };

    static TreskFileProperty& editorOf (TreskPropertyComponent& r) { return childOf<TreskFileProperty> (r); }

    TreskScriptedDialogs& dialogs() { return TreskScriptedDialogs::get(); }
};

TEST_F (TreskFileRowTest, TheChosenFileIsStoredInOneStepAndShownAtOnce)
{
    tree.setProperty (fileId, "/old/path", nullptr);
    clearUndo();
    auto r = row (fileId);
    auto& editor = editorOf (*r);
    EXPECT_EQ (editor.getPathLabel().getText(), "/old/path");

    const auto chosen = home.getChildFile ("chosen file.bin");
    // The answer must be queued before the click, because the scripted dialog takes it when the
    // row asks for a file.
    dialogs().files.push_back (chosen);
    editor.getBrowseButton().triggerClick();
    pump();

    ASSERT_EQ (dialogs().count ("open"), 1);
    const auto& request = dialogs().records.back();
    EXPECT_EQ (request.title, "Select a file");
    EXPECT_EQ (request.patterns, "*.*");
    EXPECT_FALSE (request.nativeDialog);
    // The dialog opens in the home directory and not beside the stored "/old/path". The next check
    // makes sure that JUCE reports the fixture's own directory as home.
    EXPECT_EQ (request.initialFile, juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    EXPECT_EQ (request.initialFile, home);

    EXPECT_EQ (tree[fileId].toString(), chosen.getFullPathName());
    EXPECT_EQ (editor.getPathLabel().getText(), chosen.getFullPathName());
    // One step for the whole choice, so the single undo below brings the old path back.
    EXPECT_EQ (undoSteps().size(), 1);
    EXPECT_TRUE (panel->getUndoManager()->undo());
    EXPECT_EQ (tree[fileId].toString(), "/old/path");
}

TEST_F (TreskFileRowTest, CancellingChangesNothing)
{
    tree.setProperty (fileId, "/old/path", nullptr);
    clearUndo();
    auto r = row (fileId);
    auto& editor = editorOf (*r);

    // No file was queued, so the dialog returns as if cancelled. It must still have been opened
    // once, which tells a cancel from a click that did nothing.
    editor.getBrowseButton().triggerClick();
    pump();
    EXPECT_EQ (dialogs().count ("open"), 1);
    EXPECT_EQ (tree[fileId].toString(), "/old/path");
    EXPECT_EQ (editor.getPathLabel().getText(), "/old/path");
    EXPECT_TRUE (undoSteps().isEmpty());
}

TEST_F (TreskFileRowTest, ThePathIsShownReadOnlyBesideTheButton)
{
    auto r = row (fileId);
    auto& editor = editorOf (*r);
    auto& label = editor.getPathLabel();
    auto& button = editor.getBrowseButton();

    EXPECT_FALSE (label.isEditableOnSingleClick());
    EXPECT_FALSE (label.isEditableOnDoubleClick());
    EXPECT_EQ (button.getButtonText(), "Browse");
    EXPECT_EQ (button.getName(), "Browse");
    EXPECT_EQ (button.getTooltip(), "Browse");
    // The label takes its colours from the combo box ids as seen from the editor, so it follows
    // the look and feel instead of fixed values.
    EXPECT_EQ (label.findColour (juce::Label::backgroundColourId), editor.findColour (juce::ComboBox::backgroundColourId));
    EXPECT_EQ (label.findColour (juce::Label::outlineColourId), editor.findColour (juce::ComboBox::outlineColourId));

    // The button has a fixed 54 pixels at the left and the label gets the rest, 256 - 54 = 202.
    editor.setSize (256, 36);
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (0, 0, 54, 36));
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (54, 0, 202, 36));

    // Refresh follows the tree without writing.
    tree.setProperty (fileId, "/elsewhere", nullptr);
    // Clears the history after the direct write, so a step found below could come from the refresh
    // alone.
    clearUndo();
    r->refresh();
    pump();
    EXPECT_EQ (label.getText(), "/elsewhere");
    EXPECT_TRUE (undoSteps().isEmpty());
}

//==============================================================================
class TreskReadOnlyRowTest : public TreskPropertyEditorsTest
{
protected:
    // The property behind the rows in this fixture. Tests give it a whole number and a fraction to
    // see how each is turned into text.
    const juce::Identifier shownId { TreskIds::modulatorValue };

    static TreskReadOnlyProperty& editorOf (TreskPropertyComponent& r) { return childOf<TreskReadOnlyProperty> (r); }
};

TEST_F (TreskReadOnlyRowTest, ShowsTheCurrentTextAtEachRefresh)
{
    tree.setProperty (shownId, 12, nullptr);
    auto r = row (shownId);
    auto& label = editorOf (*r).getLabel();
    EXPECT_EQ (label.getText(), "12");

    // Changed by code since: the next refresh shows it.
    tree.setProperty (shownId, 3.5, nullptr);
    // The row doesn't follow the tree by itself: the old text stays until refresh is called, so
    // code that changes the value has to ask for one.
    EXPECT_EQ (label.getText(), "12");
    r->refresh();
    EXPECT_EQ (label.getText(), "3.5");

    tree.removeProperty (shownId, nullptr);
    r->refresh();
    EXPECT_EQ (label.getText(), "");
    // Showing a missing property as empty text must not create it in the tree.
    EXPECT_FALSE (tree.hasProperty (shownId));
}

TEST_F (TreskReadOnlyRowTest, IsDimmedAndNotEditable)
{
    auto r = row (shownId);
    auto& editor = editorOf (*r);
    auto& label = editor.getLabel();

    EXPECT_FALSE (label.isEditableOnSingleClick());
    EXPECT_FALSE (label.isEditableOnDoubleClick());

    const auto background = label.findColour (juce::Label::backgroundColourId);
    const auto outline = label.findColour (juce::Label::outlineColourId);
    EXPECT_EQ (background.getAlpha(), 128);
    EXPECT_EQ (outline.getAlpha(), 128);
    // Alpha is set to 255 on both sides so that the base colours are compared alone; the dimming
    // to 128 was checked above.
    EXPECT_EQ (background.withAlpha ((juce::uint8) 255), editor.findColour (juce::Slider::backgroundColourId).withAlpha ((juce::uint8) 255));
    EXPECT_EQ (outline.withAlpha ((juce::uint8) 255), editor.findColour (juce::Slider::textBoxTextColourId).withAlpha ((juce::uint8) 255));

    // The label is inset by 2 pixels at the top and bottom, so a height of 36 leaves 36 - 4 = 32.
    editor.setSize (200, 36);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (0, 2, 200, 32));
}

//==============================================================================
TEST_F (TreskPropertyEditorsTest, EachKindGetsItsEditor)
{
    // Pairs a property with the type its row must report and a test for the editor class. The test
    // is a function because dynamic_cast needs the class at compile time and can't take it from a
    // table.
    struct Case
    {
        juce::Identifier id;
        TreskPropertyType type;
        std::function<bool (juce::Component*)> isExpected;
    };

    const Case cases[] = {
        { TreskIds::uiPanelBackgroundColour, TreskPropertyType::Colour,
          [] (juce::Component* c) { return dynamic_cast<TreskColourPropertyComponent*> (c) != nullptr; } },
        { TreskIds::componentLabelFont, TreskPropertyType::Font,
          [] (juce::Component* c) { return dynamic_cast<TreskFontPropertyComponent*> (c) != nullptr; } },
        { TreskIds::modulatorValueExpression, TreskPropertyType::Expression,
          [] (juce::Component* c) { return dynamic_cast<TreskExpressionProperty*> (c) != nullptr; } },
        { TreskIds::modulatorValue, TreskPropertyType::ReadOnly,
          [] (juce::Component* c) { return dynamic_cast<TreskReadOnlyProperty*> (c) != nullptr; } },
        { TreskIds::panelCertificateWinSelectPath, TreskPropertyType::FileProperty,
          [] (juce::Component* c) { return dynamic_cast<TreskFileProperty*> (c) != nullptr; } },
    };

    for (const auto& c : cases)
    {
        auto r = row (c.id);
        EXPECT_EQ (r->getType(), c.type) << c.id.toString();
        // The editor must be the row's first child. If the row had no child, the pointer would be
        // null, dynamic_cast would give null as well, and the check would fail without a crash.
        EXPECT_TRUE (c.isExpected (r->getChildComponent (0))) << c.id.toString();
        // Whatever its own class, each of these editors must also be a TreskPropertyChild.
        EXPECT_NE (dynamic_cast<TreskPropertyChild*> (r->getChildComponent (0)), nullptr);
    }
}
