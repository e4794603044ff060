// The sidebar's text-like rows holding a text from a file that an editor
// does not take whole: the click that opens the editor, a paint, the end of
// the edit. The editor opens read-only on the start of the text, within the
// framework's bounds, and the property stays whole; a text it takes is
// edited as before.
#include "TreskPropertyEditorsFixture.h"

#include "properties/TreskExpressionProperty.h"
#include "properties/TreskMultiMidiPropertyComponent.h"
#include "properties/TreskSysExPropertyComponent.h"
#include "properties/TreskTextPropertyComponent.h"

#include "TreskHugeTexts.h"

class TreskHugeTextRowsTest : public TreskPropertyEditorsTest
{
protected:
    /** A kind of row: its property and its editor, opened as a click opens it. */
    struct Kind
    {
        const char* name;
        juce::Identifier id;
        std::function<juce::TextEditor* (TreskPropertyComponent&)> open;
    };

    /** A label of the row opens its editor as a click does (a click off the
        desktop lands nowhere). */
    static juce::TextEditor* click (juce::Label& label)
    {
        EXPECT_TRUE (label.isEditableOnSingleClick());
        label.showEditor();
        return label.getCurrentTextEditor();
    }

    static std::vector<Kind> kinds()
    {
        const auto textRow = [] (TreskPropertyComponent& r) { return click (childOf<TreskTextPropertyComponent> (r).getLabel()); };
        return {
            { "a text row of several lines", TreskIds::uiLabelText, textRow },
            { "a text row of one line", TreskIds::panelAuthorName, textRow },
            { "the SysEx formula's preview", TreskIds::midiMessageSysExFormula,
              [] (TreskPropertyComponent& r) { return click (childOf<TreskSysExPropertyComponent> (r).getPreview()); } },
            { "a row of the multi-message list", TreskIds::midiMessageMultiList,
              [] (TreskPropertyComponent& r)
              {
                  auto& list = childOf<TreskMultiMidiPropertyComponent> (r).getList();
                  auto* label = dynamic_cast<juce::Label*> (list.getComponentForRowNumber (0));
                  EXPECT_NE (label, nullptr);
                  if (label == nullptr)
                      return (juce::TextEditor*) nullptr;

                  label->showEditor();   // as a double click does
                  return label->getCurrentTextEditor();
              } },
            { "the expression row", TreskIds::modulatorValueExpression,
              [] (TreskPropertyComponent& r) -> juce::TextEditor* { return &childOf<TreskExpressionProperty> (r).getTextEditor(); } },
        };
    }
};

TEST_F (TreskHugeTextRowsTest, TheIssuesLabelTextOpensReadOnlyOnItsStartAndPaintsWithinTheFrameworksRange)
{
    // A label's text of 1,000 words of 3,000 characters: unwrapped (its words
    // are too long to break), the whole text was one line 31 million pixels
    // wide, selected whole as the click opened the editor, and its glyphs
    // passed the 24.8 fixed point of the framework's edge tables.
    const auto text = TreskHugeTexts::issueText();
    tree.setProperty (TreskIds::uiLabelText, text, nullptr);
    auto r = row (TreskIds::uiLabelText);
    auto& label = childOf<TreskTextPropertyComponent> (*r).getLabel();

    auto* editor = click (label);
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (editor->isReadOnly());
    EXPECT_EQ (editor->getHighlightedRegion().getLength(), 0);
    EXPECT_EQ (editor->getTotalNumChars(), TreskShownText::maxChars);
    EXPECT_TRUE (text.startsWith (editor->getText().dropLastCharacters (1)));
    TreskHugeTexts::expectBounded (*editor);
    TreskHugeTexts::painted (*r);

    // Neither typing nor the menu's Cut changes it.
    editor->insertTextAtCaret ("typed");
    editor->performPopupMenuAction (juce::StandardApplicationCommandIDs::cut);
    EXPECT_EQ (editor->getTotalNumChars(), TreskShownText::maxChars);

    static_cast<juce::Component*> (editor)->focusLost (juce::Component::focusChangedByMouseClick);
    pump();
    EXPECT_TRUE (tree[TreskIds::uiLabelText].toString() == text);
    EXPECT_EQ (label.getCurrentTextEditor(), nullptr);
}

TEST_F (TreskHugeTextRowsTest, EachTextRowTakesATextWholeOnlyWhereItsEditorLaysItOutInBounds)
{
    for (const auto& kind : kinds())
    {
        for (const auto& c : TreskHugeTexts::cases())
        {
            SCOPED_TRACE (juce::String (kind.name) + ": " + c.name);
            tree.setProperty (kind.id, c.text, nullptr);
            clearUndo();
            auto r = row (kind.id);
            auto* editor = kind.open (*r);
            ASSERT_NE (editor, nullptr);

            EXPECT_EQ (editor->isReadOnly(), ! c.whole);
            if (c.whole)
                EXPECT_TRUE (editor->getText() == c.text);
            else
                EXPECT_TRUE (c.text.startsWith (editor->getText().dropLastCharacters (1)));

            TreskHugeTexts::expectBounded (*editor);
            TreskHugeTexts::painted (*r);

            // A click elsewhere ends the edit: a start shown read-only writes nothing.
            static_cast<juce::Component*> (editor)->focusLost (juce::Component::focusChangedByMouseClick);
            pump();
            EXPECT_TRUE (tree[kind.id].toString() == c.text);
            EXPECT_TRUE (undoSteps().isEmpty()) << undoSteps().joinIntoString (", ");
        }
    }
}

TEST_F (TreskHugeTextRowsTest, HoweverTheEditEndsAStartShownReadOnlyWritesNothing)
{
    struct End { const char* name; std::function<void (juce::Label&, juce::TextEditor&)> end; };
    const End ends[] =
    {
        { "Return", [] (juce::Label&, juce::TextEditor& e) { e.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); } },
        { "a click elsewhere", [] (juce::Label&, juce::TextEditor& e)
          { static_cast<juce::Component&> (e).focusLost (juce::Component::focusChangedByMouseClick); } },
        { "a click while it is modal", [] (juce::Label& l, juce::TextEditor&) { static_cast<juce::Component&> (l).inputAttemptWhenModal(); } },
        // The sidebar ends a pending edit so when it goes.
        { "the sidebar", [] (juce::Label& l, juce::TextEditor&) { l.hideEditor (false); } },
    };

    const auto text = TreskHugeTexts::issueText();
    for (const auto& kind : kinds())
    {
        if (kind.id == TreskIds::modulatorValueExpression || kind.id == TreskIds::uiLabelText)
            continue;   // no label; Return starts a new line

        for (const auto& end : ends)
        {
            SCOPED_TRACE (juce::String (kind.name) + ", ended by " + end.name);
            tree.setProperty (kind.id, text, nullptr);
            clearUndo();
            auto r = row (kind.id);
            auto* editor = kind.open (*r);
            ASSERT_NE (editor, nullptr);
            auto* label = dynamic_cast<juce::Label*> (editor->getParentComponent());
            ASSERT_NE (label, nullptr);

            end.end (*label, *editor);
            pump();
            EXPECT_EQ (label->getCurrentTextEditor(), nullptr);
            EXPECT_TRUE (tree[kind.id].toString() == text);
            EXPECT_TRUE (undoSteps().isEmpty()) << undoSteps().joinIntoString (", ");
        }
    }
}

TEST_F (TreskHugeTextRowsTest, ATextThatGrowsPastTheBoundWhileTheRowShowsTurnsReadOnlyAndBackWhenItShrinks)
{
    tree.setProperty (TreskIds::uiLabelText, "short", nullptr);
    auto r = row (TreskIds::uiLabelText);
    auto& label = childOf<TreskTextPropertyComponent> (*r).getLabel();

    const auto text = TreskHugeTexts::issueText();
    tree.setProperty (TreskIds::uiLabelText, text, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return label.getText().length() == TreskShownText::maxChars; }));
    auto* editor = click (label);
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (editor->isReadOnly());
    label.hideEditor (false);
    EXPECT_TRUE (tree[TreskIds::uiLabelText].toString() == text);

    tree.setProperty (TreskIds::uiLabelText, "short again", nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return label.getText() == "short again"; }));
    editor = click (label);
    ASSERT_NE (editor, nullptr);
    EXPECT_FALSE (editor->isReadOnly());
    editor->setCaretPosition (0);
    editor->insertTextAtCaret ("still ");
    label.hideEditor (false);
    EXPECT_EQ (tree[TreskIds::uiLabelText].toString(), "still short again");
}
